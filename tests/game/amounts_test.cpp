// Amounts as the caller reads them: plain digits and comma groups.
#include <gtest/gtest.h>

#include <string>

#include "game/amounts.h"

namespace vexlot {
namespace {

TEST(Commas, GroupsOfThreeFromTheRight) {
  struct Case {
    std::string plain, shown;
  };
  const Case cases[] = {
      {"7", "7"},
      {"1000", "1,000"},
      {"500000", "500,000"},
      {"4000000", "4,000,000"},
      {"123456789012", "123,456,789,012"},
      // Where the count of commas changes.
      {"999", "999"},
      {"1234", "1,234"},
      {"999999", "999,999"},
      {"1234567", "1,234,567"},
      {"999999999", "999,999,999"},
      {"1234567890", "1,234,567,890"},
      {"1234567890123456", "1,234,567,890,123,456"},
      // Up to 21 characters get their commas; longer texts stay as they are.
      {"123456789012345678901", "123,456,789,012,345,678,901"},
      {"1234567890123456789012", "1234567890123456789012"},
      {"0", "0"},
      {"", ""},
      // Only the whole part of a fraction is grouped.
      {"1234.5", "1,234.5"},
      {"12.5", "12.5"},
      {"999.75", "999.75"},
      {"1234567.25", "1,234,567.25"},
      // A text with an exponent gets no commas at all.
      {"1.2345678901234567E+16", "1.2345678901234567E+16"},
      {"1E+16", "1E+16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(COMMAS(c.plain), c.shown);
  }
}

TEST(PlainDigits, ShortestFormWithoutBlankOrCommas) {
  struct Case {
    const char* name;
    double amount;
    std::string plain;
  };
  const Case cases[] = {
      {"a new player's money", 500000, "500000"},
      {"zero", 0, "0"},
      {"a zero with a sign is still 0", -0.0, "0"},
      {"a fraction", 12.5, "12.5"},
      {"a fraction after a bigger whole part", 1234.5, "1234.5"},
      {"the shortest text that reads back the same", 0.1 + 0.2, "0.30000000000000004"},
      {"the largest whole amount with all its digits", 9999999999999998, "9999999999999998"},
      {"10^16 and more have an exponent", 1e16, "1E+16"},
      {"a large amount keeps every digit it needs", 12345678901234568, "1.2345678901234568E+16"},
      {"a tiny fraction", 0.00001, "1E-05"},
      {"a refused bet keeps its sign", -1, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainDigits(c.amount), c.plain);
  }
  EXPECT_EQ(plainDigits(25.0f), "25") << "turns left";
}

TEST(Commas, OfThePlainDigitsOfAnAmount) {
  struct Case {
    double amount;
    std::string shown;
  };
  const Case cases[] = {
      {4000000, "4,000,000"},
      {1234.5, "1,234.5"},
      {1234567890123456, "1,234,567,890,123,456"},
      {2.5e16, "2.5E+16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(COMMAS(plainDigits(c.amount)), c.shown);
  }
}

}  // namespace
}  // namespace vexlot
