#include "door/big_text_font.h"

namespace quorel {

const Glyph8x8& glyph8x8(uint8_t) {
  static const Glyph8x8 kBlank{};
  return kBlank;
}

}  // namespace quorel
