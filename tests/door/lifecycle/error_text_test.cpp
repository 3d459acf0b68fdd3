// The texts ERRTEXT shows for the run-time error numbers.
#include "door/lifecycle/error_text.h"

#include <gtest/gtest.h>

#include <set>

namespace quorel {
namespace {

// The comparison is between string views, so it goes by content: "File already OPEN" must match in
// case and spacing, while where the text is stored does not count. A mismatch is reported with its
// number and the loop goes on to the next row.
TEST(ErrorText, NamedNumbersShowTheirTexts) {
  struct Case {
    int16_t number;
    std::string_view text;
  };
  const Case cases[] = {
      {2, "Syntax Error"},       {6, "Overflow"},
      {24, "Device Timeout"},    {52, "Bad File Number"},
      {53, "File not found"},    {55, "File already OPEN"},
      {61, "Disk Full"},         {62, "Input Past End"},
      {63, "Bad record number"}, {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(errorText(c.number), c.text);
  }
}

TEST(ErrorText, TheProgramsOwnFaultsHaveTextsOfTheirOwn) {
  // The set keeps views, not copies, so what errorText returns has to stay readable until the loop
  // is over.
  std::set<std::string_view> seen;
  for (const int16_t number : {1, 3, 4, 26, 29, 30, 50}) {
    SCOPED_TRACE(number);
    const std::string_view text = errorText(number);
    EXPECT_NE(text, "Undefined error");
    EXPECT_FALSE(text.empty());
    // insert gives false in second when an equal text is already in the set.
    EXPECT_TRUE(seen.insert(text).second) << "each says something else";
  }
}

TEST(ErrorText, NumbersWithoutARowAreUndefined) {
  // Gaps between named rows, either end of the table and beyond it.
  for (const int16_t number : {0, 8, 12, 25, 51, 56, 77, 100, -1, 32767}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(errorText(number), "Undefined error");
  }
}

}  // namespace
}  // namespace quorel
