// The numeric value of what the caller typed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "door/text/text_values.h"

namespace quorel {
namespace {

TEST(NumericValue, TheNumberAtTheStart) {
  struct Case {
    const char* name;
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"digits", "250", 250},
      {"a fraction", "12.5", 12.5},
      {"leading blanks and a plus sign", "  +7", 7},
      {"a time-out", "-1", -1},
      {"the number ends at a comma", "1,000", 1},
      {"and at any other character", "12abc", 12},
      {"no exponent: the number ends at the e", "1e3", 1},
      {"a point first", ".5", 0.5},
      {"a point last", "5.", 5},
      {"a dollar sign first is no number", "$5", 0},
      {"a word", "QUIT", 0},
      {"two command letters", "bb", 0},
      {"empty", "", 0},
      {"blanks only", "   ", 0},
      {"a sign alone", "-", 0},
      {"a point alone", ".", 0},
      {"a blank after the sign", "- 3", 0},
      {"more digits than a double holds", "1" + std::string(400, '0'),
       std::numeric_limits<double>::max()},
      {"and negative", "-1" + std::string(400, '0'), -std::numeric_limits<double>::max()},
      {"a fraction too small to hold", "0." + std::string(400, '0') + "1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(numericValue(c.text), c.value);
  }
  EXPECT_FALSE(std::signbit(numericValue("-0"))) << "-0 is a plain 0";
}

TEST(CountOf, OnlyDigitsTheWholeTextAndWithin64Bits) {
  const struct {
    const char* text;
    std::optional<int64_t> count;
  } cases[] = {
      {"0", 0},
      {"1799020800123", 1799020800123},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-0", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5\n", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(countOf(c.text), c.count) << '"' << c.text << '"';
}

}  // namespace
}  // namespace quorel
