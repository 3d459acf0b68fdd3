// DORINFOx.DEF: boards' forms of the file, the port and speed traps, the node
// from the name, and a write-back in the file's own number forms.
#include "door/dropfile/dorinfo_def.h"

#include <gtest/gtest.h>

#include "door/os/files.h"
#include "support/fixture_files.h"

namespace quorel {
namespace {

using testing::dropFixtureLines;

const LocalTime kNow = makeLocalTime(2026, 12, 22, 14, 30, 0);

TEST(DorinfoRead, BoardsFilesReadIntoTheirFields) {
  const struct {
    const char* name;
    std::string userName, city, speed;
    int16_t comPort, minutesLeft, colorMode;
    int32_t securityLevel;
  } cases[] = {
      {"classic/DORINFO1.DEF", "Orrin Pell", "Harrow Point, WA", "38400", 2, 45, -1, 25},
      // "COM3:" with a colon, and an empty last name and city.
      {"lowercase/dorinfo1.def", "zephyr ", "", "9600", 3, 22, -1, 5},
      // ENiGMA: the alias as both names, a speed without " BAUD", graphics 2.
      {"enigma/DORINFO1.DEF", "NoraV NoraV", "Ashby, OR", "", 1, 300, -1, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallerSession s;
    readDorinfoLines(dropFixtureLines(c.name), c.name, kNow, s);
    EXPECT_EQ(s.dropKind, DropKind::kDorinfoDef);
    EXPECT_EQ(s.userName, c.userName);
    EXPECT_EQ(s.city, c.city);
    EXPECT_EQ(s.connectSpeed, c.speed);
    EXPECT_EQ(s.lockedSpeed, c.speed);
    EXPECT_EQ(s.comPort, c.comPort);
    EXPECT_EQ(s.minutesLeft, c.minutesLeft);
    EXPECT_EQ(s.colorMode.value, c.colorMode);
    EXPECT_EQ(s.securityLevel, c.securityLevel);
    EXPECT_EQ(s.nodeNumber, 1);
    EXPECT_EQ(s.timesOn, 1);
    EXPECT_EQ(s.lastDateOn, "01-01-80");
    EXPECT_EQ(s.logonTime, "14:30");
    EXPECT_EQ(s.logonMinute, 870);
  }
}

TEST(DorinfoRead, TheTrapsOfThePortAndSpeedLines) {
  // RemoteAccess's local call: COM0, LF only.
  CallerSession local;
  readDorinfoLines(dropFixtureLines("remoteaccess/DORINFO1.DEF"), "DORINFO1.DEF", kNow, local);
  EXPECT_EQ(local.connectSpeed, "LOCAL");
  EXPECT_EQ(local.comPort, 0);
  EXPECT_EQ(local.isSysop.value, 1);
  EXPECT_EQ(local.securityLevel, 65535);

  // A speed line without a blank gives no speed: the call counts as remote.
  std::vector<std::string> lines = dropFixtureLines("classic/DORINFO1.DEF");
  lines[4] = "2400";
  CallerSession bare;
  readDorinfoLines(lines, "DORINFO1.DEF", kNow, bare);
  EXPECT_EQ(bare.connectSpeed, "");
  EXPECT_EQ(bare.comPort, 2);

  lines[3] = "COM16";
  CallerSession past;
  readDorinfoLines(lines, "DORINFO1.DEF", kNow, past);
  EXPECT_EQ(past.connectSpeed, "LOCAL");
  EXPECT_EQ(past.comPort, 0);
  lines[9] = "0";
  CallerSession plain;
  readDorinfoLines(lines, "DORINFO1.DEF", kNow, plain);
  EXPECT_EQ(plain.colorMode.value, 0);
}

TEST(DorinfoRead, TheNodeComesFromTheName) {
  const struct {
    const char* path;
    int16_t node;
  } cases[] = {
      {"/bbs/DORINFO3.DEF", 3}, {"/bbs/dorinfo1.def", 1}, {"/bbs/DORINFO.DEF", 1},
      {"DORINFO.DEF", 1},       {"/bbs/DORINFO0.DEF", 1}, {"/bbs/DORINFOb.DEF", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(dorinfoNodeOf(c.path), c.node) << c.path;
}

TEST(DorinfoWrite, OnlyTheLiveFieldsChangeInTheFilesOwnForms) {
  const std::vector<std::string> read = dropFixtureLines("classic/DORINFO1.DEF");
  CallerSession s;
  readDorinfoLines(read, "DORINFO1.DEF", kNow, s);
  s.minutesRemaining = 35;
  s.securityLevel = 100;
  const std::string text = dorinfoText(s);
  const std::vector<std::string> back = splitLines(text);
  ASSERT_EQ(back.size(), 12u) << "an empty line 13 is left off";
  EXPECT_EQ(back[10], " 100") << "with sign space";
  EXPECT_EQ(back[11], " 35");
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(back[i], read[i]) << "line " << i + 1;
  EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << "CR LF";

  // The carrier was lost: the door went local, and the board hears COM0.
  s.localMode.value = 1;
  EXPECT_EQ(splitLines(dorinfoText(s))[3], "COM0");

  // A line 13 the board wrote goes back.
  CallerSession thirteen;
  readDorinfoLines(dropFixtureLines("enigma/DORINFO1.DEF"), "DORINFO1.DEF", kNow, thirteen);
  thirteen.minutesRemaining = -1;
  const std::vector<std::string> withThirteen = splitLines(dorinfoText(thirteen));
  ASSERT_EQ(withThirteen.size(), 13u);
  EXPECT_EQ(withThirteen[11], "-1") << "no blank before a minus";
  EXPECT_EQ(withThirteen[12], "-1");
}

}  // namespace
}  // namespace quorel
