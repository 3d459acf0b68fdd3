// The league in a whole visit: L at the machine prompt and its screen, the
// key in the machine's legend, and the exit scoreboard's line; and the same
// key without a league, which stays what it was.
#include "game/visit/league_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/league/league_standings.h"
#include "support/league_folder.h"
#include "support/visit_fixture.h"

namespace vexlot {
namespace {

using testing::boardSetUp;
using testing::demoTable;
using testing::keepHubTable;
using testing::VisitFixture;

// Tuesday's caller, who played on Monday.
const std::vector<std::string> kWeek = {
    " 739991 ",
    R"("Grace Hopper","12-14-2026","1,000,000",1000000)",
    R"("Alan Turing","812,500")",
    R"("Nobody","Never","0","~J~^K^`R`",10)",
    " 2 ",
    R"("Jane q Caller","12-21-2026","640,000",640000,1)",
    R"("Grace Hopper","12-21-2026","380,250",380250,1)",
};

const std::string kLegend = "S Scores   C Config   O Odds   B Beep   R Rules   Q Quit";
const std::string kLeagueLegend =
    "S Scores   L League   C Config   O Odds   B Beep   R Rules   Q Quit";

struct LeagueVisit : VisitFixture {
  LeagueVisit() : VisitFixture(VEXLOT_SOURCE_DIR "/assets") {
    write("player.dat", crlfLines(kWeek));
  }
  // The game in the league, as start-up leaves it once league.cfg reads.
  void joinLeague() { game.league = boardSetUp(dir.path()); }
  // Into the machine, L, a key on the league's screen, Q, and the final
  // scoreboard.
  void playL() {
    answer("<Any Key>", " ")        // 0: the intro
        .answer("<Any Key>", " ")   // 1: the jackpot screen
        .answer("Play or Quit", "P")  // 2: the standings
        .answer("V E X L O T", "L\r")  // 3: the machine
        .answer("", " ")               // 4: the league's screen, or the spin L was
        .answer("V E X L O T", "Q\r")  // 5: the machine again
        .answer("<More>", " ");        // 6: the final scoreboard
  }
};

TEST(LeagueScreen, LShowsTheStandingsAndTheCallersPlaceThenTheMachineAgain) {
  LeagueVisit v;
  v.joinLeague();
  keepHubTable(*v.game.league,
               demoTable({{"Grace Hopper", 3, 2000000, 4},
                          {"Jane q Caller", 2, 640000, 1},
                          {"Mal~lo}ry{", 1, 5, 1}}));
  v.playL();

  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 7u) << v.finalView().dump();
  EXPECT_EQ(v.spins(), 0) << "L is no bet with a league";

  const auto& seen = v.views();
  EXPECT_EQ(seen[3].row(23), kLeagueLegend) << seen[3].dump();
  EXPECT_EQ(seen[3].text(23, 7, 8), "S Scores");
  const testing::CallerView& league = seen[4];
  EXPECT_EQ(league.row(1), "▓▒░  -=-= LEAGUE STANDINGS =-=-  ░▒▓") << league.dump();
  EXPECT_EQ(league.row(3), "Week 2027-W01, open, table of 2027-01-04 12:00:00 UTC");
  EXPECT_EQ(league.row(7), "1 -  Grace Hopper         Far Board" + std::string(29, ' ') +
                               "$2,000,000");
  EXPECT_EQ(league.row(8), "2 - *Jane q Caller        Tin Can BBS" + std::string(29, ' ') +
                               "$640,000");
  EXPECT_EQ(league.row(9), "3 -  Mal~lo}ry{           Hub Board" + std::string(37, ' ') + "$5")
      << "a name's characters are never the door's colour codes";
  EXPECT_EQ(league.text(7, 70, 10), "$2,000,000") << "the amounts end in column 79";
  EXPECT_EQ(league.row(19), "* plays on Tin Can BBS");
  EXPECT_EQ(league.row(21), "You are 2nd of 3 players in the demo league");
  EXPECT_EQ(league.text(23, 35, 9), "<Any Key>");
  EXPECT_EQ(seen[5].row(23), kLeagueLegend) << "back at the machine, L still there";
  EXPECT_TRUE(seen[5].shows("Turns Left"));

  const testing::CallerView& exit = seen[6];
  EXPECT_EQ(exit.row(1), "▓▒░  -=-= SCOREBOARD =-=-  ░▒▓") << exit.dump();
  EXPECT_EQ(exit.row(22), "You are 2nd of 3 players in the demo league");
  EXPECT_EQ(exit.text(23, 37, 6), "<More>");
}

TEST(LeagueScreen, WithoutATableOrWithoutTheCallerItSaysSo) {
  struct Case {
    const char* name;
    std::vector<Standing> standings;  // empty with no table: none kept
    bool table;
    std::string place;
  };
  const std::vector<Case> cases = {
      {"no table has come", {}, false, "No league table has come from the hub yet."},
      {"the caller is not in it yet",
       {{"Grace Hopper", 3, 2000000, 4}},
       true,
       "You are not in the hub's table of the demo league yet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeagueVisit v;
    v.joinLeague();
    if (c.table) keepHubTable(*v.game.league, demoTable(c.standings));
    v.playL();
    ASSERT_EQ(v.run(), 0);
    ASSERT_EQ(v.answersGiven(), 7u) << v.finalView().dump();
    EXPECT_EQ(v.views()[4].row(21), c.place) << v.views()[4].dump();
    EXPECT_EQ(v.views()[6].row(22), c.place) << v.views()[6].dump();
  }
}

TEST(LeagueScreen, AHangUpAtTheLeaguesScreenLeavesAndKeepsTheVisit) {
  LeagueVisit v;
  v.joinLeague();
  keepHubTable(*v.game.league, demoTable({{"Jane q Caller", 2, 640000, 1}}));
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "P")
      .answer("V E X L O T", "L\r")
      .hangUp("LEAGUE STANDINGS");
  ASSERT_EQ(v.run(), 0);
  EXPECT_EQ(v.sentAfterHangUp(), "") << "no machine, no scoreboard drawn for nobody";
  const std::vector<std::string> saved = VisitFixture::linesOf("player.dat");
  ASSERT_GE(saved.size(), 6u);
  EXPECT_EQ(saved[5], R"("Jane q Caller","12-22-2026","640,000",640000,2)") << "the visit is kept";
}

// Without league.cfg the visit is the one before the league: the legend as
// slot.ans draws it, L an answer like any other (a bet of nothing, one
// turn), no league line at the exit.
TEST(LeagueScreen, WithoutALeagueLIsWhatItWasAndNothingMoreIsShown) {
  LeagueVisit v;
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "P")
      .answer("V E X L O T", "L\r")
      .answer("", "Q\r")  // the machine prompt after the spin
      .answer("<More>", " ");
  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 6u) << v.finalView().dump();
  EXPECT_EQ(v.spins(), 1) << "L is a bet of $0, as before";
  EXPECT_EQ(v.views()[4].text(15, 42, 3), "24 ") << v.views()[4].dump();
  EXPECT_EQ(v.views()[3].row(23), kLegend);
  EXPECT_EQ(v.views()[3].text(23, 12, 8), "S Scores");
  EXPECT_EQ(v.shownText().find("LEAGUE"), std::string::npos);
  EXPECT_EQ(v.shownText().find("League"), std::string::npos);
  EXPECT_EQ(v.views()[5].row(22), "") << v.views()[5].dump();
}

// The exit line on a scoreboard of more than one page: under the last
// page's places, above its <More>.
TEST(LeagueScreen, TheExitLineStandsOnTheLastPageOfTheScoreboard) {
  LeagueVisit v;
  v.joinLeague();
  std::vector<std::string> week(kWeek.begin(), kWeek.begin() + 4);
  week.push_back(" 15 ");
  for (int i = 0; i < 14; ++i)
    week.push_back(R"("Player )" + std::to_string(i) + R"(","12-21-2026","1,000",1000,1)");
  week.push_back(kWeek[5]);
  VisitFixture::write("player.dat", VisitFixture::crlfLines(week));
  keepHubTable(*v.game.league, demoTable({{"Jane q Caller", 2, 640000, 1}}));
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "Q")
      .answer("<More>", " ")
      .answer("<More>", " ");
  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 5u) << v.finalView().dump();
  EXPECT_EQ(v.views()[3].row(22), "") << v.views()[3].dump();
  // The caller quit before the login found the record: found by name.
  EXPECT_EQ(v.views()[4].row(22), "You are 1st of 1 player in the demo league")
      << v.views()[4].dump();
}

}  // namespace
}  // namespace vexlot
