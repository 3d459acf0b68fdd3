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
#include "game/league/league_scores.h"
#include "game/league/league_setup.h"
#include "game/league/board_tables.h"

namespace vexlot {

namespace {

// Where a failure happened, for the error's text.
constexpr int16_t kScoresLockLocation = 2501;

constexpr const char* kUsage = "usage: vexlot scores [--league] [--html] [--folder DIR]";

struct ScoresOptions {
  bool html = false;
  bool league = false;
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

bool writeOut(const std::string& out) {
  // A page cut short by a full disk must not pass for a whole one.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    quorel::writeStandardError("vexlot scores: the standings could not be written out");
    return false;
  }
  return true;
}

// The league's standings from the newest table the board keeps.  The
// tables are only ever replaced by rename: no lock is needed to read one.
int leagueScores(const ScoresOptions& options) {
  const std::string what = "vexlot scores --league: ";
  std::optional<LeagueSetUp> setUp;
  try {
    setUp = loadLeagueSetUp(options.folder);
  } catch (const LeagueSetUpError& error) {
    quorel::writeStandardError(what + error.what());
    return 1;
  }
  if (!setUp) {
    quorel::writeStandardError(what + leaguePaths(options.folder).config() +
                               " is missing: this game folder is in no league");
    return 1;
  }
  std::vector<std::string> problems;
  std::optional<LeagueTable> table;
  try {
    table = newestKeptTable(*setUp, &problems);
  } catch (const quorel::RunError& error) {
    quorel::writeStandardError(what + setUp->paths.tables() + " does not read: " + error.what());
    return 1;
  }
  for (const std::string& problem : problems)
    quorel::writeStandardError(what + setUp->paths.tables() + "/" + problem);
  if (!table) {
    quorel::writeStandardError(what + "no table of the " + setUp->config.league +
                               " league has come from the hub yet (" + setUp->paths.tables() +
                               " holds none that reads)");
    return 1;
  }
  const int32_t board = setUp->config.board;
  return writeOut(options.html ? leagueScoresHtml(*table, board) : leagueScoresText(*table, board))
             ? 0
             : 1;
}

}  // namespace

int runScoresCommand(const std::vector<std::string>& args) {
  ScoresOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--html") {
      options.html = true;
    } else if (arg == "--league") {
      options.league = true;
    } else if (arg == "--folder") {
      if (i + 1 >= args.size()) return usageError("--folder needs a folder");
      options.folder = args[++i];
      if (options.folder.empty()) return usageError("--folder needs a folder");
    } else {
      return usageError("unknown option " + arg);
    }
  }

  if (options.league) return leagueScores(options);

  std::string out;
  try {
    const PlayerTable week = readWeek(options.folder);
    out = options.html ? scoresHtml(week) : scoresText(week);
  } catch (const quorel::RunError& error) {
    quorel::writeStandardError("vexlot scores: " + options.folder + "/" + kPlayerFileName +
                               " does not read: " + error.what());
    return 1;
  }
  return writeOut(out) ? 0 : 1;
}

}  // namespace vexlot
