// The league bulletins on disk, and the one table a board's screens read.
#include "game/league/league_bulletins.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/os/errors.h"
#include "game/league/board_tables.h"
#include "game/league/league_standings.h"
#include "game/league/board_tables.h"
#include "support/league_folder.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::boardSetUp;
using testing::demoTable;
using testing::hubKeyPair;
using testing::keepHubTable;
using testing::TempDir;

// A game folder in the league, and another folder current, as cron or
// binkd may run toss from anywhere.
struct BulletinFolder {
  // Must stay the first member: setUp and elsewhere are both initialised from its path, and
  // members are initialised in the order they are declared.
  TempDir game;
  LeagueSetUp setUp = boardSetUp(game.path());
  fs::path elsewhere = game.path() / "elsewhere";
  // Moves the current folder away from the game's, so a bulletin path wrongly taken from the
  // current folder would leave a file in elsewhere, where the first test looks for one.
  BulletinFolder() {
    fs::create_directory(elsewhere);
    fs::current_path(elsewhere);
  }
};

TEST(LeagueBulletins, AreWrittenAtTheConfiguredPathsOfTheGameFolderEachReplacedByRename) {
  BulletinFolder f;
  f.setUp.config.ansiBulletin = "league.ans";
  f.setUp.config.textBulletin = "bulletins/league.txt";
  fs::create_directory(f.game.path() / "bulletins");
  const fs::path ansi = f.game.path() / "league.ans";
  const fs::path text = f.game.path() / "bulletins/league.txt";
  TempDir::write(ansi, "last week's ANSI bulletin");
  TempDir::write(text, "last week's plain bulletin");
  // A second name for the old files: a rename leaves them as they were,
  // a write into the same file would not.
  fs::create_hard_link(ansi, f.game.path() / "old.ans");
  fs::create_hard_link(text, f.game.path() / "old.txt");

  const LeagueTable table = demoTable({{"Ada Lovelace", 2, 1250000, 3}});
  writeLeagueBulletins(f.setUp, table);

  EXPECT_EQ(TempDir::read(ansi), ansiLeagueBulletin(table, 2));
  EXPECT_EQ(TempDir::read(text), plainLeagueBulletin(table, 2));
  EXPECT_EQ(TempDir::read(f.game.path() / "old.ans"), "last week's ANSI bulletin");
  EXPECT_EQ(TempDir::read(f.game.path() / "old.txt"), "last week's plain bulletin");
  EXPECT_TRUE(fs::is_empty(f.elsewhere)) << "nothing in the folder toss ran in";
  size_t files = 0;
  // The loop alone would pass on an empty folder, so the files are counted too: exactly one, under
  // the final name.
  for (const auto& entry : fs::directory_iterator(f.game.path() / "bulletins")) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "league.txt") << "no temporary left";
  }
  EXPECT_EQ(files, 1u);
}

TEST(LeagueBulletins, APathOutsideTheGameFolderIsTakenAsItIs) {
  BulletinFolder f;
  TempDir board;  // the board's own display folder
  // The path is joined to the other folder beforehand, and the file must turn up there, not below
  // the game folder.
  f.setUp.config.ansiBulletin = (board.path() / "LEAGUE.ANS").string();
  const LeagueTable table = demoTable({});
  writeLeagueBulletins(f.setUp, table);
  EXPECT_EQ(TempDir::read(board.path() / "LEAGUE.ANS"), ansiLeagueBulletin(table, 2));
  // The test leaves textBulletin alone, so the plain bulletin still goes to league.txt in the game
  // folder: each path is resolved for itself.
  EXPECT_EQ(TempDir::read(f.game.path() / "league.txt"), plainLeagueBulletin(table, 2));
}

// The ANSI bulletin is written before the plain one, and the two are not one transaction: a
// failure on the second leaves the first already replaced. The caller learns of it from a
// RunError.
TEST(LeagueBulletins, OneThatCannotBeWrittenThrowsAndLeavesTheOldOneWhole) {
  BulletinFolder f;
  // Folders missing from a configured path are not created; the write fails instead.
  f.setUp.config.textBulletin = "no/such/folder/league.txt";
  TempDir::write(f.game.path() / "league.ans", "old");
  EXPECT_THROW(writeLeagueBulletins(f.setUp, demoTable({})), quorel::RunError);
  EXPECT_EQ(TempDir::read(f.game.path() / "league.ans"), ansiLeagueBulletin(demoTable({}), 2))
      << "the ANSI one, first, is whole and new";
  f.setUp.config.ansiBulletin = "no/such/folder/league.ans";
  TempDir::write(f.game.path() / "league.txt", "old");
  EXPECT_THROW(writeLeagueBulletins(f.setUp, demoTable({{"Al", 2, 1, 1}})), quorel::RunError);
  EXPECT_EQ(TempDir::read(f.game.path() / "league.txt"), "old");
}

// ---- the newest table ------------------------------------------------------

TEST(NewestKeptTable, IsTheNewestWeekThatVerifiesAsLoadBoardTablesKeepsIt) {
  TempDir game;
  const LeagueSetUp setUp = boardSetUp(game.path());
  std::vector<std::string> problems;
  // A missing league/tables folder gives no table and is no problem either: the check further down
  // that problems is empty covers this call as well.
  EXPECT_FALSE(newestKeptTable(setUp, &problems)) << "no league/tables yet";

  LeagueTable week1 = demoTable({{"Al", 2, 5, 1}});
  // demoTable's tables start in the same week, so the second is given a higher version here and
  // then its own week, before either is stored.
  LeagueTable week2 = demoTable({{"Bo", 2, 7, 1}}, week1.version + 1000);
  week2.week = {2027, 2};
  keepHubTable(setUp, week1);
  keepHubTable(setUp, week2);
  // An empty optional compares unequal to any table, so this also fails cleanly if nothing was
  // found.
  ASSERT_EQ(newestKeptTable(setUp, &problems), week2);
  EXPECT_TRUE(problems.empty());
  // newestKeptTable and loadBoardTables must agree on the newest table; this is checked again at
  // the end with bad files in the folder.
  EXPECT_EQ(*latestTable(loadBoardTables(setUp)), week2);

  // A newer week's file that another key signed, and one under another
  // week's name: each said, and the newest good one read.
  LeagueTable week3 = week2;
  week3.week = {2027, 3};
  // The right name for its week, but signed with the board's key rather than the hub's.
  TempDir::write(setUp.paths.table({2027, 3}),
                 encodeLeaguePacket(week3, testing::boardKeyPair().secretKey));
  // The hub's signature is good here; the file fails because it holds week 3 under week 4's name.
  TempDir::write(setUp.paths.table({2027, 4}), encodeLeaguePacket(week3, hubKeyPair().secretKey));
  EXPECT_EQ(newestKeptTable(setUp, &problems), week2);
  ASSERT_EQ(problems.size(), 2u);
  // Problems come newest week first, week 4 before week 3, as the search goes back until a table
  // is good. loadBoardTables reports the older file first, so the two orders must not be mixed up.
  EXPECT_TRUE(problems[0].starts_with("2027-W04.table: holds the table of 2027-W03")) << problems[0];
  EXPECT_TRUE(problems[1].starts_with("2027-W03.table: ")) << problems[1];
  EXPECT_EQ(*latestTable(loadBoardTables(setUp)), week2);
}

}  // namespace
}  // namespace vexlot
