// What a RIP terminal is sent for the two glyphs it does not draw.  RIPterm,
// and SyncTERM with RIP on, take codes 14 and 15 for their own and swallow
// them without drawing anything or moving the cursor: the door's sun would
// vanish, and the rest of its row would move one column left for each.  Each
// goes instead as a glyph such a terminal draws, in one cell, so that every
// other cell stays where the door put it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorel {

// The code a RIP terminal is sent for `code`: `code` itself but for these.
constexpr uint8_t ripStandIn(uint8_t code) {
  switch (code) {
    // The sun becomes an asterisk: rays round a centre, the nearest a PC's
    // font draws, and ASCII, which every board passes as it is.  None of the
    // machine's other symbols looks like it, so three of them still read as
    // suns.
    case 15:
      return '*';
    // Two quavers: the code page's only other note is 13, the carriage
    // return, so the hooked f, which looks most like a note's stem and flag.
    case 14:
      return 0x9F;
    default:
      return code;
  }
}

// `cp437` with each code a RIP terminal swallows replaced by its stand-in,
// appended to `out`.
void appendForRipTerminal(std::string_view cp437, std::string& out);

}  // namespace quorel
