// The league's merge.  The hub keeps, per week and board, the snapshot with
// the highest sequence number, whole: a per-key maximum, so a packet seen
// twice, a replayed old one or any order of arrival leaves the same state.
// A board keeps the highest version of each week's table.  Pure: the
// clock comes in as Unix milliseconds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "game/league/league_packet.h"
#include "game/league/league_week.h"

namespace vexlot {

struct HubWeek {
  std::map<int32_t, Snapshot> snapshots;  // by board
  bool closed = false;                    // once closed, never open again
  std::optional<LeagueTable> lastTable;   // as last issued, for its version
};

struct HubState {
  std::string league;
  std::map<WeekId, HubWeek> weeks;
};

enum class MergeResult {
  kMerged,  // the week's snapshot of its board now
  kStale,   // the board's snapshot held has as high a sequence number
  kLate,    // the week is closed: kept aside, never merged
  kHeld,    // the week has not begun by the hub's clock
};

struct MergeOutcome {
  MergeResult result = MergeResult::kMerged;
  // For a held packet: the sender's clock less the hub's, in ms.
  int64_t skewMs = 0;
};

MergeOutcome mergeSnapshot(HubState& state, const Snapshot& snapshot, int64_t nowMs,
                           int64_t graceMs);

// The week's table as the hub sends it: every player of every board's
// snapshot, by bankroll (highest first; then board, name and games, so that
// the order is one), each board's sequence merged, the roster as given, and
// `final` once the week is closed (which it then stays).  The version is
// the last one issued while the content stays the same, else
// max(last + 1, now): higher than any before, even a hub's that lost its
// records.
LeagueTable issueTable(HubState& state, WeekId week, int64_t nowMs, int64_t graceMs,
                       const std::vector<RosterEntry>& roster);

// A board's next sequence number: above the last one, and above every one
// a board's state made anew could have sent before, since the clock runs on.
int64_t nextSequence(int64_t last, int64_t nowMs);

// What a board keeps of the hub's tables: the highest version of each week.
struct BoardTables {
  std::map<WeekId, LeagueTable> weeks;
};

// True when the table is kept (a higher version than the one held).
bool keepTable(BoardTables& tables, const LeagueTable& table);

}  // namespace vexlot
