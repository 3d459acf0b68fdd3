// The hub's merge: a per-board maximum of sequence numbers, so that
// duplicates, replays and any order give the same table; what is held,
// late or stale; the table's versions; and what a board keeps.
#include "game/league/league_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vexlot {
namespace {

constexpr WeekId kWeek{2027, 1};
constexpr int64_t kHour = kMsPerHour;
// A week closes at its end plus this grace, so the closing moment in these tests is kNext +
// kGrace.
constexpr int64_t kGrace = 72 * kHour;
// Monday 4 January 2027 00:00 UTC, and the Monday after.
constexpr int64_t kStart = 1799020800000;
constexpr int64_t kNext = kStart + 7 * 24 * kHour;
constexpr int64_t kMidweek = kStart + 60 * kHour;

Snapshot snap(int32_t board, int64_t sequence, std::vector<LeaguePlayer> players,
              WeekId week = kWeek) {
  // The sender's clock is set to the sequence number, so the skew expected of a held packet can be
  // worked out from its sequence alone.
  return {.league = "demo",
          .week = week,
          .board = board,
          .sequence = sequence,
          .clockMs = sequence,
          .players = std::move(players)};
}

std::vector<RosterEntry> roster() {
  return {{1, {1, 1, 1, 0}, "Hub"}, {2, {1, 1, 2, 0}, "Two"}, {3, {1, 1, 3, 0}, "Three"}};
}

HubState hub() {
  HubState s;
  s.league = "demo";
  return s;
}

// A week's packets as boards send them: each board's later ones hold its
// whole week again, with more games.
std::vector<Snapshot> weeksPackets() {
  // Board 1's packet at +20 replaces its packet at +10, and board 2's at +16 replaces the one at
  // +15, so board 1's Ada ends at 700000 and not at a sum. Board 3 sends no players and must still
  // get a receipt.
  return {
      snap(1, kStart + 10, {{"Ada", 600000, 1}}),
      snap(1, kStart + 20, {{"Ada", 700000, 2}, {"Bo", 400000, 1}}),
      snap(2, kStart + 15, {{"Cy", 700000, 3}}),
      snap(2, kStart + 16, {{"Cy", 900000, 4}, {"Ada", 700000, 1}}),  // another board's Ada
      snap(3, kStart + 30, {}),
  };
}

TEST(LeagueMerge, EveryPacketThreeTimesInAnyOrderGivesTheOneTable) {
  std::vector<Snapshot> packets;
  // In this first order board 1's packet at +10 comes round again after its +20 was merged, so it
  // has to be dropped as stale and not put the older bankroll back.
  for (int copy = 0; copy < 3; ++copy)
    for (const Snapshot& s : weeksPackets()) packets.push_back(s);

  HubState first = hub();
  for (const Snapshot& s : packets) mergeSnapshot(first, s, kMidweek, kGrace);
  const LeagueTable expected = issueTable(first, kWeek, kMidweek, kGrace, roster());
  // Players are told apart by name and board together, so the two Adas stay two rows. They tie at
  // 700000, and board 1's row with 2 games must come first whatever the merge order.
  const std::vector<Standing> standings = {
      {"Cy", 2, 900000, 4}, {"Ada", 1, 700000, 2}, {"Ada", 2, 700000, 1}, {"Bo", 1, 400000, 1}};
  EXPECT_EQ(expected.standings, standings);
  EXPECT_EQ(expected.receipts,
            (std::vector<Receipt>{{1, kStart + 20}, {2, kStart + 16}, {3, kStart + 30}}));
  EXPECT_EQ(expected.state, TableState::kOpen);
  // This hub has issued no table before, so the version is simply the clock at the time of issue.
  EXPECT_EQ(expected.version, kMidweek);
  EXPECT_EQ(expected.roster, roster());

  std::mt19937 shuffle(2027);
  for (int round = 0; round < 300; ++round) {
    std::shuffle(packets.begin(), packets.end(), shuffle);
    // A hub kept from the round before would already hold the highest sequences, and the new order
    // would prove nothing.
    HubState state = hub();
    for (const Snapshot& s : packets) mergeSnapshot(state, s, kMidweek, kGrace);
    ASSERT_EQ(issueTable(state, kWeek, kMidweek, kGrace, roster()), expected) << "round " << round;
  }
}

TEST(LeagueMerge, EachPacketIsMergedStaleLateOrHeld) {
  struct Step {
    Snapshot snapshot;
    int64_t now;
    MergeResult result;
    int64_t skew = 0;
  };
  // The steps run in order on one hub state, so a later step meets what the earlier ones left
  // behind.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Receipt> receipts;  // of the week's table afterwards
  };
  // The bounds are tested to the millisecond. A week takes packets from kStart itself up to kNext
  // + kGrace - 1, and at kNext + kGrace it is closed. Staleness goes by the sequence alone: 400
  // after 500 is refused although it carries the larger bankroll. The held packet's skew is its
  // clock less the hub's, kStart + 5 - (kStart - 24 h) = 24 h + 5 ms.
  const Case cases[] = {
      {"a replayed old sequence number",
       {{snap(2, 500, {{"Cy", 2, 1}}), kMidweek, MergeResult::kMerged},
        {snap(2, 400, {{"Cy", 9, 1}}), kMidweek, MergeResult::kStale}},
       {{2, 500}}},
      {"the same packet again",
       {{snap(2, 500, {}), kMidweek, MergeResult::kMerged},
        {snap(2, 500, {}), kMidweek, MergeResult::kStale}},
       {{2, 500}}},
      {"a week not yet begun by the hub's clock: held, with the sender's skew",
       {{snap(2, kStart + 5, {}), kStart - 24 * kHour, MergeResult::kHeld, 24 * kHour + 5}},
       {}},
      {"the first millisecond of the week",
       {{snap(2, kStart, {}), kStart, MergeResult::kMerged}},
       {{2, kStart}}},
      {"within the grace after the week",
       {{snap(2, kNext + 70 * kHour, {}), kNext + kGrace - 1, MergeResult::kMerged}},
       {{2, kNext + 70 * kHour}}},
      {"a packet after the grace time: late, never merged",
       {{snap(2, kStart + 1, {}), kMidweek, MergeResult::kMerged},
        {snap(2, kNext + kGrace, {{"Cy", 5, 1}}), kNext + kGrace, MergeResult::kLate}},
       {{2, kStart + 1}}},
      {"a closed week stays closed when the clock goes back",
       {{snap(2, kStart + 1, {}), kNext + kGrace, MergeResult::kLate},
        {snap(2, kStart + 2, {}), kMidweek, MergeResult::kLate}},
       {}},
      {"a board's state made anew: its sequence starts again from the clock",
       {{snap(2, nextSequence(0, kStart + kHour), {{"Cy", 2, 1}}), kMidweek, MergeResult::kMerged},
        {snap(2, nextSequence(0, kStart + 2 * kHour), {{"Cy", 3, 2}}), kMidweek, MergeResult::kMerged}},
       {{2, kStart + 2 * kHour}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HubState state = hub();
    int64_t last = 0;
    for (const Step& step : c.steps) {
      const MergeOutcome o = mergeSnapshot(state, step.snapshot, step.now, kGrace);
      EXPECT_EQ(o.result, step.result);
      EXPECT_EQ(o.skewMs, step.skew);  // 0 but for a held packet
      // The table below is issued at the last step's clock, so that issuing it does not close a
      // week the steps left open.
      last = step.now;
    }
    // A receipt names the highest sequence merged from a board, so a refused packet that slipped
    // in would show here: in the late case kStart + 1 must stand, not kNext + kGrace.
    EXPECT_EQ(issueTable(state, kWeek, last, kGrace, roster()).receipts, c.receipts);
  }
}

TEST(LeagueMerge, AHeldPacketLeavesNoWeekBehind) {
  HubState state = hub();
  // Week 2 has not begun at the middle of week 1, so this packet is held and must not leave an
  // empty entry for its week in the map.
  mergeSnapshot(state, snap(2, 1, {}, {2027, 2}), kMidweek, kGrace);
  EXPECT_TRUE(state.weeks.empty());
}

TEST(LeagueMerge, TheVersionGrowsOnlyWhenTheTableChanges) {
  HubState state = hub();
  mergeSnapshot(state, snap(2, kStart + 1, {{"Cy", 5, 1}}), kMidweek, kGrace);
  const LeagueTable first = issueTable(state, kWeek, kMidweek, kGrace, roster());
  EXPECT_EQ(first.version, kMidweek);

  // Asked again, or after a stale packet: the same table, the same version.
  EXPECT_EQ(issueTable(state, kWeek, kMidweek + kHour, kGrace, roster()), first);
  mergeSnapshot(state, snap(2, kStart + 1, {{"Cy", 5, 1}}), kMidweek + kHour, kGrace);
  EXPECT_EQ(issueTable(state, kWeek, kMidweek + 2 * kHour, kGrace, roster()).version, first.version);

  // A new snapshot, or a new roster: a higher version.
  mergeSnapshot(state, snap(2, kStart + 2, {{"Cy", 6, 2}}), kMidweek + 3 * kHour, kGrace);
  const LeagueTable second = issueTable(state, kWeek, kMidweek + 3 * kHour, kGrace, roster());
  // A changed table takes the hub's clock as its version when that is above the last version.
  EXPECT_EQ(second.version, kMidweek + 3 * kHour);
  std::vector<RosterEntry> bigger = roster();
  bigger.push_back({4, {1, 1, 4, 0}, "Four"});
  // A clock set back still gives a higher version.
  const LeagueTable third = issueTable(state, kWeek, kStart, kGrace, bigger);
  // The clock now reads kStart, below the version already issued, so the new version is the last
  // one plus one.
  EXPECT_EQ(third.version, second.version + 1);

  // Closed: final once, a higher version, and so it stays.
  const LeagueTable final = issueTable(state, kWeek, kNext + kGrace, kGrace, bigger);
  EXPECT_EQ(final.state, TableState::kFinal);
  EXPECT_EQ(final.version, kNext + kGrace);
  EXPECT_EQ(final.standings, third.standings);
  // Whole tables are compared: an hour later the final table has not even a new version.
  EXPECT_EQ(issueTable(state, kWeek, kNext + kGrace + kHour, kGrace, bigger), final);
  // Being final is remembered in the hub's state and not worked out again from the clock, so a
  // clock set back cannot reopen the week.
  EXPECT_EQ(issueTable(state, kWeek, kMidweek, kGrace, bigger).state, TableState::kFinal);
}

TEST(LeagueMerge, AHubThatLostItsRecordsIssuesHigherVersions) {
  HubState before = hub();
  mergeSnapshot(before, snap(2, kStart + 1, {{"Cy", 5, 1}}), kMidweek, kGrace);
  const LeagueTable old = issueTable(before, kWeek, kMidweek, kGrace, roster());
  HubState rebuilt = hub();
  // The rebuilt hub knows nothing of the versions it issued before. Its first version comes from a
  // clock one hour further on, which is what puts it above the old one; a count from 1 would be
  // refused by the boards.
  mergeSnapshot(rebuilt, snap(2, kStart + 1, {{"Cy", 5, 1}}), kMidweek + kHour, kGrace);
  const LeagueTable fresh = issueTable(rebuilt, kWeek, kMidweek + kHour, kGrace, roster());
  EXPECT_GT(fresh.version, old.version);
  BoardTables board;
  EXPECT_TRUE(keepTable(board, old));
  EXPECT_TRUE(keepTable(board, fresh));
}

TEST(LeagueMerge, ABoardKeepsTheHighestVersionOfEachWeek) {
  // The leader's name marks each table, so the checks at the end can tell which one the board
  // kept.
  auto tableOf = [](WeekId week, int64_t version, const char* leader) {
    LeagueTable t;
    t.league = "demo";
    t.week = week;
    t.version = version;
    t.standings = {{leader, 1, 1, 1}};
    return t;
  };
  BoardTables board;
  EXPECT_TRUE(keepTable(board, tableOf(kWeek, 5, "Ada")));
  EXPECT_FALSE(keepTable(board, tableOf(kWeek, 4, "Bo")));   // an older one arriving late
  EXPECT_FALSE(keepTable(board, tableOf(kWeek, 5, "Cy")));   // the same version again
  EXPECT_TRUE(keepTable(board, tableOf({2027, 2}, 1, "Di")));  // another week beside it
  EXPECT_TRUE(keepTable(board, tableOf(kWeek, 6, "Ed")));
  // Ed in first place shows that version 6 replaced version 5, and Di that versions are compared
  // within a week: her version 1 was taken although week 1 already stood at 5.
  EXPECT_EQ(board.weeks.at(kWeek).standings[0].name, "Ed");
  EXPECT_EQ(board.weeks.at({2027, 2}).standings[0].name, "Di");
}

TEST(LeagueMerge, ABoardsSequenceOnlyGrows) {
  struct Case {
    int64_t last;
    int64_t now;
    int64_t next;
  };
  // The next number is the larger of the clock and the last number plus one. Gaps are allowed, as
  // from kStart to kStart + 9, but a repeat would make the hub drop a new save as stale.
  const Case cases[] = {
      {0, kStart, kStart},              // a board's first save
      {kStart, kStart, kStart + 1},     // two saves in one millisecond
      {kStart + 50, kStart, kStart + 51},  // a clock set back
      {kStart, kStart + 9, kStart + 9},
  };
  for (const Case& c : cases) EXPECT_EQ(nextSequence(c.last, c.now), c.next) << c.last << " " << c.now;
}

}  // namespace
}  // namespace vexlot
