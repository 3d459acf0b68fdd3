// TRIBBS.SYS: lines kept as the board wrote them, the local call in lines
// 13 and 14, and a write-back that changes only the caller's time.
#include "door/dropfile/tribbs_sys.h"

#include <gtest/gtest.h>

#include "door/os/files.h"

namespace quorel {
namespace {

const LocalTime kNow = makeLocalTime(2026, 12, 22, 14, 30, 0);

std::vector<std::string> fixture() {
  return {"1",     "Ada Lovelace ", "SECRET", "100",      " Y ",     " Y",
          "45",    "555-1212",      "London", "12/10/15", "2",       "1",
          "19200", "38400",         "t15",    "Y ",       "Tri BBS", "  Sys Op  "};
}

TEST(TribbsRead, LinesAsTheBoardWroteThem) {
  CallerSession s;
  readTribbsLines(fixture(), kNow, s);
  EXPECT_EQ(s.dropKind, DropKind::kTribbsSys);
  EXPECT_EQ(s.userRecord, 1);
  EXPECT_EQ(s.isSysop.value, 1);
  EXPECT_EQ(s.userName, "Ada Lovelace ") << "the trailing blank kept";
  EXPECT_EQ(s.firstName, "Ada");
  EXPECT_EQ(s.expertMode, "Y");
  EXPECT_EQ(s.ansiMode.value, -1);
  EXPECT_EQ(s.minutesLeft, 45);
  EXPECT_EQ(s.nodeNumber, 2);
  EXPECT_EQ(s.comPort, 1);
  EXPECT_EQ(s.connectSpeed, "19200");
  EXPECT_EQ(s.lockedSpeed, "38400");
  EXPECT_EQ(s.errorCorrected, -1);
  EXPECT_EQ(s.sysopName, "Sys Op");
  EXPECT_EQ(s.logonTime, "14:30");
  EXPECT_EQ(s.lastDateOn, "01-01-80");
  EXPECT_EQ(s.timesOn, 1);
}

TEST(TribbsRead, AnAnsiCallerGetsColourToo) {
  // Without colour an ANSI caller of a TriBBS board saw the game in white.
  for (const auto& [line6, yes] : {std::pair{" Y", -1}, std::pair{"N", 0}}) {
    SCOPED_TRACE(line6);
    std::vector<std::string> lines = fixture();
    lines[5] = line6;
    CallerSession s;
    readTribbsLines(lines, kNow, s);
    EXPECT_EQ(s.ansiMode.value, yes);
    EXPECT_EQ(s.colorMode.value, yes);
  }
}

TEST(TribbsRead, ZeroSpeedsAreALocalCall) {
  std::vector<std::string> lines = fixture();
  lines[12] = "0";
  lines[13] = "0";
  CallerSession s;
  readTribbsLines(lines, kNow, s);
  EXPECT_EQ(s.connectSpeed, "LOCAL");
  EXPECT_EQ(s.lockedSpeed, "LOCAL");
  const std::vector<std::string> back = splitLines(tribbsText(s));
  EXPECT_EQ(back[12], "0");
  EXPECT_EQ(back[13], "0");
  lines[13] = "57600";
  CallerSession locked;
  readTribbsLines(lines, kNow, locked);
  EXPECT_EQ(locked.lockedSpeed, "57600");
}

TEST(TribbsWrite, OnlyTheLiveFieldsChange) {
  CallerSession s;
  readTribbsLines(fixture(), kNow, s);
  s.minutesRemaining = 12;
  std::vector<std::string> want = fixture();
  want[4] = "Y";  // the expert flag as the door holds it
  want[5] = "Y";  // ANSI, in the Y/N form
  want[6] = "12";
  want[15] = "Y";
  want[17] = "Sys Op";
  EXPECT_EQ(splitLines(tribbsText(s)), want);
}

}  // namespace
}  // namespace quorel
