/*
 * Finds, reads and checks what a board needs to take part in a league: its paths, its
 * configuration and its key pair. loadLeagueSetUp ties these together and either returns a
 * complete set-up, returns nothing when there is no configuration file, or throws LeagueSetUpError
 * with text meant for the sysop. The remaining functions make a new key, build the names under
 * which packets are spooled, and write the league's log.
 */
#include "game/league/league_setup.h"

#include <chrono>
#include <cstdio>

#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/os/private_file.h"

namespace vexlot {

namespace {

constexpr int16_t kLeagueSetUpLocation = 2610;
// A key's line is some 70 bytes; more is not a key file.
constexpr size_t kMostKeyFileBytes = 4096;
// league.cfg holds one line per board of the league.
constexpr size_t kMostConfigBytes = 1024 * 1024;

// Gives "2027W01" without the inner hyphen, since hyphens separate the parts of a packet's file
// name.
std::string weekStem(WeekId week) {
  char out[16];
  std::snprintf(out, sizeof out, "%04dW%02d", week.year, week.week);
  return out;
}

std::string withoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::string LeaguePaths::pendingSnapshot(WeekId week) const {
  return pending() + "/" + weekIdText(week) + ".snapshot";
}

std::string LeaguePaths::table(WeekId week) const {
  return tables() + "/" + weekIdText(week) + ".table";
}

// An empty folder means the current one. The path is made absolute, so paths built from it survive
// a change of working directory.
LeaguePaths leaguePaths(std::string_view gameFolder) {
  return LeaguePaths{quorel::absolutePath(gameFolder.empty() ? "." : gameFolder)};
}

// Three outcomes: nothing when there is no file, a result without a config but with problems when
// it cannot be read or is too large, and otherwise what the parser says.
std::optional<LeagueConfigResult> readLeagueConfigFile(const LeaguePaths& paths) {
  quorel::FileToRead file(paths.config());
  if (!file.entryFound()) return std::nullopt;
  std::string text;
  try {
    text = file.readAll(kLeagueSetUpLocation);
  } catch (const quorel::RunError& error) {
    return LeagueConfigResult{std::nullopt, {std::string("does not read: ") + error.what()}};
  }
  if (text.size() > kMostConfigBytes)
    return LeagueConfigResult{std::nullopt, {"is over 1 MB: that is no league.cfg"}};
  return parseLeagueConfig(text);
}

KeyPair readLeagueKey(const LeaguePaths& paths) {
  std::string keyText;
  try {
    keyText = quorel::readPrivateFile(paths.key(), kMostKeyFileBytes);
  } catch (const quorel::RunError& error) {
    // Asked only after the read has failed, to tell a missing key, which the sysop can make, from
    // one that is there but cannot be read.
    const bool missing = !quorel::findFile(paths.key());
    if (missing)
      throw LeagueSetUpError(paths.key() +
                             " is missing: make the board's key with \"vexlot league key\"");
    // The reader's own words name the file already.
    const std::string& detail = error.detail();
    throw LeagueSetUpError(
        detail.find(paths.key()) == std::string::npos ? paths.key() + ": " + detail : detail);
  }
  // The parser gets the bare line: makeLeagueKey ends the file with LF, and an editor may have
  // left CR LF.
  const std::optional<KeyPair> keys = parseSecretKey(withoutLineEnd(keyText));
  if (!keys) throw LeagueSetUpError(paths.key() + " holds no league key");
  return *keys;
}

std::optional<LeagueSetUp> loadLeagueSetUp(std::string_view gameFolder) {
  LeaguePaths paths = leaguePaths(gameFolder);
  std::optional<LeagueConfigResult> read = readLeagueConfigFile(paths);
  if (!read) return std::nullopt;
  if (!read->config) {
    std::string message;
    // One line per problem, each led by the file's path, so the sysop sees them all at once.
    for (const std::string& problem : read->problems)
      message += (message.empty() ? "" : "\n") + paths.config() + " " + problem;
    throw LeagueSetUpError(message);
  }

  // Has to run before the next line moves paths away; from there on only setUp.paths is valid.
  const KeyPair keys = readLeagueKey(paths);
  LeagueSetUp setUp{std::move(paths), std::move(*read->config), keys};
  // The hub is also a member of its own league, so its member line must carry the public key that
  // belongs to the key file here. A mismatch or a missing line stops the load.
  if (setUp.config.role == LeagueRole::kHub) {
    bool listed = false;
    for (const LeagueMember& member : setUp.config.members) {
      if (member.number != setUp.config.board) continue;
      listed = true;
      if (member.key != setUp.keys.publicKey)
        throw LeagueSetUpError(setUp.paths.config() + " lists board " +
                               std::to_string(member.number) + " with another key than " +
                               setUp.paths.key() + "'s: its member line needs " +
                               publicKeyText(setUp.keys.publicKey));
    }
    if (!listed)
      throw LeagueSetUpError(setUp.paths.config() + " has no member line for the hub's own board " +
                             std::to_string(setUp.config.board));
  }
  return setUp;
}

// Refuses to replace a key, and returns the public half only once the secret one is on disk.
PublicKey makeLeagueKey(const LeaguePaths& paths) {
  if (quorel::findFile(paths.key()))
    throw LeagueSetUpError(paths.key() +
                           " is there already: a board keeps its key (remove it first to make "
                           "a new one, and send the league's hub the new public key)");
  const KeyPair keys = makeKeyPair();
  try {
    quorel::createPrivateFile(paths.key(), secretKeyText(keys.secretKey) + "\n");
  } catch (const quorel::RunError& error) {
    throw LeagueSetUpError(error.detail());
  }
  return keys.publicKey;
}

// The closing hyphen ends the week, and the one after the number keeps board 1's prefix from
// matching board 12's files.
std::string snapshotFilePrefix(int32_t board, WeekId week) {
  return "s" + std::to_string(board) + "-" + weekStem(week) + "-";
}

std::string tableFilePrefix(WeekId week) {
  return "t-" + weekStem(week) + "-";
}

// Board 2, week 2027-W01 and sequence 1798848000123 give "s2-2027W01-1798848000123.vxl".
std::string snapshotFileName(int32_t board, WeekId week, int64_t sequence) {
  return snapshotFilePrefix(board, week) + std::to_string(sequence) + ".vxl";
}

std::string tableFileName(WeekId week, int64_t version) {
  return tableFilePrefix(week) + std::to_string(version) + ".vxl";
}

std::string utcText(int64_t unixMs) {
  using namespace std::chrono;
  // Rounds down to the whole second, also before 1970: 1798848000123 loses its 123 ms and reads
  // "2027-01-02 00:00:00".
  const sys_seconds at{floor<seconds>(milliseconds{unixMs})};
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss clock{at - day};
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u %02ld:%02ld:%02ld", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                static_cast<long>(clock.seconds().count()));
  return out;
}

void appendLeagueLog(const LeaguePaths& paths, int64_t nowMs, std::string_view line) {
  try {
    quorel::appendToFile(paths.log(), utcText(nowMs) + " " + std::string(line) + "\n",
                         kLeagueSetUpLocation);
  } catch (const quorel::RunError&) {
    // The log is for the sysop's questions; the work it tells of is done.
  }
}

}  // namespace vexlot
