// The colour-code markup of the door's texts.
//
// Seven characters open a coloured span and the same character closes it:
//   ~ light blue   ` light green   @ light cyan   ^ light red
//   | light magenta   { yellow   } bright white
// "*" just before the opening character takes the dark twin, "%" makes the
// span blink, and "%*" or "*%" do both.  A code character without a closing
// twin is ordinary text.
#pragma once

#include <cstdint>
#include <string>

namespace quorel {

struct MarkupText {
  std::string coloured;  // the call's colour, then the text with its spans coloured
  std::string plain;     // the visible text: prefixes and code characters removed
};

// Expands the markup of `text`, shown in `fg` on `bg` (blinking when `blink`
// is set); after each span the text goes on in the call's colour.
MarkupText expandMarkup(const std::string& text, int16_t fg, int16_t bg, bool blink,
                        bool colourAllowed);

// The colour of a code character, or -1 when the character is none.
int16_t markupColour(char ch);

}  // namespace quorel
