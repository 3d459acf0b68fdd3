// CALLINFO.BBS: the speed code, the lines newer boards add, and a write-back
// that changes only the caller's time.
#include "door/dropfile/callinfo_bbs.h"

#include <gtest/gtest.h>

#include "door/os/files.h"

namespace quorel {
namespace {

// A 36-line file as a Wildcat! board writes it.
std::vector<std::string> fixture() {
  return {"Ada Lovelace",    // 1
          "3",               // 2 speed code: 9600
          "London, UK",      // 3
          "40",              // 4
          "55",              // 5
          "COLOR",           // 6
          "SECRET",          // 7
          "17",              // 8
          "12",              // 9
          "12/22/26",        // 10
          "14:18 ",          // 11
          "15:30",           // 12
          "60",              // 13
          "100000",          // 14 a number past 16 bits, kept whole
          " 0",              // 15
          "3.7",             // 16
          "555-1212",        // 17
          "12/20/26 10:00",  // 18
          "N",               // 19
          "Z",               // 20
          "x21",             // 21
          "42",              // 22
          "24",              // 23
          "x24",             // 24
          "5",               // 25
          "6",               // 26
          "x27",             // 27
          "REMOTE",          // 28
          "COM2",            // 29
          "01/01/70",        // 30
          "38400",           // 31
          "x32",             // 32
          "V.42bis/MNP",     // 33
          "x34",             // 34
          "4",               // 35
          "x36"};            // 36
}

std::string crLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(CallinfoRead, EveryFieldFromItsLine) {
  CallerSession s;
  readCallinfoLines(fixture(), s);
  EXPECT_EQ(s.dropKind, DropKind::kCallinfoBbs);
  EXPECT_EQ(s.userName, "Ada Lovelace");
  EXPECT_EQ(s.connectSpeed, "9600");
  EXPECT_EQ(s.securityLevel, 40);
  EXPECT_EQ(s.minutesLeft, 55);
  EXPECT_EQ(s.colorMode.value, -1);
  EXPECT_EQ(s.userRecord, 17);
  EXPECT_EQ(s.isSysop.value, 0);
  EXPECT_EQ(s.minutesUsed, 12);
  EXPECT_EQ(s.logonTime, "14:18");
  EXPECT_EQ(s.logonMinute, 858);
  EXPECT_EQ(s.lastDateOn, "12-20-26") << "its first eight characters, / as -";
  EXPECT_EQ(s.timesOn, 42);
  EXPECT_EQ(s.pageLength, 24);
  EXPECT_EQ(s.comPort, 2);
  EXPECT_EQ(s.lockedSpeed, "38400");
  EXPECT_EQ(s.errorCorrected, -1) << "MNP in line 33";
  EXPECT_EQ(s.nodeNumber, 4);
  EXPECT_EQ(s.localDisplay.value, -1);
}

TEST(CallinfoRead, TheTrapsOfItsLines) {
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> changes;
    std::string speed;
    int16_t comPort;
  } cases[] = {
      {"a speed code outside the table stays as its text", {{2, "6"}}, "6", 2},
      {"code 5 is a local call", {{2, "5"}}, "LOCAL", 2},
      {"LOCAL in line 28, any case", {{28, "local"}}, "LOCAL", 2},
      {"COM0 is local", {{29, "COM0"}}, "LOCAL", 0},
      {"COM16 is local", {{29, "COM16"}}, "LOCAL", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = fixture();
    for (const auto& [number, text] : c.changes) lines[number - 1] = text;
    CallerSession s;
    readCallinfoLines(lines, s);
    EXPECT_EQ(s.connectSpeed, c.speed);
    EXPECT_EQ(s.comPort, c.comPort);
  }
}

TEST(CallinfoRead, AThirtyLineFileKeepsNodeOneAndNoLockedSpeed) {
  std::vector<std::string> lines = fixture();
  lines.resize(30);
  CallerSession s;
  s.lockedSpeed = "";
  readCallinfoLines(lines, s);
  EXPECT_EQ(s.nodeNumber, 1);
  EXPECT_EQ(s.lockedSpeed, "");
  EXPECT_EQ(s.errorCorrected, 0);
  // Written back with all 36 lines: the new ones empty, node 1.
  s.minutesRemaining = s.minutesLeft;
  const std::vector<std::string> back = splitLines(callinfoText(s));
  ASSERT_EQ(back.size(), 36u);
  EXPECT_EQ(back[30], "");
  EXPECT_EQ(back[34], "1");
}

// WWIV writes LF-only and mixed files; they read as CR LF ones do.
TEST(CallinfoRead, LineEndsMakeNoDifference) {
  const std::string crlf = crLf(fixture());
  std::string mixed;
  for (size_t i = 0; i < fixture().size(); ++i) mixed += fixture()[i] + (i % 2 ? "\n" : "\r\n");
  CallerSession a, b;
  readCallinfoLines(splitLines(crlf), a);
  readCallinfoLines(splitLines(mixed), b);
  EXPECT_EQ(callinfoText(a), callinfoText(b));
}

TEST(CallinfoWrite, OnlyTheLiveFieldsChange) {
  CallerSession s;
  readCallinfoLines(fixture(), s);
  s.minutesRemaining = 31;
  s.minutesUsed = 36;
  const std::vector<std::string> back = splitLines(callinfoText(s));
  const std::vector<std::string> read = fixture();
  ASSERT_EQ(back.size(), 36u);
  EXPECT_TRUE(callinfoText(s).ends_with("x36\r\n"));
  for (size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(i + 1);
    if (i + 1 == 5) {
      EXPECT_EQ(back[i], "31");
    } else if (i + 1 == 9) {
      EXPECT_EQ(back[i], "36");
    } else if (i + 1 == 11 || i + 1 == 15 || i + 1 == 16) {
      // Kept as read, less their blanks; numbers as their whole number.
      const char* want[] = {"14:18", "0", "4"};
      EXPECT_EQ(back[i], want[i + 1 == 11 ? 0 : i + 1 == 15 ? 1 : 2]);
    } else {
      EXPECT_EQ(back[i], read[i]);
    }
  }
}

TEST(CallinfoWrite, TheSpeedGoesBackAsItsCode) {
  for (const char* code : {"0", "1", "2", "3", "4", "5", "6", "14400"}) {
    std::vector<std::string> lines = fixture();
    lines[1] = code;
    CallerSession s;
    readCallinfoLines(lines, s);
    EXPECT_EQ(splitLines(callinfoText(s))[1], code);
  }
}

}  // namespace
}  // namespace quorel
