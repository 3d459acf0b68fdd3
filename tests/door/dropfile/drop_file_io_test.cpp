// A drop file that cannot be read or written stops the door with ERRTEXT,
// reported from the place of that kind's file.
#include "door/dropfile/drop_file_io.h"

#include <gtest/gtest.h>

#include "door/platform/errors.h"
#include "support/door_fixture.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

using testing::DoorFixture;
using vexlot::testing::TempDir;

// The write-back into a folder that is gone: every kind the board takes
// back, through the exit's own path.  Start-up's misses are in
// door_init_test; GTUSER.BBS's, which needs its set-up lines there, is here.
TEST(DropFileErrors, EachKindIsLoggedFromItsOwnPlace) {
  const struct {
    DropKind kind;
    const char* name;
    bool reading;
    const char* logged;
  } cases[] = {
      // PCBoard's records are written in place: a missing file is error 53.
      {DropKind::kPcboardSys, "PCBOARD.SYS", false, "ERROR #  53  in Line 51 "},
      {DropKind::kUsersSys, "USERS.SYS", false, "ERROR #  53  in Line 57 "},
      {DropKind::kDoorSys, "DOOR.SYS", false, "ERROR #  76  in Line 31 "},
      {DropKind::kCallinfoBbs, "CALLINFO.BBS", false, "ERROR #  76  in Line 21 "},
      {DropKind::kDorinfoDef, "DORINFO1.DEF", false, "ERROR #  76  in Line 41 "},
      {DropKind::kSfdoorsDat, "SFDOORS.DAT", false, "ERROR #  76  in Line 121 "},
      {DropKind::kUserinfoDat, "USERINFO.DAT", false, "ERROR #  76  in Line 76 "},
      {DropKind::kTribbsSys, "TRIBBS.SYS", false, "ERROR #  76  in Line 74 "},
      {DropKind::kGtuserBbs, "GTUSER.BBS", true, "ERROR #  53  in Line 45 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DoorFixture f;
    f.local();
    f.door.session.dropKind = c.kind;
    f.door.session.dropFilePath = std::string("gone/") + c.name;
    // PCBoard's first write is the caller's record in the users file.
    f.door.session.kept.usersFilePath = "gone/USERS";
    f.door.session.userRecord = 1;
    if (c.reading) {
      EXPECT_THROW(readDropFile(f.door, *dropKindRow(c.kind)), ProgramEnd);
    } else {
      EXPECT_THROW(f.door.WRITEBACK(), ProgramEnd);
    }
    const std::string log = TempDir::read("QUOREL.ERR");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace quorel
