#include "door/dropfile/drop_file_io.h"

#include "door/door.h"
#include "door/platform/errors.h"
#include "door/platform/files.h"

namespace quorel {

void readDropFile(Door& door, const DropKindRow& row) {
  CallerSession& session = door.session;
  try {
    if (row.readFirst != nullptr) row.readFirst(door);
    session.dropKind = row.kind;
    if (row.readRecords != nullptr) {
      (door.*row.readRecords)();
      return;
    }
    const std::string& path = session.dropFilePath;
    door.CHKDROP(path, row.readTag);
    const std::vector<std::string> lines = splitLines(readWholeFile(path, row.readTag));
    row.readLines({.lines = lines, .path = path, .now = door.clock().now()}, session);
  } catch (const RunError& error) {
    door.ERRTEXT(error);
  }
}

void writeDropFile(Door& door, const DropKindRow& row) {
  CallerSession& session = door.session;
  if (row.beforeWrite != nullptr) row.beforeWrite(session, door.goodbyeMode);
  try {
    if (row.writeRecords != nullptr) {
      (door.*row.writeRecords)();
    } else if (row.writeText != nullptr) {
      // Put in place of the board's own file, found as written or in
      // another letter case, whole or not at all.
      replaceFile(session.dropFilePath, row.writeText(session), row.writeTag);
    }
  } catch (const RunError& error) {
    door.ERRTEXT(error);
  }
}

}  // namespace quorel
