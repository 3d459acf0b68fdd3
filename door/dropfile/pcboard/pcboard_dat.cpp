#include "door/dropfile/pcboard/pcboard_dat.h"

#include "door/dropfile/drop_lines.h"
#include "door/dropfile/pcboard/pcboard_sys.h"
#include "door/os/files.h"

namespace quorel {

std::string pcboardDatPath(std::string_view fromEnvironment, DropKind kind,
                           std::string_view dropFilePath) {
  if (!fromEnvironment.empty()) return std::string(fromEnvironment);
  if (kind == DropKind::kUsersSys) return besideUsersSys(dropFilePath, "PCBOARD.DAT");
  const std::string_view stem =
      dropFilePath.substr(0, dropFilePath.size() > 3 ? dropFilePath.size() - 3 : 0);
  return std::string(stem) + "DAT";
}

void readPcboardDatLines(const std::vector<std::string>& lines, CallerSession& session) {
  // Kept whole: a path may end in a blank.
  const std::vector<std::string> kept = keepLines(lines, kPcboardDatLines, /*asRead=*/true);
  session.kept.usersFilePath = lineAt(kept, 29);
  session.kept.callerLogPath = lineAt(kept, 30);
}

void readPcboardDat(CallerSession& session) {
  const std::string path = pcboardDatPath(session.kept.pcboardDatFromEnvironment, session.dropKind,
                                          session.dropFilePath);
  readPcboardDatLines(splitLines(readWholeFile(path, kPcboardDatReadTag)), session);
}

}  // namespace quorel
