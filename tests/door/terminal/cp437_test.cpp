// Code page 437 and Unicode, both ways.
#include "door/terminal/cp437.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

// Every code's glyph leads back to the code: a glyph listed twice, or a
// search that stops short, would turn a typed character into another one.
TEST(Cp437Test, EveryGlyphLeadsBackToItsCode) {
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(code))), code);
  }
}

TEST(Cp437Test, ABlankIsCode32AndAMissingGlyphIsNone) {
  EXPECT_EQ(unicodeToCp437(U' '), 32) << "code 0 shows a blank too";
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt) << "euro sign";
  EXPECT_EQ(unicodeToCp437(U'\u00E9'), 0x82) << "e acute";
  EXPECT_EQ(unicodeToCp437(U'\x7F'), std::nullopt) << "DEL has no glyph; 127 shows a house";
}

}  // namespace
}  // namespace quorel
