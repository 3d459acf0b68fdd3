// The door's 8 x 8 font, checked over the whole table rather than glyph by
// glyph: faults such as a missing or pasted-twice drawing, or bits taken in the
// wrong order, show up across many characters at once.
#include "door/output/big_text_font.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorel {
namespace {

// A glyph drawn the way BIGTEXT lays it on the screen: top line first, the
// top bit leftmost.
std::vector<std::string> picture(const Glyph8x8& glyph) {
  std::vector<std::string> rows;
  for (const uint8_t line : glyph) {
    std::string row;
    for (int bit = 7; bit >= 0; --bit) row += (line >> bit) & 1 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

std::string describe(int code) {
  return "code " + std::to_string(code) + " '" + std::string(1, static_cast<char>(code)) + "'";
}

bool blank(const Glyph8x8& glyph) {
  return glyph == Glyph8x8{};
}

TEST(BigTextFont, EveryPrintableCharacterButSpaceHasDots) {
  EXPECT_TRUE(blank(glyph8x8(' ')));
  for (int code = 33; code <= 126; ++code) {
    EXPECT_FALSE(blank(glyph8x8(static_cast<uint8_t>(code)))) << describe(code);
  }
}

TEST(BigTextFont, NoTwoPrintableCharactersShareAGlyph) {
  std::map<Glyph8x8, int> firstWith;
  for (int code = 32; code <= 126; ++code) {
    const Glyph8x8& glyph = glyph8x8(static_cast<uint8_t>(code));
    const auto [it, fresh] = firstWith.emplace(glyph, code);
    EXPECT_TRUE(fresh) << describe(code) << " is drawn the same as " << describe(it->second)
                       << testing::PrintToString(picture(glyph));
  }
}

TEST(BigTextFont, CodesOutsidePrintableAsciiAreBlank) {
  for (int code = 0; code <= 255; ++code) {
    if (code >= 32 && code <= 126) continue;
    EXPECT_TRUE(blank(glyph8x8(static_cast<uint8_t>(code)))) << "code " << code;
  }
}

// Letters and digits side by side must not touch: each leaves its rightmost
// column clear.
TEST(BigTextFont, LettersAndDigitsKeepTheSpacingColumnClear) {
  const std::string alphanumerics =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (const char ch : alphanumerics) {
    const Glyph8x8& glyph = glyph8x8(static_cast<uint8_t>(ch));
    uint8_t lit = 0;
    for (const uint8_t line : glyph) lit |= line;
    EXPECT_EQ(lit & 0x01, 0) << describe(ch) << testing::PrintToString(picture(glyph));
  }
}

// An asymmetric letter shows the scan-line order and which bit is leftmost.
TEST(BigTextFont, DrawsETopLineFirstWithTheLeftmostDotInTheTopBit) {
  const std::vector<std::string> expected = {
      "#######.",  //
      "##......",  //
      "##......",  //
      "######..",  //
      "##......",  //
      "##......",  //
      "#######.",  //
      "........",  //
  };
  EXPECT_EQ(picture(glyph8x8('E')), expected);
}

}  // namespace
}  // namespace quorel
