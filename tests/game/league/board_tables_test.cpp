// The hub's tables as a board keeps them: the highest version of each week,
// only as the hub signed them, and the last eight weeks.
#include "game/league/board_tables.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/league_folder.h"
#include "tests/support/temp_dir.h"

namespace vexlot {
namespace {

using testing::TempDir;

// A set-up for board 2 with its own key pair, which trusts the public key of pair 1 as the hub's.
// The tests sign with pair 1 for a table that should be kept and with another pair for one that
// should not. The paths start at ".", so each test makes its TempDir before calling this.
LeagueSetUp boardSetUp() {
  LeagueSetUp setUp{leaguePaths("."), {}, testing::leagueKeysOf(2)};
  setUp.config.league = "demo";
  setUp.config.board = 2;
  setUp.config.hubKey = testing::leagueKeysOf(1).publicKey;
  return setUp;
}

// The bankroll plays no part in which table wins; tests vary it to tell afterwards which of
// several versions was really kept.
LeagueTable tableOf(WeekId week, int64_t version, int64_t bankroll = 500) {
  LeagueTable table;
  table.league = "demo";
  table.week = week;
  table.version = version;
  table.standings = {{"Ada", 2, bankroll, 3}};
  table.receipts = {{2, 17}};
  return table;
}

// Signs as the hub unless told otherwise, and passes on whether storeTable took the table.
bool store(const LeagueSetUp& setUp, const LeagueTable& table, const KeyPair& signer = testing::leagueKeysOf(1)) {
  return storeTable(setUp, encodeLeaguePacket(table, signer.secretKey), table);
}

TEST(BoardTables, KeepsTheHighestVersionOfEachWeek) {
  TempDir dir;
  const LeagueSetUp setUp = boardSetUp();
  EXPECT_EQ(latestTable(loadBoardTables(setUp)), nullptr);

  EXPECT_TRUE(store(setUp, tableOf({2027, 1}, 10, 500)));
  EXPECT_TRUE(store(setUp, tableOf({2027, 1}, 20, 900)));
  EXPECT_FALSE(store(setUp, tableOf({2027, 1}, 15, 700)));  // an older one arriving late
  EXPECT_FALSE(store(setUp, tableOf({2027, 1}, 20, 100)));  // the same version again
  // Version 5 is lower than the 20 already stored, yet it is taken: versions are compared within
  // one week only. It does not become the latest either, since the week decides that.
  EXPECT_TRUE(store(setUp, tableOf({2026, 52}, 5)));

  const BoardTables tables = loadBoardTables(setUp);
  ASSERT_EQ(tables.weeks.size(), 2u);
  const LeagueTable* latest = latestTable(tables);
  ASSERT_NE(latest, nullptr);
  EXPECT_EQ(latest->week, (WeekId{2027, 1}));
  EXPECT_EQ(latest->version, 20);
  // 900 came with version 20, so the two refused stores, with 700 and 100, left nothing behind.
  EXPECT_EQ(latest->standings.front().bankroll, 900);
}

TEST(BoardTables, KeepsTheLastEightWeeks) {
  TempDir dir;
  const LeagueSetUp setUp = boardSetUp();
  // Eleven weeks are stored and eight kept, so weeks 1 to 3 go and 4 to 11 stay.
  for (int32_t week = 1; week <= 11; ++week) store(setUp, tableOf({2027, week}, week));
  const BoardTables tables = loadBoardTables(setUp);
  ASSERT_EQ(tables.weeks.size(), kWeeksOfTablesKept);
  EXPECT_EQ(tables.weeks.begin()->first, (WeekId{2027, 4}));
  EXPECT_EQ(tables.weeks.rbegin()->first, (WeekId{2027, 11}));
}

TEST(BoardTables, AFileTheHubDidNotSignOrUnderAnotherWeeksNameIsLeftOut) {
  TempDir dir;
  const LeagueSetUp setUp = boardSetUp();
  store(setUp, tableOf({2027, 1}, 10));
  std::filesystem::create_directories("league/tables");
  // Correctly named, but signed with pair 7. Its week and version are both higher than those of
  // the good table, so it would show up as the latest if the signature were not checked.
  TempDir::write("league/tables/2027-W02.table",
                 encodeLeaguePacket(tableOf({2027, 2}, 99), testing::leagueKeysOf(7).secretKey));
  // Signed by the hub, but week 1's table under week 3's name. With version 50 it would displace
  // week 1's version 10 if the contents alone were believed.
  TempDir::write("league/tables/2027-W03.table",
                 encodeLeaguePacket(tableOf({2027, 1}, 50), testing::leagueKeysOf(1).secretKey));

  std::vector<std::string> problems;
  const BoardTables tables = loadBoardTables(setUp, &problems);
  ASSERT_EQ(tables.weeks.size(), 1u);
  EXPECT_EQ(tables.weeks.begin()->second.version, 10);
  ASSERT_EQ(problems.size(), 2u);
  // The problems come in week order here, the older file first.
  EXPECT_NE(problems[0].find("2027-W02.table"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("holds the table of 2027-W01"), std::string::npos) << problems[1];
}

}  // namespace
}  // namespace vexlot
