// A league of three boards on the loopback address, set up as their sysops
// set one up: a hub (1:1/1, board 1, whose own board plays) and two boards
// (1:1/2, 1:1/3), each a game folder with its own binkd, ports, inbounds
// and keys made by `vexlot league key`, league.cfg written from the public
// keys printed.  The test drives the real programs: visits of the door on a
// board's pseudo-terminal, `vexlot league send|toss|status`, binkd's
// one-shot polls of the hub and its server, whose exec line tosses what a
// session brought.  Every program runs at a league time the test sets
// (VEXLOT_NOW), a board's own clock ahead of it where the test says.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/league/league_packet.h"
#include "game/league/league_week.h"
#include "support/binkd.h"
#include "support/door_process.h"
#include "support/temp_dir.h"

namespace vexlot::testing {

inline constexpr const char* kLeagueName = "demo";

struct LeagueBoard {
  std::string label;  // "hub", "board 2": for a failure message
  int32_t number = 0;
  std::string address;  // "1:1/2"
  std::filesystem::path root;
  BoardFolders folders;
  std::unique_ptr<BinkdNode> binkd;
  PublicKey publicKey;
  // How far this board's clock runs ahead of the league's time, seconds.
  int64_t clockAheadSeconds = 0;

  const std::filesystem::path& game() const { return folders.game; }
  std::filesystem::path league() const { return folders.game / "league"; }
};

class LeagueWorld {
 public:
  struct Options {
    // binkd's exec line on every node; without it only a toss by hand
    // takes what a session brought.
    bool execTosses = true;
    // More lines of the hub's binkd.cfg (a rate limit, say).
    std::string hubBinkdMore;
    int64_t board3ClockAheadSeconds = 0;
  };
  explicit LeagueWorld(const Options& options);
  ~LeagueWorld();
  LeagueWorld(const LeagueWorld&) = delete;
  LeagueWorld& operator=(const LeagueWorld&) = delete;

  // False, with the reason, when the set-up failed (a key, binkd).
  bool ready(std::string* why) const;

  LeagueBoard& hub() { return boards_[0]; }
  LeagueBoard& board(int32_t number) { return boards_.at(static_cast<size_t>(number - 1)); }
  std::vector<LeagueBoard*> boards();

  // VEXLOT_NOW for a program of `board` at the league's time `unixSeconds`.
  std::string clockAt(const LeagueBoard& board, int64_t unixSeconds) const;

  // A caller's visit of the door on the board's pseudo-terminal at `now`:
  // the intro, `spins` spins of $100, quitting through every page of the
  // scoreboard back to the board; the door must end well.  Then records the
  // board's player.dat as the players of its week.
  void visit(LeagueBoard& board, const std::string& caller, int spins, int64_t now);

  // `vexlot league <words> --folder <game>` at `now`, run from the board's
  // folder as cron runs it.
  CommandRun league(LeagueBoard& board, const std::vector<std::string>& words, int64_t now);
  // The same toss, killed after `delay` (it may have ended by then).
  void tossKilledAfter(LeagueBoard& board, int64_t now, std::chrono::microseconds delay);

  // The hub's binkd serving at `now` (started again when it served already).
  void serveHub(int64_t now);
  void stopHub();
  // The hub's binkd.cfg with `more` in place of Options::hubBinkdMore, from
  // its next start.
  void setHubBinkdMore(const std::string& more);
  // A board's one-shot poll of the hub at `now`: returns once the board's
  // binkd has ended and the hub's session, with what it execs, is over.
  void poll(LeagueBoard& board, int64_t now);
  // Sessions the hub's binkd has ended, from its log.
  int hubSessionsEnded() const;
  bool waitForHubSessions(int count, std::chrono::milliseconds patience);

  // Called after each poll with the board polled, so that a test can act as
  // a network that delivers twice.
  std::function<void(LeagueBoard&, int64_t now)> afterPoll;
  // Called before each toss by hand, for a test that kills tosses.
  std::function<void(LeagueBoard&, int64_t now)> beforeToss;

  // The players of each board's player.dat by week, as the last visit of
  // that week left the file, as the hub's table must stand them.
  std::vector<Standing> playersOf(int32_t board, WeekId week) const;

  // The table a board keeps for `week` (league/tables/), read and checked
  // against the hub's key; nothing with the reason when there is none.
  std::optional<LeagueTable> keptTable(const LeagueBoard& board, WeekId week,
                                       std::string* why) const;
  // The last sequence number a board's snapshots carried (league/sequence).
  std::optional<int64_t> sequenceOf(const LeagueBoard& board) const;

  // Every log of the league and of binkd, and every command's errors, for a
  // failure message.
  std::string logs() const;

  // The copies of packets a test put into a board's inbound itself.
  std::map<int32_t, int> copiesPut;
  // The packets taken before a test wiped a board's league folder.
  std::map<int32_t, int> packetsWiped;

  TempDir dir;

 private:
  void writeLeagueConfig(const LeagueBoard& board);
  std::string execLine(const LeagueBoard& board) const;

  Options options_;
  std::vector<LeagueBoard> boards_;
  std::string problem_;
  std::map<WeekId, std::map<int32_t, std::vector<Standing>>> weeks_;
  std::string commandErrors_;
};

// Waits until `done` holds, looking again whenever something changes in one
// of `folders` (inotify) and at the end; false when it does not hold by
// then.
bool waitForChange(const std::vector<std::filesystem::path>& folders,
                   const std::function<bool()>& done, std::chrono::milliseconds patience);

// The files of a folder (none when it is missing), by name.
std::vector<std::string> filesIn(const std::filesystem::path& folder);

// Standings in one order, for comparing.
std::vector<Standing> sortedStandings(std::vector<Standing> standings);

}  // namespace vexlot::testing
