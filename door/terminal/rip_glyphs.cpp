/*
 * Passes text through ripStandIn() byte by byte, appending to `out`.
 */
#include "door/terminal/rip_glyphs.h"

namespace quorel {

void appendForRipTerminal(std::string_view cp437, std::string& out) {
  // Each byte gives exactly one, so this is the final size.
  out.reserve(out.size() + cp437.size());
  for (const char ch : cp437) out += static_cast<char>(ripStandIn(static_cast<uint8_t>(ch)));
}

}  // namespace quorel
