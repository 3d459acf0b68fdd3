// USERINFO.DAT: read over DOOR.SYS, written back with the log-off mark
// after a hang-up.
#include "door/dropfile/userinfo_dat.h"

#include <gtest/gtest.h>

#include "door/os/files.h"
#include "support/door_fixture.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

using vexlot::testing::TempDir;

std::vector<std::string> fixture() {
  return {"Ada Lovelace", "LOCAL", "u3",    "u4", "Y",      "14:18:33", "u7",
          "55",           "u9",    "70000", "-3", "u12",    "13",       "u14",
          "Countess",     "N",     " 17 ",  "18", "  u19  "};
}

TEST(UserinfoRead, ItsValuesReplaceDoorSys) {
  CallerSession s;
  s.userName = "From DoorSys";
  s.dropKind = DropKind::kDoorSys;
  s.logonTime = "09:07";
  readUserinfoLines(fixture(), s);
  EXPECT_EQ(s.dropKind, DropKind::kUserinfoDat);
  EXPECT_EQ(s.userName, "Ada Lovelace");
  EXPECT_EQ(s.connectSpeed, "LOCAL");
  EXPECT_EQ(s.errorCorrected, 1);
  EXPECT_EQ(s.logonTime, "14:18");
  EXPECT_EQ(s.logonMinute, 858);
  EXPECT_EQ(s.minutesLeft, 55);
  EXPECT_EQ(s.alias, "Countess");
  EXPECT_EQ(doorSysBeside("/bbs/node1/USERINFO.DAT"), "/bbs/node1/DOOR.SYS");
  EXPECT_EQ(doorSysBeside("USERINFO.DAT"), "DOOR.SYS");
}

struct WriteCase {
  const char* name;
  const char* mode;  // how the door ends
  const char* line16;
};

TEST(UserinfoWrite, OnlyTheLiveFieldsAndTheLogOffMarkChange) {
  const WriteCase cases[] = {{"back to the board", "N", "N"}, {"a hang-up", "G", "Y"}};
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testing::DoorFixture f;
    f.local();
    readUserinfoLines(fixture(), f.door.session);
    f.door.session.dropFilePath = "USERINFO.DAT";
    f.door.session.minutesRemaining = 21;
    f.door.goodbyeMode = std::string_view(c.mode) == "G";
    f.door.WRITEBACK();
    const std::string text = TempDir::read("USERINFO.DAT");
    std::vector<std::string> want = fixture();
    want[7] = "21";
    want[15] = c.line16;
    want[16] = "17";   // a kept number, as its number
    want[18] = "u19";  // blanks removed
    EXPECT_EQ(splitLines(text), want);
    EXPECT_TRUE(text.ends_with("u19\r\n"));
  }
}

}  // namespace
}  // namespace quorel
