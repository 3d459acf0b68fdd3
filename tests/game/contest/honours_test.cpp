// The jackpot screen and the standings: what a caller reads before play, and
// the play-or-quit answer.
#include "game/contest/honours.h"

#include <gtest/gtest.h>

#include <string>

#include "support/game_fixture.h"
#include "support/prompt_screens.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using std::chrono::seconds;
using testing::GameFixture;
using testing::PromptScreens;
using testing::TempDir;
using testing::textAt;
using testing::trimmedRow;

// The screens of this file run in a directory of their own, where jack.ans
// is looked for.
struct HonoursFixture : GameFixture {
  TempDir dir;
  PromptScreens prompts{link, screen, "<Any Key>"};
  // The screen as the caller had it when asked for a key (the line end after
  // the answer scrolls the local text window).
  const quorel::LocalScreen& atPrompt() {
    EXPECT_EQ(prompts.screens().size(), 1u);
    return prompts.screens().empty() ? screen : prompts.screens().front();
  }
};

const int16_t kSymbolRows[] = {9, 13, 17};
const int16_t kSymbolCols[] = {29, 38, 47};

TEST(Jackscreen, ANewPlayerFileShowsNobodyOnNeverAndThePlaceholderNineTimes) {
  HonoursFixture f;
  f.game.contest = ContestHeader{};
  f.script.callerSends(seconds(1), "x");
  JACKSCREEN(f.game);
  const quorel::LocalScreen& s = f.atPrompt();

  EXPECT_EQ(trimmedRow(s, 6), "Nobody on Never");
  EXPECT_EQ(s.at(6, 33).attr, 0x0F) << "the name in bright white";
  EXPECT_EQ(s.at(6, 40).attr, 0x07) << "the word on in grey";
  for (const int16_t row : kSymbolRows) {
    for (const int16_t col : kSymbolCols) {
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
      EXPECT_EQ(textAt(s, row, col, 3), "JKR");
      EXPECT_EQ(s.at(row, col).attr, 0x09);
      EXPECT_EQ(s.at(row, col + 1).attr, 0x0C);
      EXPECT_EQ(s.at(row, col + 2).attr, 0x0A);
    }
  }
  EXPECT_EQ(trimmedRow(s, 20), "Jackpot Paid - $0");
  const int col = static_cast<int>(s.rowText(20).find('J')) + 1;
  EXPECT_EQ(s.at(20, col).attr, 0x0A) << "Jackpot Paid in bright green";
  EXPECT_EQ(s.at(20, col + 13).attr, 0x07) << "the dash in grey";
  EXPECT_EQ(s.at(20, col + 15).attr, 0x0E) << "the amount in yellow";
  EXPECT_EQ(textAt(s, 23, 35, 9), "<Any Key>");
  EXPECT_EQ(s.at(23, 35).attr, 0x07);
}

TEST(Jackscreen, AJackpotWonEarlierShowsItsWinnerDateAmountAndSymbol) {
  HonoursFixture f;
  TempDir::write("jack.ans", "\x1b[1;33mJACKPOT ART\r\n");
  f.game.contest.lastJackpot = {.name = "Ada Lovelace",
                                .date = "12-20-2026",
                                .amountText = "4,120,000",
                                .symbolText = "7",
                                .symbolColour = 12};
  f.script.callerSends(seconds(1), "x");
  JACKSCREEN(f.game);
  const quorel::LocalScreen& s = f.atPrompt();

  EXPECT_EQ(trimmedRow(s, 1), "JACKPOT ART") << "the screen file under the texts";
  EXPECT_EQ(trimmedRow(s, 6), "Ada Lovelace on 12-20-2026");
  for (const int16_t row : kSymbolRows) {
    for (const int16_t col : kSymbolCols) {
      EXPECT_EQ(textAt(s, row, col, 2), "7 ");
      EXPECT_EQ(s.at(row, col).attr, 0x0C) << "in the symbol's own colour";
    }
  }
  EXPECT_EQ(trimmedRow(s, 20), "Jackpot Paid - $4,120,000");
}

TEST(Jackscreen, KeysTypedAheadDoNotSkipIt) {
  HonoursFixture f;
  TempDir::write("jack.ans", "art\r\n");
  f.link.receive("PP");
  const auto start = f.clock.now();
  f.script.callerSends(seconds(5), "x");
  JACKSCREEN(f.game);
  EXPECT_GE(f.secondsSince(start), 5.0) << "the screen waited for a key pressed while it showed";
}

TEST(Jackscreen, AMissingScreenFileStillShowsTheTexts) {
  HonoursFixture f;
  f.script.callerSends(seconds(3), "x");
  JACKSCREEN(f.game);
  EXPECT_NE(f.link.sent().find("File not found!"), std::string::npos);
  EXPECT_EQ(trimmedRow(f.atPrompt(), 6), "Nobody on Never");
  EXPECT_EQ(trimmedRow(f.atPrompt(), 20), "Jackpot Paid - $0");
}

// A week under way: the honours of earlier weeks and two players this week.
ContestHeader weekUnderWay() {
  ContestHeader h;
  h.allTimeHigh = {"Grace Hopper", "11-30-2026", "9,000,000", 9e6};
  h.lastWeekWinner = {"Bo", "612,000"};
  return h;
}

// After a weekly reset that found no players to take the winner from.
ContestHeader resetWithNoPlayers() {
  ContestHeader h;
  h.lastWeekWinner = {"", ""};
  return h;
}

PlayerRecord player(std::string name, double bankroll, std::string bankrollText) {
  return {std::move(name), "12-21-2026", std::move(bankrollText), bankroll, 1};
}

TEST(Standings, ShowsTheHonours) {
  struct Case {
    const char* name;
    ContestHeader contest;
    std::vector<PlayerRecord> players;
    std::string high, winner, leader;
  };
  const Case cases[] = {
      {"a new player file",
       ContestHeader{},
       {},
       "Nobody on Never with $0",
       "Nobody with $0",
       "with $"},
      {"a week under way",
       weekUnderWay(),
       {player("Ada Lovelace", 1e6, "1,000,000"), player("Cy", 5, "5")},
       "Grace Hopper on 11-30-2026 with $9,000,000",
       "Bo with $612,000",
       "Ada Lovelace with $1,000,000"},
      {"after a weekly reset that found no players",
       resetWithNoPlayers(),
       {},
       "Nobody on Never with $0",
       "with $",
       "with $"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HonoursFixture f;
    f.game.contest = c.contest;
    f.game.players = c.players;
    f.script.callerSends(seconds(1), "P");
    EXPECT_EQ(STANDINGS(f.game), std::nullopt);
    const quorel::LocalScreen& s = f.screen;
    EXPECT_EQ(trimmedRow(s, 4), "All Time High Score");
    EXPECT_EQ(trimmedRow(s, 6), c.high);
    EXPECT_EQ(trimmedRow(s, 9), "Last Week's Winner");
    EXPECT_EQ(trimmedRow(s, 11), c.winner);
    EXPECT_EQ(trimmedRow(s, 14), "This Week's Current High");
    EXPECT_EQ(trimmedRow(s, 16), c.leader);
    EXPECT_EQ(trimmedRow(s, 20), "Play or Quit");
  }
}

TEST(Standings, PlayOrQuit) {
  struct Case {
    const char* name;
    std::string key;  // empty: no key at all
    bool hangUp;
    std::optional<Step> next;
  };
  const Case cases[] = {
      {"P plays", "P", false, std::nullopt},
      {"any other key plays", "x", false, std::nullopt},
      {"Q quits", "Q", false, Step::kLeaveGame},
      {"q quits like Q", "q", false, Step::kLeaveGame},
      {"a time-out plays", "", false, std::nullopt},
      {"a lost carrier leaves", "", true, Step::kLeaveGame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HonoursFixture f;
    // The door's own idle limit is longer here, so that the prompt's
    // time-out is what ends the wait.
    f.door.inactivityLimit = 600;
    if (!c.key.empty()) f.script.callerSends(seconds(1), c.key);
    if (c.hangUp) f.script.callerHangsUp(seconds(1));
    const auto start = f.clock.now();
    EXPECT_EQ(STANDINGS(f.game), c.next);
    if (c.key.empty() && !c.hangUp) {
      EXPECT_NEAR(f.secondsSince(start), 271, 1.5);
    }
  }
}

}  // namespace
}  // namespace vexlot
