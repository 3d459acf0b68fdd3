// A drop file that cannot be read or written stops the door with ERRTEXT,
// reported from the place of that kind's file.
#include "door/dropfile/drop_file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "door/os/errors.h"
#include "support/door_fixture.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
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

// A drop file that is there but will not read is reported at once as what
// it is, for every kind; only a file that is not there at all waits the
// four seconds the sysop has to read "Error reading System File!!".
TEST(DropFileErrors, AFileThereThatWillNotReadIsReportedAtOnce) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    int16_t number;
    double seconds;  // the wait for a missing file, then ERRTEXT's two
  } entries[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, kPathFileAccessError, 2},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       kPathFileAccessError, 2},
      {"a file the door may not read",
       [](const fs::path& p) {
         TempDir::write(p, "x\r\n");
         fs::permissions(p, fs::perms::none);
       },
       kPermissionDenied, 2},
      {"nothing", [](const fs::path&) {}, kFileNotFound, 6},
  };
  for (const DropKindRow& row : dropKinds()) {
    const std::string name = row.heldInLast12.empty() ? std::string(row.name) : "DORINFO1.DEF";
    for (const auto& e : entries) {
      // Root reads whatever the mode says.
      if (e.number == kPermissionDenied && ::geteuid() == 0) continue;
      SCOPED_TRACE(name + ": " + e.name);
      TempDir dir;
      DoorFixture f;
      f.local();
      // USERINFO.DAT's DOOR.SYS and USERS.SYS's PCBOARD.SYS are read first,
      // and are what stands in the way.
      const std::string onDisk = row.kind == DropKind::kUserinfoDat ? "DOOR.SYS"
                                 : row.kind == DropKind::kUsersSys  ? "PCBOARD.SYS"
                                                                    : name;
      e.make(dir.path() / onDisk);
      f.door.session.dropFilePath = (dir.path() / name).string();
      const LocalTime start = f.clock.now();
      EXPECT_THROW(readDropFile(f.door, row), ProgramEnd);
      // USERS.SYS's PCBOARD.SYS has no first look of its own.
      const bool looked = e.number != kFileNotFound || row.kind != DropKind::kUsersSys;
      EXPECT_DOUBLE_EQ(f.secondsSince(start), looked ? e.seconds : 2);
      const std::string log = TempDir::read("QUOREL.ERR");
      EXPECT_NE(log.find("ERROR #  " + std::to_string(e.number) + "  in Line"), std::string::npos)
          << log;
    }
  }
}

// An empty file, or one of blank lines only, is no caller: every line kind
// stops at once with error 62 and leaves the board's file as it was.
TEST(DropFileErrors, AnEmptyFileStopsTheStartAndIsKept) {
  for (const DropKindRow& row : dropKinds()) {
    if (row.readLines == nullptr) continue;
    const std::string name = row.heldInLast12.empty() ? std::string(row.name) : "DORINFO1.DEF";
    for (const std::string text : {"", "\r\n", "  \r\n\r\n \n"}) {
      SCOPED_TRACE(name + ": " + std::to_string(text.size()) + " bytes");
      TempDir dir;
      DoorFixture f;
      f.local();
      // USERINFO.DAT's DOOR.SYS beside it is read first.
      const std::string onDisk = row.kind == DropKind::kUserinfoDat ? "DOOR.SYS" : name;
      TempDir::write(dir.path() / onDisk, text);
      f.door.session.dropFilePath = (dir.path() / name).string();
      EXPECT_THROW(readDropFile(f.door, row), ProgramEnd);
      const std::string log = TempDir::read("QUOREL.ERR");
      EXPECT_NE(log.find("ERROR #  62  in Line"), std::string::npos) << log;
      EXPECT_EQ(TempDir::read(dir.path() / onDisk), text) << "left as the board wrote it";
    }
  }
}

}  // namespace
}  // namespace quorel
