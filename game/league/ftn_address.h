// FidoNet-technology addresses (zone:net/node[.point]) and the names binkd's
// binary-style outbound (BSO) gives a node's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexlot {

struct FtnAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  friend auto operator<=>(const FtnAddress&, const FtnAddress&) = default;
};

// How binkd sends a queued file: hold waits for the other side to call.
enum class Flavour { kNormal, kHold, kCrash };

// "1:103/705" or "1:103/705.2": decimal numbers without signs or blanks, a
// zone from 1 and each number up to 65535; nothing else on the text.
std::optional<FtnAddress> parseFtnAddress(std::string_view text);

// The address as parsed; point 0 is left out.
std::string formatFtnAddress(const FtnAddress& address);

// A node's flow file in its zone's outbound: "006702c1.hlo" (net and node
// as four lower-case hex digits each; .flo, .hlo, .clo).  A point's lies in
// its node's folder: "006702c1.pnt/00000002.hlo".
std::string flowFileName(const FtnAddress& address, Flavour flavour);

// The lock binkd and every writer of the flow file take with O_EXCL.
std::string busyFileName(const FtnAddress& address);

// The outbound folder of the address's zone: the configured one for the
// zone it serves, "<outbound>.<zone as three hex digits>" for another.
std::string zoneOutbound(std::string_view outbound, uint16_t outboundZone, const FtnAddress& to);

}  // namespace vexlot
