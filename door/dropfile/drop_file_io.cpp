#include "door/dropfile/drop_file_io.h"

#include <algorithm>

#include "door/door.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/text/text_values.h"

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
    // One open for the look and the read.  Only a file that is not there
    // waits for the sysop; one that is there and will not read (no
    // permission, a folder, a FIFO) is reported at once as what it is.
    FileToRead file(path);
    if (!file.entryFound()) {
      door.CHKDROP(path, row.readTag);
      file = FileToRead(path);  // it came while the sysop read the screen
    }
    const std::vector<std::string> lines = splitLines(file.readAll(row.readTag));
    if (door.traced())
      for (const std::string& line : lines) door.trace(TraceKind::kDropLine, line);
    const DropFileLines read{.lines = lines, .path = path, .now = door.clock().now()};
    if (row.problemOf != nullptr)
      if (std::optional<RunError> problem = row.problemOf(read)) throw *problem;
    // A file with nothing on any line is no caller at all; read, it would
    // make one up, and the write-back would put it over the board's file.
    if (std::all_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return trimBlanks(line).empty(); }))
      throw RunError(kInputPastEnd, row.readTag,
                     path + " is empty: " + std::to_string(lines.size()) + " blank lines");
    row.readLines(read, session);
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
