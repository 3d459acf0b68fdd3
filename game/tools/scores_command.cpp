#include "game/tools/scores_command.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/os/standard_error.h"
#include "game/contest/player_file.h"
#include "game/contest/player_file_text.h"
#include "game/contest/scores.h"

namespace vexlot {

namespace {

// Where a failure happened, for the error's text.
constexpr int16_t kScoresLockLocation = 2501;

constexpr const char* kUsage = "usage: vexlot scores [--html] [--folder DIR]";

struct ScoresOptions {
  bool html = false;
  std::string folder = ".";
};

int usageError(const std::string& why) {
  quorel::writeStandardError("vexlot scores: " + why);
  quorel::writeStandardError(kUsage);
  return 2;
}

// The week as the door last saved it.  The lock is the one every save
// takes, so the file is read between two saves, never during one; a
// missing file is a week nobody has played yet, and leaves no lock file.
PlayerTable readWeek(const std::string& folder) {
  if (!quorel::findFile(folder))
    throw quorel::RunError(quorel::kPathNotFound, kScoresLockLocation, "no folder " + folder);
  const std::string dat = folder + "/" + kPlayerFileName;
  if (!quorel::findFile(dat)) return {};
  quorel::FileLock lock(folder + "/" + kPlayerLockName, kScoresLockLocation);
  quorel::FileToRead file(dat);
  // A save only ever renames over the file; a sysop may have removed it.
  if (!file.entryFound()) return {};
  return parsePlayerFile(file.readAll(kPlayerFileReadLocation));
}

}  // namespace

int runScoresCommand(const std::vector<std::string>& args) {
  ScoresOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--html") {
      options.html = true;
    } else if (arg == "--folder") {
      if (i + 1 >= args.size()) return usageError("--folder needs a folder");
      options.folder = args[++i];
      if (options.folder.empty()) return usageError("--folder needs a folder");
    } else {
      return usageError("unknown option " + arg);
    }
  }

  std::string out;
  try {
    const PlayerTable week = readWeek(options.folder);
    out = options.html ? scoresHtml(week) : scoresText(week);
  } catch (const quorel::RunError& error) {
    quorel::writeStandardError("vexlot scores: " + options.folder + "/" + kPlayerFileName +
                               " does not read: " + error.what());
    return 1;
  }
  // A page cut short by a full disk must not pass for a whole one.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    quorel::writeStandardError("vexlot scores: the standings could not be written out");
    return 1;
  }
  return 0;
}

}  // namespace vexlot
