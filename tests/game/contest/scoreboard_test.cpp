// The scoreboard: its pages, its lines, the caller's record after the sort,
// and where it goes next.
#include "game/contest/scoreboard.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/prompt_screens.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using quorel::LocalScreen;
using std::chrono::seconds;
using testing::GameFixture;
using testing::PromptScreens;
using testing::TempDir;
using testing::textAt;
using testing::trimmedRow;

// The date and the single game are fixed because the tests here never vary them; placesOn relies
// on that date, which the board shows as 12-21. The amount's text is passed apart from its number,
// so a test can let the two differ and see which one is printed.
PlayerRecord player(std::string name, double bankroll, std::string bankrollText) {
  return {.name = std::move(name),
          .lastPlayDate = "12-21-2026",
          .bankrollText = std::move(bankrollText),
          .bankroll = bankroll,
          .gamesThisWeek = 1};
}

// A scoreboard on a remote caller, in a directory of its own (slot.ans is
// looked for there), with every "<More>" screen kept.
struct ScoreboardFixture : GameFixture {
  TempDir dir;
  PromptScreens prompts{link, screen, "<More>"};

  // `count` players with falling bankrolls, so that the sort keeps their
  // order: "Player 1" has the most.
  void numberedPlayers(int count) {
    // Cleared first, so a second call replaces the list. Player i gets 1000 - i, so the bankrolls
    // are all different and even 1000 players end at 0, never below.
    game.players.clear();
    for (int i = 1; i <= count; ++i)
      game.players.push_back(
          player("Player " + std::to_string(i), 1000.0 - i, std::to_string(1000 - i)));
    game.currentPlayer = 0;
  }
  // A key at each of the next `count` prompts, one second apart.
  void keys(int count) {
    // Time is counted from the start of the script, so a hang-up set for second count + 1 comes at
    // the prompt after the last key.
    for (int i = 1; i <= count; ++i) script.callerSends(seconds(i), " ");
  }
};

// Where each place stands on one screen: place number -> row.
std::vector<std::pair<int, int>> placesOn(const LocalScreen& screen) {
  // The pattern holds the fixed date of player() and the names of numberedPlayers(), so it finds
  // only places made by those two. A row with another name, such as Ada Lovelace, is passed over.
  static const std::regex line(R"((\d+) -  12-21  Player (\d+) )");
  std::vector<std::pair<int, int>> places;
  for (int row = 1; row <= 23; ++row) {
    std::smatch m;
    const std::string text = screen.rowText(row);
    if (std::regex_search(text, m, line)) {
      // Holds because the bankrolls fall as the numbers rise: after the sort, place n must be
      // "Player n". A mismatch means a wrong order or a wrong place number.
      EXPECT_EQ(m[1], m[2]) << "row " << row << " numbers its player";
      places.emplace_back(std::stoi(m[1]), row);
    }
  }
  return places;
}

TEST(Scoreboard, ElevenPlacesOnTheFirstScreenAndTwentyOnEachAfter) {
  struct Page {
    int first, last;  // places; 0, 0 for none
  };
  struct Case {
    const char* name;
    int players;
    std::vector<Page> pages;
  };
  const Case cases[] = {
      {"no players: the headings alone", 0, {{0, 0}}},
      {"eleven fill the first screen without a <More> inside the list", 11, {{1, 11}}},
      {"the twelfth starts a second screen at row 2", 12, {{1, 11}, {12, 12}}},
      {"31 fill two screens exactly", 31, {{1, 11}, {12, 31}}},
      {"the 32nd needs a third", 32, {{1, 11}, {12, 31}, {32, 32}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreboardFixture f;
    f.numberedPlayers(c.players);
    // Every page ends in a prompt, the last one too, so there is one key for each page, and one
    // even when there are no players.
    f.keys(static_cast<int>(c.pages.size()));
    EXPECT_EQ(SCOREBOARD(f.game), std::nullopt);

    const auto& screens = f.prompts.screens();
    // This must stop the test on failure, because the loop below uses the screen's index to look
    // up the expected page.
    ASSERT_EQ(screens.size(), c.pages.size());
    for (size_t p = 0; p < screens.size(); ++p) {
      SCOPED_TRACE("screen " + std::to_string(p + 1));
      const LocalScreen& s = screens[p];
      // The first list starts below the headings and both kinds of page end on row 21: places 1 to
      // 11 take rows 11 to 21, places 12 to 31 take rows 2 to 21. Place 31 is at 2 + 31 - 12 = 21.
      const int firstRow = p == 0 ? 11 : 2;
      std::vector<std::pair<int, int>> expected;
      // The test for 0 is needed for the page {0, 0}, where 0 <= 0 would otherwise expect a place
      // 0 on row 11.
      for (int place = c.pages[p].first; place != 0 && place <= c.pages[p].last; ++place)
        expected.emplace_back(place, firstRow + place - c.pages[p].first);
      EXPECT_EQ(placesOn(s), expected);
      EXPECT_EQ(trimmedRow(s, 9) == "- Current Scores -", p == 0) << "headings on the first only";
      const bool last = p + 1 == screens.size();
      EXPECT_EQ(textAt(s, 23, 37, 6), "<More>");
      EXPECT_EQ(s.at(23, 37).attr, last ? 0x09 : 0x07) << "the last prompt is blue";
    }
    // This reads the live screen after the return, not one of the kept copies.
    EXPECT_EQ(trimmedRow(f.screen, 11), "") << "cleared after the last prompt";
  }
}

TEST(Scoreboard, HeadingsAndPlaceLines) {
  ScoreboardFixture f;
  f.numberedPlayers(9);
  // A bankroll of 10 sorts below the nine others, which have 991 or more, and so takes place 10.
  // The text "1,000" does not match it on purpose: the line must print the text.
  f.game.players.push_back(player("Ada Lovelace", 10, "1,000"));
  // The amount must stay above the leader's 999, or the sort would put the leader in place of this
  // record.
  f.game.contest.allTimeHigh = {
      .name = "Grace Hopper", .date = "11-30-2026", .amountText = "9,000,000", .amount = 9e6};
  f.game.contest.lastWeekWinner = {.name = "Bo", .amountText = "12"};
  f.keys(1);
  SCOREBOARD(f.game);
  ASSERT_EQ(f.prompts.screens().size(), 1u);
  const LocalScreen& s = f.prompts.screens()[0];

  EXPECT_EQ(trimmedRow(s, 1), "\xB2\xB1\xB0  -=-= SCOREBOARD =-=-  \xB0\xB1\xB2");
  EXPECT_EQ(s.at(1, 26).attr, 0x4F) << "bright white on red";
  EXPECT_EQ(trimmedRow(s, 3), "All Time High Score");
  EXPECT_EQ(trimmedRow(s, 4), "Grace Hopper on 11-30-2026 with $9,000,000");
  EXPECT_EQ(trimmedRow(s, 6), "Last Week's Winner");
  EXPECT_EQ(trimmedRow(s, 7), "Bo with $12");

  // Places 1 to 9 are 54 wide, centred from column 13; place 10 is one wider.
  EXPECT_EQ(s.rowText(11).substr(12, 54), "1 -  12-21  Player 1" + std::string(30, ' ') + "$999");
  EXPECT_EQ(trimmedRow(s, 11).size(), 54u);
  // The fill is 41 less the lengths of name and amount: 41 - 12 - 5 = 24 here, and 41 - 8 - 3 = 30
  // for Player 1 above.
  EXPECT_EQ(trimmedRow(s, 20), "10 -  12-21  Ada Lovelace" + std::string(24, ' ') + "$1,000");
  struct Colour {
    const char* what;
    int col;
    uint8_t attr;
  };
  // The columns follow from a start at 13: the date is 5 further on, the name 12, and the dollar
  // sign 12 + 8 + 30 = 50, at column 63.
  const Colour colours[] = {
      {"place number bright red", 13, 0x0C},
      {"dash bright white", 15, 0x0F},
      {"date grey", 18, 0x07},
      {"name bright cyan", 25, 0x0B},
      {"dollar sign yellow", 63, 0x0E},
      {"amount yellow", 64, 0x0E},
  };
  for (const auto& c : colours) EXPECT_EQ(s.at(11, c.col).attr, c.attr) << c.what;
}

TEST(Scoreboard, AFillBelowNoneIsOneBlank) {
  struct Case {
    const char* name;
    size_t nameLength;
    std::string amount;
    size_t blanks;
  };
  // Name and amount together make 32 + 9 = 41, 33 + 9 = 42 and 70 + 13 = 83 characters. From 42 on
  // the fill stays at one blank, so the line grows wider instead of the fill going negative.
  const Case cases[] = {
      {"41 characters together fill with none", 32, "1,000,000", 0},
      {"42 would need -1", 33, "1,000,000", 1},
      {"far too long", 70, "1,000,000,000", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name(c.nameLength, 'n');
    const std::string line = scoreboardLine(3, player(name, 1, c.amount));
    // The braces are colour marks in the raw line; they do not show on the screen, where the row
    // reads just "$999".
    EXPECT_TRUE(line.ends_with(name + std::string(c.blanks, ' ') + "{${{" + c.amount + "{"))
        << line;
  }
}

TEST(Scoreboard, SortsAndKeepsTheCallerOnTheCallersRecord) {
  ScoreboardFixture f;
  f.game.players = {player("Ada Lovelace", 70, "70"), player("Bo", 90, "90"),
                    player("Cy", 50, "50")};
  // Ada starts at index 0 and Bo's 90 moves her to index 1, so an index left as it was would point
  // at Bo after the sort.
  f.game.currentPlayer = 0;
  f.game.hasRecord = true;
  f.door.session.userName = "ADA LOVELACE";
  f.keys(1);
  SCOREBOARD(f.game);
  ASSERT_EQ(f.game.playerCount(), 3);
  EXPECT_EQ(f.game.players[0].name, "Bo");
  EXPECT_EQ(f.game.players[2].name, "Cy");
  EXPECT_EQ(f.game.currentRecord().name, "Ada Lovelace")
      << "a later win must go to the caller's own record";
  EXPECT_EQ(f.prompts.screens().size(), 1u);
  EXPECT_NE(f.prompts.screens()[0].rowText(11).find("Bo "), std::string::npos);
}

TEST(Scoreboard, WhereItGoesNext) {
  struct Case {
    const char* name;
    int16_t fromMenu;
    bool hangUp;
    std::optional<Step> next;
    bool machineRedrawn;
  };
  const Case cases[] = {
      {"from the menu: back to the machine prompt", 1, false, Step::kReadCommand, true},
      {"from the exit sequence: back to it", 0, false, std::nullopt, false},
      {"a lost carrier leaves the game, from the menu too", 1, true, Step::kLeaveGame, false},
      {"a lost carrier in the exit sequence", 0, true, Step::kLeaveGame, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreboardFixture f;
    TempDir::write("slot.ans", "THE MACHINE\r\n");
    // Twelve players make two pages, so a hang-up at the first prompt still has a page left that
    // must not be drawn.
    f.numberedPlayers(12);
    f.game.fromMenu = c.fromMenu;
    if (c.hangUp)
      f.script.callerHangsUp(seconds(1));
    else
      f.keys(2);
    EXPECT_EQ(SCOREBOARD(f.game), c.next);
    EXPECT_EQ(trimmedRow(f.screen, 1) == "THE MACHINE", c.machineRedrawn);
    if (!c.hangUp) {
      // The flag is used up by the visit; left at 1, it would send a later scoreboard in the exit
      // sequence back to the machine.
      EXPECT_EQ(f.game.fromMenu, 0);
    } else {
      ASSERT_EQ(f.prompts.screens().size(), 1u) << "the caller's line is closed after that";
      EXPECT_EQ(f.door.session.carrierLost.value, 1);
    }
  }
}

// The carrier going at a <More> ends the scoreboard there: the pages after
// it are not drawn for nobody, and the local screen keeps the page the
// caller left.
TEST(Scoreboard, ALostCarrierDrawsNoMorePages) {
  for (const int16_t fromMenu : {0, 1}) {
    SCOPED_TRACE(fromMenu == 1 ? "from the menu" : "in the exit sequence");
    ScoreboardFixture f;
    // Far more pages than are answered: the key at second 1 passes the first prompt, and the
    // hang-up at second 2 comes at the second.
    f.numberedPlayers(1000);
    f.game.fromMenu = fromMenu;
    f.keys(1);
    f.script.callerHangsUp(seconds(2));
    EXPECT_EQ(SCOREBOARD(f.game), Step::kLeaveGame);
    std::vector<std::pair<int, int>> secondPage;
    // Place 12 stands on row 2 and place 31 on row 21, so the row is the place less 10.
    for (int place = 12; place <= 31; ++place) secondPage.emplace_back(place, place - 10);
    EXPECT_EQ(placesOn(f.screen), secondPage) << "the page where the caller hung up";
    EXPECT_EQ(textAt(f.screen, 23, 37, 6), "<More>");
  }
}

}  // namespace
}  // namespace vexlot
