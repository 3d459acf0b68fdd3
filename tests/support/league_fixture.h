// A small league in a temporary folder: a hub (board 1) and its boards,
// each a game folder with league.cfg, its key (made from a seed, always
// the same) and its own inbound and outbound, as the league commands load
// them; and the packets boards send, signed as they sign them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/league_outcome.h"
#include "game/league/league_packet.h"
#include "game/league/league_setup.h"
#include "game/league/league_toss.h"
#include "support/temp_dir.h"

namespace vexlot::testing {

namespace fs = std::filesystem;

inline constexpr WeekId kLeagueWeek{2027, 1};
// Monday 4 January 2027 00:00 UTC, the week's start, and midweek.
inline constexpr int64_t kLeagueWeekStart = 1799020800000;
inline constexpr int64_t kLeagueMidweek = kLeagueWeekStart + 60 * kMsPerHour;
// After the next week's start and the default grace of 72 h.
inline constexpr int64_t kLeagueAfterGrace = kLeagueWeekStart + (7 * 24 + 73) * kMsPerHour;

// Board n's key pair: the seed filled with n.
KeyPair leagueKeysOf(int32_t board);

class LeagueFixture {
 public:
  // A hub and boards 2 to `boards`; `hubLines` are added to the hub's
  // league.cfg ("flavour crash\n").
  explicit LeagueFixture(int32_t boards = 3, std::string_view hubLines = "");

  const fs::path& root() const { return dir_.path(); }
  fs::path game(int32_t board) const { return root() / ("board" + std::to_string(board)); }
  fs::path inbound(int32_t board) const { return root() / ("inbound" + std::to_string(board)); }
  fs::path outbound(int32_t board) const { return root() / ("outbound" + std::to_string(board)); }
  fs::path league(int32_t board) const { return game(board) / "league"; }

  // loadLeagueSetUp of the board's game folder.
  LeagueSetUp setUp(int32_t board) const;

  // Board `board`'s snapshot, signed by its key (or `signer`'s).
  std::string snapshot(int32_t board, int64_t sequence, std::vector<LeaguePlayer> players,
                       WeekId week = kLeagueWeek, std::optional<int64_t> clockMs = std::nullopt,
                       std::string league = "demo", const KeyPair* signer = nullptr) const;
  // Writes `bytes` into `to`'s inbound as `name`; returns its path.
  fs::path deliver(int32_t to, const std::string& name, std::string_view bytes) const;
  // The snapshot delivered to the hub under the name it travels by.
  fs::path send(int32_t board, int64_t sequence, std::vector<LeaguePlayer> players,
                WeekId week = kLeagueWeek) const;

  LeagueOutcome toss(int32_t board, int64_t nowMs, const std::vector<std::string>& files = {},
                     const TossStep& step = {}) const;

  // The table `board` keeps for the week (league/tables/), checked with the
  // hub's key; nothing when there is none.
  std::optional<LeagueTable> keptTable(int32_t board, WeekId week = kLeagueWeek) const;

  // Every file under the hub's league/ and outbound, and each board's
  // league/, by its path below the root, with what it holds (the root
  // written as "ROOT"): what two runs must end with alike.  Leaves out the
  // log, the lock and binkd's busy flags.
  std::map<std::string, std::string> state() const;

  std::vector<std::string> namesIn(const fs::path& folder) const;

 private:
  TempDir dir_;
  int32_t boards_;
};

}  // namespace vexlot::testing
