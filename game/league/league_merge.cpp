/*
 * Applies arriving snapshots to the hub's state, issues a week's table from them, and decides
 * which table a board keeps. Merging and issuing both pass through the same closing check, so
 * whichever happens first after the grace has run out closes the week for the other too. The state
 * is changed in place, and an issued table is remembered there because its version depends on the
 * one before.
 */
#include "game/league/league_merge.h"

#include <algorithm>
#include <tuple>

namespace vexlot {

namespace {

// A week closes once; a clock set back does not open it again.
bool closeIfDue(HubWeek& week, WeekId id, int64_t nowMs, int64_t graceMs) {
  if (!week.closed && weekClosed(id, nowMs, graceMs)) week.closed = true;
  return week.closed;
}

// League and week are the same on both sides by the way issueTable() calls this, and the version
// is left out because it is what the answer decides.
bool sameContent(const LeagueTable& a, const LeagueTable& b) {
  return a.state == b.state && a.roster == b.roster && a.standings == b.standings &&
         a.receipts == b.receipts;
}

}  // namespace

MergeOutcome mergeSnapshot(HubState& state, const Snapshot& snapshot, int64_t nowMs,
                           int64_t graceMs) {
  // Must come before state.weeks[...], which would create an entry for a week that has not begun.
  if (!weekBegun(snapshot.week, nowMs))
    return {MergeResult::kHeld, snapshot.clockMs - nowMs};
  HubWeek& week = state.weeks[snapshot.week];
  if (closeIfDue(week, snapshot.week, nowMs, graceMs)) return {MergeResult::kLate};
  const auto held = week.snapshots.find(snapshot.board);
  if (held != week.snapshots.end() && held->second.sequence >= snapshot.sequence)
    return {MergeResult::kStale};
  week.snapshots[snapshot.board] = snapshot;
  return {MergeResult::kMerged};
}

LeagueTable issueTable(HubState& state, WeekId id, int64_t nowMs, int64_t graceMs,
                       const std::vector<RosterEntry>& roster) {
  HubWeek& week = state.weeks[id];
  LeagueTable table;
  table.league = state.league;
  table.week = id;
  table.state = closeIfDue(week, id, nowMs, graceMs) ? TableState::kFinal : TableState::kOpen;
  table.roster = roster;
  size_t players = 0;
  for (const auto& [board, snapshot] : week.snapshots) players += snapshot.players.size();
  table.standings.reserve(players);
  for (const auto& [board, snapshot] : week.snapshots) {
    table.receipts.push_back({board, snapshot.sequence});
    for (const LeaguePlayer& p : snapshot.players)
      table.standings.push_back({p.name, board, p.bankroll, p.games});
  }
  // Bankroll is compared with its sides swapped, which sorts it downwards while the rest go
  // upwards: 500 on board 3 comes before 200 on board 1, and of two at 500 the lower board comes
  // first.
  std::sort(table.standings.begin(), table.standings.end(), [](const Standing& a, const Standing& b) {
    return std::tie(b.bankroll, a.board, a.name, a.games) < std::tie(a.bankroll, b.board, b.name, b.games);
  });
  if (week.lastTable && sameContent(*week.lastTable, table)) {
    table.version = week.lastTable->version;
  } else {
    table.version = week.lastTable ? nextSequence(week.lastTable->version, nowMs)
                                   : std::max<int64_t>(nowMs, 1);
    week.lastTable = table;
  }
  return table;
}

int64_t nextSequence(int64_t last, int64_t nowMs) {
  // With 1000 as the last number, a clock at 5000 gives 5000, and a clock set back to 900 still
  // gives 1001.
  return std::max(last + 1, nowMs);
}

bool keepTable(BoardTables& tables, const LeagueTable& table) {
  const auto held = tables.weeks.find(table.week);
  // An equal version is turned away too, so the same table arriving twice counts as kept just
  // once.
  if (held != tables.weeks.end() && held->second.version >= table.version) return false;
  tables.weeks[table.week] = table;
  return true;
}

}  // namespace vexlot
