// The door's own 8 x 8 font for large letters on the local screen.
#pragma once

#include <array>
#include <cstdint>

namespace quorel {

using Glyph8x8 = std::array<uint8_t, 8>;  // 8 scan lines, the leftmost dot in the top bit

// The glyph of a code-page-437 code; codes without a glyph of their own are blank.
const Glyph8x8& glyph8x8(uint8_t ch);

}  // namespace quorel
