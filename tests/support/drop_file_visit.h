// The door on a board's drop file in a folder of its own: the file on disk
// as the board names it (lower case, as Linux boards write it), the door's
// set-up naming it in upper case.  A visit reads it through its kind's row,
// spends some minutes in the door and writes it back.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "door/dropfile/drop_file_io.h"
#include "door/dropfile/drop_kinds.h"
#include "door/os/files.h"
#include "support/door_fixture.h"
#include "support/fixture_files.h"
#include "support/temp_dir.h"

namespace quorel::testing {

struct DropFileVisit : DoorFixture {
  vexlot::testing::TempDir dir;
  DropKind kind;
  std::filesystem::path onDisk;

  // `name` as configured (DOOR.SYS); the file on disk is its lower case.
  DropFileVisit(DropKind dropKind, const std::string& name, const std::string& text)
      : kind(dropKind), onDisk(dir.path() / lowerCase(name)) {
    vexlot::testing::TempDir::write(onDisk, text);
    door.session.dropFilePath = (dir.path() / name).string();
  }

  // `minutes` in the door, then the write-back: the file's lines as the
  // board reads them again.
  std::vector<std::string> visitAndWriteBack(std::chrono::minutes minutes) {
    readDropFile(door, *dropKindRow(kind));
    door.session.doorStartMinute = static_cast<int16_t>(secondOfDay(clock.now()) / 60);
    door.session.timeAdjust = 0;
    clock.advance(minutes);
    door.accountTime();
    door.WRITEBACK();
    return splitLines(vexlot::testing::TempDir::read(onDisk));
  }

 private:
  static std::string lowerCase(std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  }
};

}  // namespace quorel::testing
