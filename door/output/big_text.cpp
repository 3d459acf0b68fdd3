// BIGTEXT: block letters on the local screen, each dot of an 8 x 8 glyph one
// cell.  The caller never sees them.
#include "door/door.h"
#include "door/output/big_text_font.h"

namespace quorel {

void Door::BIGTEXT(std::string_view text, std::string_view fill, int16_t row, int16_t col,
                   int16_t attribute) {
  const uint8_t fillChar = fill.empty() ? 219 : static_cast<uint8_t>(fill.front());
  const Cell dot{fillChar, static_cast<uint8_t>(attribute & 0xff)};
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph8x8& glyph = glyph8x8(static_cast<uint8_t>(text[i]));
    const int left = col + static_cast<int>(i) * 8;
    for (int line = 0; line < 8; ++line) {
      for (int bit = 0; bit < 8; ++bit) {
        // Clear dots leave the cell under them as it was.
        if (glyph[line] & (0x80 >> bit)) screen_.put(row + line, left + bit, dot);
      }
    }
  }
}

}  // namespace quorel
