// SFDOORS.DAT: TRUE/FALSE flags, the logon second as H:M, and a write-back
// that changes only the caller's time.
#include "door/dropfile/sfdoors_dat.h"

#include <gtest/gtest.h>

#include "door/os/files.h"

namespace quorel {
namespace {

const LocalTime kNow = makeLocalTime(2026, 12, 22, 14, 30, 0);

std::vector<std::string> fixture() {
  return {"17",            // 1 user record
          "Ada Lovelace",  // 2
          "SECRET",        // 3
          "Ada",           // 4
          "9600",          // 5
          "2",             // 6
          "45",            // 7
          "90",            // 8
          "TRUE",          // 9
          "true",          // 10 ANSI, any case
          "50",            // 11
          "3",             // 12
          "4",             // 13
          "40000",         // 14 a number past 16 bits
          "32700",         // 15 logon at 9:05
          "7",             // 16
          "a17",           // 17
          "a18",           // 18
          "a19",           // 19
          "a20",           // 20
          "True",          // 21 error correction
          "a22",           // 22
          "a23",           // 23
          "5",             // 24 node
          "25",            // 25..28
          "26",            //
          "27",            //
          "3000000000",    // 28 past 32 bits
          "290",           // 29
          "300",           // 30
          "555-1212",      // 31
          "London",        // 32
          "a33"};          // 33
}

TEST(SfdoorsRead, EveryFieldFromItsLine) {
  CallerSession s;
  readSfdoorsLines(fixture(), kNow, s);
  EXPECT_EQ(s.dropKind, DropKind::kSfdoorsDat);
  EXPECT_EQ(s.userRecord, 17);
  EXPECT_EQ(s.userName, "Ada Lovelace");
  EXPECT_EQ(s.firstName, "Ada");
  EXPECT_EQ(s.connectSpeed, "9600");
  EXPECT_EQ(s.comPort, 2);
  EXPECT_EQ(s.minutesLeft, 45);
  EXPECT_EQ(s.ansiMode.value, -1);
  EXPECT_EQ(s.colorMode.value, -1);
  EXPECT_EQ(s.securityLevel, 50);
  EXPECT_EQ(s.errorCorrected, 1);
  EXPECT_EQ(s.nodeNumber, 5);
  EXPECT_EQ(s.uploadK, 290);
  EXPECT_EQ(s.downloadK, 300);
  EXPECT_EQ(s.homePhone, "555-1212");
  EXPECT_EQ(s.city, "London");
  EXPECT_EQ(s.logonTime, "9:5") << "no leading zeros";
  EXPECT_EQ(s.logonMinute, 870) << "the door's start, not the file's";
  EXPECT_EQ(s.lastDateOn, "12-22-26");
  EXPECT_EQ(s.timesOn, 1);
}

TEST(SfdoorsRead, ASpeedOfZeroIsLocalAndGoesBackAsZero) {
  std::vector<std::string> lines = fixture();
  lines[4] = "0";
  lines[9] = "FALSE";
  lines[20] = "FALSE";
  CallerSession s;
  s.errorCorrected = 1;
  readSfdoorsLines(lines, kNow, s);
  EXPECT_EQ(s.connectSpeed, "LOCAL");
  EXPECT_EQ(s.ansiMode.value, 0);
  EXPECT_EQ(s.errorCorrected, 1) << "FALSE leaves the field alone";
  EXPECT_EQ(splitLines(sfdoorsText(s))[4], "0");
}

TEST(SfdoorsWrite, OnlyTheLiveFieldsChange) {
  CallerSession s;
  readSfdoorsLines(fixture(), kNow, s);
  s.minutesRemaining = 30;
  const std::vector<std::string> back = splitLines(sfdoorsText(s));
  std::vector<std::string> want = fixture();
  want[6] = "30";
  want[20] = "TRUE";  // written in the file's own form
  EXPECT_EQ(back, want);

  // An empty line 33 is left off.
  std::vector<std::string> short32 = fixture();
  short32.resize(32);
  CallerSession t;
  readSfdoorsLines(short32, kNow, t);
  EXPECT_EQ(splitLines(sfdoorsText(t)).size(), 32u);
}

}  // namespace
}  // namespace quorel
