/*
 * Parses the words after "vexlot league" and runs one of four commands, turning each outcome into
 * text and an exit code. "key" branches off early and works on the key file alone; send, toss and
 * status first load the folder's league set-up, then take the time once and hand both to their own
 * function. Results go to standard output and messages to standard error, so the output can be
 * redirected by itself.
 */
#include "game/tools/league_command.h"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "door/os/clock.h"
#include "door/os/environment_lookup.h"
#include "door/os/files.h"
#include "door/os/standard_error.h"
#include "game/league/league_send.h"
#include "game/league/league_setup.h"
#include "game/league/league_status.h"
#include "game/league/league_toss.h"

namespace vexlot {

namespace {

constexpr const char* kUsage =
    "usage: vexlot league key [--folder DIR]\n"
    "       vexlot league send [--folder DIR]\n"
    "       vexlot league toss [--folder DIR] [FILE...]\n"
    "       vexlot league status [--json] [--folder DIR]";

int usageError(const std::string& why) {
  quorel::writeStandardError("vexlot league: " + why);
  quorel::writeStandardError(kUsage);
  return 2;
}

// fwrite may only fill the buffer, so a full disk can show up first at the flush; both must
// succeed.
bool writeOut(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

struct LeagueWords {
  std::string verb;
  std::string folder = ".";
  bool json = false;
  std::vector<std::string> files;
};

// The time every league command sees: VEXLOT_NOW's when a test sets it.
int64_t unixMsNow() {
  quorel::RealClock clock = quorel::RealClock::fromEnvironment(
      quorel::processEnvironment(),
      [](std::string_view problem) { quorel::writeStandardError("vexlot: " + std::string(problem)); });
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock.unixNow().time_since_epoch())
      .count();
}

// A key made once is kept: run again, the command prints the public half
// of the key there, for a sysop who has lost the line the hub needs.
int runKey(const LeaguePaths& paths) {
  PublicKey key;
  bool made = true;
  try {
    // A key file that is there but fails to read with a set-up error ends in the catch below with
    // exit code 1; no new key is made in its place.
    if (quorel::findFile(paths.key())) {
      key = readLeagueKey(paths).publicKey;
      made = false;
    } else {
      key = makeLeagueKey(paths);
    }
  } catch (const LeagueSetUpError& error) {
    quorel::writeStandardError(std::string("vexlot league key: ") + error.what());
    return 1;
  }
  if (!writeOut(publicKeyText(key) + "\n")) {
    quorel::writeStandardError("vexlot league key: the public key could not be written out; it is "
                               "in " + paths.key());
    return 1;
  }
  if (!made)
    quorel::writeStandardError("vexlot league key: " + paths.key() +
                               " is there already and is kept: its public key is the line above "
                               "(remove the file to make a new key, and send the hub the new one)");
  return 0;
}

}  // namespace

int runLeagueCommand(const std::vector<std::string>& args) {
  if (args.empty()) return usageError("which league command? key, send, toss or status");
  LeagueWords words;
  words.verb = args.front();
  if (words.verb != "key" && words.verb != "send" && words.verb != "toss" && words.verb != "status")
    return usageError("unknown league command " + words.verb);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--folder") {
      // Whatever follows is taken as the folder, even "--json"; only an empty word or none is
      // refused.
      if (i + 1 >= args.size() || args[i + 1].empty()) return usageError("--folder needs a folder");
      words.folder = args[++i];
    } else if (arg == "--json" && words.verb == "status") {
      words.json = true;
    } else if (words.verb == "toss" && !arg.starts_with("-")) {
      // Only toss takes files, kept in the order given. A word starting with "-" is refused, so
      // such a file has to be given as "./-name".
      words.files.push_back(arg);
    } else {
      return usageError("unknown option " + arg + " for league " + words.verb);
    }
  }

  // Comes before the set-up is loaded, so a key can be made in a folder that has no league
  // configuration yet.
  if (words.verb == "key") return runKey(leaguePaths(words.folder));

  std::optional<LeagueSetUp> setUp;
  try {
    setUp = loadLeagueSetUp(words.folder);
  } catch (const LeagueSetUpError& error) {
    quorel::writeStandardError(std::string("vexlot league ") + words.verb + ": " + error.what());
    return 1;
  }
  // Two different failures: a set-up with an error in it throws, a folder without one comes back
  // empty.
  if (!setUp) {
    quorel::writeStandardError("vexlot league " + words.verb + ": " +
                               leaguePaths(words.folder).config() +
                               " is missing: this game folder is in no league");
    return 1;
  }

  const int64_t nowMs = unixMsNow();
  LeagueOutcome outcome;
  // The verb was checked at the top, so the last branch can only be status.
  if (words.verb == "send") outcome = leagueSend(*setUp, nowMs);
  else if (words.verb == "toss") outcome = leagueToss(*setUp, nowMs, words.files);
  else outcome = leagueStatus(*setUp, nowMs, words.json);

  // Written before the output, so the messages are not lost when standard output fails.
  if (!outcome.err.empty()) std::fwrite(outcome.err.data(), 1, outcome.err.size(), stderr);
  if (!writeOut(outcome.out)) {
    quorel::writeStandardError("vexlot league " + words.verb + ": the output could not be written");
    return 1;
  }
  return outcome.exitCode;
}

}  // namespace vexlot
