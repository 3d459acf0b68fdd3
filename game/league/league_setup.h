// The league as a game folder holds it: league.cfg, the board's key
// league.key, and the folder league/ with the league's own files:
//
//   league/sequence        the last sequence number a snapshot carried
//   league/pending/        the board's latest signed snapshot of each week,
//                          "2027-W01.snapshot", replaced by rename
//   league/sent            what `send` last queued, one line per week
//   league/spool/          files handed to binkd (it deletes them once sent)
//   league/done/ bad/ late/ held/
//                          the packets taken from the inbound, by outcome
//   league/hub/            the hub's merge: "<week>/<board>.snapshot", the
//                          week's last table and its "closed" mark
//   league/tables/         the hub's tables a board keeps, "<week>.table"
//   league/league.log      one line for each packet refused, late or held
//   league/league.lck      one toss or send at a time
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/league/league_config.h"
#include "game/league/league_keys.h"
#include "game/league/league_week.h"

namespace vexlot {

inline constexpr const char* kLeagueConfigName = "league.cfg";
inline constexpr const char* kLeagueKeyName = "league.key";

struct LeaguePaths {
  std::string game;  // the game folder, absolute

  std::string config() const { return game + "/" + kLeagueConfigName; }
  std::string key() const { return game + "/" + kLeagueKeyName; }
  std::string root() const { return game + "/league"; }
  std::string sequence() const { return root() + "/sequence"; }
  std::string pending() const { return root() + "/pending"; }
  std::string sent() const { return root() + "/sent"; }
  std::string spool() const { return root() + "/spool"; }
  std::string done() const { return root() + "/done"; }
  std::string bad() const { return root() + "/bad"; }
  std::string late() const { return root() + "/late"; }
  std::string held() const { return root() + "/held"; }
  std::string hub() const { return root() + "/hub"; }
  std::string tables() const { return root() + "/tables"; }
  std::string log() const { return root() + "/league.log"; }
  std::string lock() const { return root() + "/league.lck"; }

  // "league/pending/2027-W01.snapshot", "league/tables/2027-W01.table".
  std::string pendingSnapshot(WeekId week) const;
  std::string table(WeekId week) const;
};

LeaguePaths leaguePaths(std::string_view gameFolder);

struct LeagueSetUp {
  LeaguePaths paths;
  LeagueConfig config;
  KeyPair keys;
};

// What is wrong with a game folder's league, for the sysop, each problem on
// a line of its own ("league.cfg line 4: ...").
class LeagueSetUpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// league.cfg alone: nothing when the game folder has none (no league).
std::optional<LeagueConfigResult> readLeagueConfigFile(const LeaguePaths& paths);

// The board's key pair from league.key; throws LeagueSetUpError when it is
// missing ("run vexlot league key"), open to others or no key.
KeyPair readLeagueKey(const LeaguePaths& paths);

// The whole set-up: nothing without league.cfg.  Throws LeagueSetUpError
// for any problem of league.cfg, for a key that is missing ("run vexlot
// league key"), open to others or no key, and for a hub whose own member
// line names another key than its own.
std::optional<LeagueSetUp> loadLeagueSetUp(std::string_view gameFolder);

// Makes the board's key pair in league.key (0600) and returns the public
// half; throws LeagueSetUpError when a key is there already.
PublicKey makeLeagueKey(const LeaguePaths& paths);

// The names packets travel under: "s2-2027W01-1798848000123.vxl" (a board's
// snapshot: board, week, sequence) and "t-2027W01-1798848000456.vxl" (a
// table: week, version).  binkd takes the characters, and makes a second
// copy "name.vxl.1": the inbound is read for both patterns.
std::string snapshotFileName(int32_t board, WeekId week, int64_t sequence);
std::string tableFileName(WeekId week, int64_t version);
// What every such name of the board's week, or of the week's tables,
// starts with: "s2-2027W01-", "t-2027W01-".
std::string snapshotFilePrefix(int32_t board, WeekId week);
std::string tableFilePrefix(WeekId week);
inline constexpr std::string_view kPacketPattern = "*.vxl";
inline constexpr std::string_view kPacketCopyPattern = "*.vxl.*";

// "2027-01-04 10:00:00" for Unix ms, UTC: the league log's and status's time.
std::string utcText(int64_t unixMs);

// Appends "<utcText> <line>\n" to the league's log.  A log that cannot be
// written loses the line, never the work it tells of.
void appendLeagueLog(const LeaguePaths& paths, int64_t nowMs, std::string_view line);

}  // namespace vexlot
