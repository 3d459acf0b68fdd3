// `vexlot league toss` as binkd's exec and a cron line run it: the real
// program on a small league, its clock set by VEXLOT_NOW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_process.h"
#include "support/league_fixture.h"

namespace vexlot {
namespace {

using namespace vexlot::testing;

// 2027-01-06 12:00:00 UTC, midweek.
constexpr const char* kMidweek = "VEXLOT_NOW=1799236800";

// Two snapshots wait at game 1, the hub. The first toss names one of them, the second names none
// and picks up the other, and the resulting table is then carried by hand to game 2.
TEST(LeagueTossProcess, TheHubTossesTheInboundAndABoardKeepsItsTable) {
  LeagueFixture f;
  f.send(2, kLeagueWeekStart + 10, {{"Ada", 900, 5}});
  // The offset shows up in the sequence expected below: week start 1799020800000 ms plus 20 gives
  // 1799020800020.
  const fs::path named = f.send(3, kLeagueWeekStart + 20, {{"Bo", 700, 2}});

  // binkd's exec names the file it received; a cron sweep names none.
  const CommandRun exec = runCommand(
      {"league", "toss", "--folder", f.game(1).string(), named.string()}, f.root(), {kMidweek});
  ASSERT_EQ(exec.exitCode, 0) << exec.err;
  // The clock runs on from VEXLOT_NOW: the version is that moment's, in ms.
  const std::optional<LeagueTable> first = f.keptTable(1);
  ASSERT_TRUE(first);
  EXPECT_GE(first->version, 1799236800000);
  const std::string v1 = std::to_string(first->version);
  // Only the named file may be merged, so the table counts 1 board and 1 player although board 2's
  // snapshot is waiting too. The version comes from the kept table because the running clock makes
  // it unpredictable.
  EXPECT_EQ(exec.out,
            named.filename().string() +
                " -> done (merged: board 3's 2027-W01, sequence 1799020800020, 1 player)\n"
                "table 2027-W01 version " +
                v1 +
                " open: 1 board, 1 player\n"
                "queued t-2027W01-" +
                v1 + ".vxl for 2 boards\n");
  const CommandRun sweep =
      runCommand({"league", "toss", "--folder", f.game(1).string()}, f.root(), {kMidweek});
  ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
  EXPECT_NE(sweep.out.find("open: 2 boards, 2 players"), std::string::npos) << sweep.out;

  // Two tosses have run, yet a single table may wait for board 2; the checks below show it is the
  // current one.
  const std::vector<std::string> spooled = f.namesIn(f.league(1) / "spool" / "2");
  ASSERT_EQ(spooled.size(), 1u);
  const std::string& table = spooled[0];
  // Stands in for the mailer's delivery from hub to board.
  fs::copy_file(f.league(1) / "spool" / "2" / table, f.inbound(2) / table);
  const CommandRun board = runCommand(
      {"league", "toss", "--folder", f.game(2).string(), (f.inbound(2) / table).string()}, f.root(),
      {kMidweek});
  ASSERT_EQ(board.exitCode, 0) << board.err;
  // Read again, since the sweep replaced the table in `first`. It also guards the dereference
  // below, and keeps the last comparison from passing on two empty optionals.
  ASSERT_TRUE(f.keptTable(1));
  EXPECT_EQ(board.out, table + " -> done (kept: 2027-W01 version " +
                           std::to_string(f.keptTable(1)->version) + " open)\n");
  EXPECT_EQ(f.keptTable(2), f.keptTable(1));
}

TEST(LeagueTossProcess, AFileOutsideTheInboundIsRefusedWithExitOne) {
  LeagueFixture f;
  // Name and contents are built like a real snapshot's, so its place outside the inbound is what
  // gets it refused.
  const fs::path stray = f.root() / snapshotFileName(2, kLeagueWeek, kLeagueWeekStart + 10);
  TempDir::write(stray, f.snapshot(2, kLeagueWeekStart + 10, {{"Ada", 900, 5}}));
  const CommandRun run = runCommand(
      {"league", "toss", "--folder", f.game(1).string(), stray.string()}, f.root(), {kMidweek});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "vexlot league toss: " + stray.string() + " is not in the league's inbound " +
                         f.inbound(1).string() + ": not taken\n");
  // A refused file stays where it was.
  EXPECT_TRUE(fs::exists(stray));
}

}  // namespace
}  // namespace vexlot
