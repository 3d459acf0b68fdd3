/*
 * Turns address text into four checked numbers and back, and builds from them the paths of a
 * node's flow and lock files. Parsing cuts the text at its separators and leaves it to number() to
 * refuse whatever else is in a piece. The file names share one stem, so a flow file and its lock
 * lie side by side.
 */
#include "game/league/ftn_address.h"

#include <cstdio>

namespace vexlot {

namespace {

// Digits only, no leading zero but for 0 itself, at most 65535.
std::optional<uint16_t> number(std::string_view text) {
  // Five digits give at most 99999, so the sum cannot overflow 32 bits; the check after the loop
  // refuses 65536 and up.
  if (text.empty() || text.size() > 5) return std::nullopt;
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > 0xffff) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// `digits` is a minimum width: 705 in four digits is "02c1", while zone 4096 in three still comes
// out as "1000".
std::string hex(uint32_t value, int digits) {
  char out[16];
  std::snprintf(out, sizeof out, "%0*x", digits, value);
  return out;
}

std::string nodeStem(const FtnAddress& a) {
  return hex(a.net, 4) + hex(a.node, 4);
}

// The file's path from the zone's outbound, without its extension.
std::string stem(const FtnAddress& a) {
  if (a.point == 0) return nodeStem(a);
  return nodeStem(a) + ".pnt/" + hex(a.point, 8);
}

}  // namespace

std::optional<FtnAddress> parseFtnAddress(std::string_view text) {
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
    return std::nullopt;
  // Searched from the slash on, so an earlier dot stays in the zone or net and is refused there.
  // In "1:103/705.2" the slash is at 5 and the dot at 9, which leaves three characters for the
  // node.
  const size_t dot = text.find('.', slash);
  const std::string_view nodeText =
      text.substr(slash + 1, dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1);
  const auto zone = number(text.substr(0, colon));
  const auto net = number(text.substr(colon + 1, slash - colon - 1));
  const auto node = number(nodeText);
  // Starts at 0 so that an address without a dot passes; "705." has an empty point and fails.
  std::optional<uint16_t> point = 0;
  if (dot != std::string_view::npos) point = number(text.substr(dot + 1));
  if (!zone || !net || !node || !point || *zone == 0) return std::nullopt;
  return FtnAddress{*zone, *net, *node, *point};
}

std::string formatFtnAddress(const FtnAddress& a) {
  std::string out = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) out += "." + std::to_string(a.point);
  return out;
}

std::string flowFileName(const FtnAddress& address, Flavour flavour) {
  const char* extension = flavour == Flavour::kHold ? ".hlo" : flavour == Flavour::kCrash ? ".clo" : ".flo";
  return stem(address) + extension;
}

std::string busyFileName(const FtnAddress& address) {
  return stem(address) + ".bsy";
}

std::string zoneOutbound(std::string_view outbound, uint16_t outboundZone, const FtnAddress& to) {
  // Trailing slashes go first, so that zone 2 of "/out/" becomes "/out.002" and not "/out/.002"; a
  // lone "/" stays.
  std::string folder(outbound);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (to.zone == outboundZone) return folder;
  return folder + "." + hex(to.zone, 3);
}

}  // namespace vexlot
