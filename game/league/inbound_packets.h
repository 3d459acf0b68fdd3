// The packets a toss takes: the files binkd's exec names, or the whole
// configured inbound, and the held ones again; each read with a size limit
// and never through a link, and moved aside once dealt with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/league_setup.h"

namespace vexlot {

struct InboundPacket {
  std::string folder;  // the inbound, or league/held/
  std::string name;
  bool held = false;  // tried again from league/held/
};

struct PacketChoice {
  std::vector<InboundPacket> packets;
  std::vector<std::string> refused;  // a FILE not taken, and why
  std::vector<std::string> gone;     // a FILE another toss took first
};

// With `files`: each one that names a packet (kPacketPattern or
// kPacketCopyPattern) standing as a regular file directly in the
// configured inbound (both made absolute first); any other is refused,
// never opened.  Without: every packet of the inbound.  Then, either way,
// the held packets.  Throws RunError when the inbound cannot be listed.
PacketChoice packetsToToss(const LeagueSetUp& setUp, const std::vector<std::string>& files);

// The packet's bytes, at most `maxBytes`; nothing with `why` set.
std::optional<std::string> readPacket(const InboundPacket& packet, size_t maxBytes,
                                      std::string& why);

// Moves the packet into `destination` (league/done/ ...), onto another
// file system too; returns the name it has there, nothing when it is gone
// already.  Throws RunError.
std::optional<std::string> movePacket(const InboundPacket& packet, const std::string& destination);

}  // namespace vexlot
