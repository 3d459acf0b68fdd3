// The colour sequences the door sends, and the blink rule that turns a colour
// into a blinking one.
#pragma once

#include <cstdint>
#include <string>

namespace quorel {

struct ColourParts {
  std::string fg;  // ESC "[0;34;" and the like: attribute and foreground
  std::string bg;  // "44m": background, closing the sequence
  std::string both() const { return fg + bg; }
};

// The sequences for PC colour `fg` (0..15; anything else is bright white) on
// background `bg` (0..7; anything else is black).  Without colour every
// sequence is bright white on black.
ColourParts ansiColour(int16_t fg, int16_t bg, bool colourAllowed);

// The sequence that starts a piece of text in `fg` on `bg`, blinking when
// `blink` is set.  The door makes a bright colour blink by sending its
// sequence twice, the second copy with "5" in place of its "1"; a dark one
// has its "0" replaced by "5".
std::string colourSequence(int16_t fg, int16_t bg, bool blink, bool colourAllowed);

}  // namespace quorel
