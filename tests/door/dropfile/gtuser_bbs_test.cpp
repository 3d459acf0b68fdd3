// GTUSER.BBS: one line of words, the security code, and the time left
// counted from the logon, across midnight.
#include "door/dropfile/gtuser_bbs.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

TEST(GtuserRead, TheSecurityCodeTable) {
  const struct {
    char code;
    int16_t level;
  } cases[] = {{'a', 26}, {'z', 1},  {'Z', 27}, {'A', 52},
               {'0', 62}, {'9', 53}, {'#', 63}, {' ', 63}};
  for (const auto& c : cases) EXPECT_EQ(gtuserSecurityOf(c.code), c.level) << c.code;
}

TEST(GtuserRead, TheWordsBetweenTheBlanks) {
  CallerSession s;
  readGtuserLine("  a Ada Lovelace SY 2400,9600 ANSI 12-20-26 60 90 14:20  ",
                 makeLocalTime(2026, 12, 22, 14, 30, 0), s);
  EXPECT_EQ(s.dropKind, DropKind::kGtuserBbs);
  EXPECT_EQ(s.securityLevel, 26);
  EXPECT_EQ(s.firstName, "Ada");
  EXPECT_EQ(s.lastName, "Lovelace");
  EXPECT_EQ(s.userName, "Ada Lovelace");
  EXPECT_EQ(s.isSysop.value, 1);
  EXPECT_EQ(s.lockedSpeed, "2400");
  EXPECT_EQ(s.connectSpeed, "9600");
  EXPECT_EQ(s.colorMode.value, -1);
  EXPECT_EQ(s.lastDateOn, "12-20-26");
  EXPECT_EQ(s.logonTime, "14:20");
  EXPECT_EQ(s.minutesLeft, 50) << "the smaller limit, less ten minutes on";
  EXPECT_EQ(s.localDisplay.value, -1);
}

TEST(GtuserRead, TheTrapsOfItsLine) {
  const LocalTime afterMidnight = makeLocalTime(2026, 12, 23, 0, 10, 0);
  CallerSession s;
  // Logged on at 23:50: twenty minutes, not -1420.
  readGtuserLine("Z Ada ; X LOCAL TTY 12-22-26 120 45 23:50", afterMidnight, s);
  EXPECT_EQ(s.securityLevel, 27);
  EXPECT_EQ(s.lastName, " ") << "a lone ; is a blank";
  EXPECT_EQ(s.userName, "Ada  ");
  EXPECT_EQ(s.isSysop.value, 0);
  EXPECT_EQ(s.connectSpeed, "LOCAL");
  EXPECT_EQ(s.minutesLeft, 25);

  // Words missing at the end: nothing read past the line, nothing made up.
  CallerSession shortLine;
  readGtuserLine("0 Ada", afterMidnight, shortLine);
  EXPECT_EQ(shortLine.securityLevel, 62);
  EXPECT_EQ(shortLine.firstName, "Ada");
  EXPECT_EQ(shortLine.lastName, "");
  CallerSession empty;
  readGtuserLine("", afterMidnight, empty);
  EXPECT_EQ(empty.securityLevel, 63);
}

}  // namespace
}  // namespace quorel
