// A spin from the bet to the settlement: what is refused, what the money
// does, what the caller reads, the jackpot and the broke and hang-up exits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace vexlot {
namespace {

using quorel::makeLocalTime;
using testing::GameFixture;

const std::string E = "\x1b";

// Only the top row wins.
const char* const kTopRowOfSevens = "777 FSP SPF";
// No line wins.
const char* const kNothing = "FSP 7$B SF7";

// Row 18 as it should read with `text` centred on it.
std::string centredRow(const std::string& text) {
  // Columns count from 1, so col - 1 blanks come first. For "Lose $100", nine long, col is 35: 34
  // blanks, the text, then 37 blanks. An odd remainder goes to the right.
  const size_t col = (80 - text.size()) / 2;
  return std::string(col - 1, ' ') + text + std::string(80 - (col - 1) - text.size(), ' ');
}

const std::string kBlankRow(80, ' ');

// TAKEBET reads the answer, uses up a turn and draws the window; SETTLESPIN then moves the money
// and writes the result on row 18. The top row of sevens pays 8 times the bet, so 100 wins 800 and
// 12.5 wins 100.
TEST(Settlespin, MoneyAndResult) {
  struct Case {
    const char* name;
    double bankroll;
    std::string answer;
    std::string window;
    double bankrollAfter;
    std::string bankrollText;
    std::string result;
    uint8_t resultAttr;
  };
  const Case cases[] = {
      {"a win costs nothing", 1000, "100", kTopRowOfSevens, 1800, "1,800", "Win $800", 0x0B},
      {"a loss takes the bet", 1000, "100", kNothing, 900, "900", "Lose $100", 0x0C},
      {"a fractional bet makes the bankroll fractional, grouped in its whole part", 2000, "765.5",
       kNothing, 1234.5, "1,234.5", "Lose $765.5", 0x0C},
      {"a win on a fraction", 1000, "12.5", kTopRowOfSevens, 1100, "1,100", "Win $100", 0x0B},
      {"an answer with a comma ends at the comma", 1000, "1,000", kNothing, 999, "999", "Lose $1",
       0x0C},
      {"an answer that starts with a dollar sign bets 0", 1000, "$5", kNothing, 1000, "1,000",
       "Lose $0", 0x0C},
      {"a word bets 0", 1000, "QUIT", kNothing, 1000, "1,000", "Lose $0", 0x0C},
      {"big amounts get their commas", 500000, "100000", "BBB BBB BBB", 12500000, "12,500,000",
       "Win $12,000,000", 0x0B},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture f;
    f.game.liveBankroll = c.bankroll;
    // Has to be set before TAKEBET, which is where the cells are drawn.
    f.nextWindow(c.window);
    EXPECT_EQ(f.game.TAKEBET(c.answer), Step::kPlayLoop);
    EXPECT_EQ(f.game.turnsLeft, 24);
    EXPECT_EQ(f.game.SETTLESPIN(), Step::kReadCommand);
    // Compared exactly: the fractions used are halves, which a double holds without rounding.
    EXPECT_EQ(f.game.liveBankroll, c.bankrollAfter);
    EXPECT_EQ(f.game.liveBankrollText, c.bankrollText);
    // The player's record has to follow the live bankroll, both as a number and as text.
    EXPECT_EQ(f.game.currentRecord().bankroll, c.bankrollAfter);
    EXPECT_EQ(f.game.currentRecord().bankrollText, c.bankrollText);
    EXPECT_EQ(f.screen.rowText(18), centredRow(c.result));
    // The first letter of the result, which carries the colour: 0x0B is bright cyan for a win,
    // 0x0C bright red for a loss.
    EXPECT_EQ(f.screen.at(18, static_cast<int>(80 - c.result.size()) / 2).attr, c.resultAttr);
  }
}

TEST(Settlespin, EachSpinStartsFromNothing) {
  // A big win, then a loss: the loss must not be paid with the old line wins,
  // and its shorter texts must leave nothing of the longer ones behind.
  GameFixture f;
  f.game.liveBankroll = 500000;
  f.nextWindow("BBB BBB BBB");
  f.game.TAKEBET("100000");
  f.game.SETTLESPIN();
  f.game.SHOWSTATUS();
  // Offset 24 is column 25. The win is 120 times 100,000, added to the 500,000 at the start.
  EXPECT_EQ(f.screen.rowText(20).substr(24, 10), "12,500,000");

  f.nextWindow(kNothing);
  EXPECT_EQ(f.game.TAKEBET("100"), Step::kPlayLoop);
  EXPECT_EQ(f.game.SETTLESPIN(), Step::kReadCommand);
  EXPECT_EQ(f.game.liveBankroll, 12499900);
  EXPECT_EQ(f.screen.rowText(18), centredRow("Lose $100"));
  EXPECT_EQ(f.screen.rowText(20), kBlankRow) << "the bankroll field is cleared for the prompt";
  // SETTLESPIN leaves row 20 blank, so the status has to be drawn again before the bankroll can be
  // read there.
  f.game.SHOWSTATUS();
  EXPECT_EQ(f.screen.rowText(20).substr(24, 11), "12,499,900 ");
}

// An empty answer repeats the last bet, and before the first one that is 0. The window wins its
// top row, but 8 times 0 is 0, so the spin is reported as a loss of 0 and the bankroll stays.
TEST(Settlespin, EnterAloneAtTheFirstPromptSpinsForNothing) {
  GameFixture f;
  f.nextWindow(kTopRowOfSevens);
  EXPECT_EQ(f.game.TAKEBET(""), Step::kPlayLoop);
  // Moves to row 17, column 25, writes the 0 in bright green on black and resets the colours.
  EXPECT_NE(f.link.sent().find(E + "[17;25f" + E + "[1;32;40m0" + E + "[0m"), std::string::npos)
      << "the bet of 0 is shown in the input field";
  EXPECT_EQ(f.game.machine.paylines[0].lineHit, 1) << "the top row is marked";
  EXPECT_EQ(f.game.SETTLESPIN(), Step::kReadCommand);
  EXPECT_EQ(f.game.liveBankroll, 1000);
  EXPECT_EQ(f.screen.rowText(18), centredRow("Lose $0"));
  EXPECT_EQ(f.screen.rowText(17), kBlankRow) << "the input field is cleared for the next bet";
}

// The bankroll is 1000 here, so 1000.01 is refused for a single cent. The last case shows that
// leading blanks and a plus sign belong to the number and are not read as 0.
TEST(Takebet, RefusedBets) {
  struct Case {
    const char* name;
    std::string answer;
    double bet;
  };
  const Case cases[] = {
      {"a time-out reads as -1", "-1", -1},
      {"more than the bankroll", "1000.01", 1000.01},
      {"blanks and a sign before the number", "  +5000", 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture f;
    const auto start = f.clock.now();
    // A refused bet goes back to the prompt and never reaches the draw, which is why the turns and
    // draws below are untouched.
    EXPECT_EQ(f.game.TAKEBET(c.answer), Step::kReadCommandPrompt);
    EXPECT_EQ(f.game.machine.bet, c.bet) << "a refused bet keeps its value";
    EXPECT_EQ(f.game.turnsLeft, 25) << "no turn is used";
    EXPECT_EQ(f.drawsTaken, 0) << "nothing is drawn";
    EXPECT_NE(
        f.link.sent().find(E + "[17;25f" + E + "[1;31;40m" + E + "[5;31;40m - Invalid Bet! -"),
        std::string::npos)
        << "shown blinking in red";
    EXPECT_GT(f.secondsSince(start), 1.8);
    EXPECT_LT(f.secondsSince(start), 2.0) << "two pauses of just under a second";
    EXPECT_EQ(f.screen.rowText(17), kBlankRow) << "and taken away again";
  }
}

TEST(Takebet, EnterAloneBetsTheRefusedAmountAgain) {
  GameFixture f;
  EXPECT_EQ(f.game.TAKEBET("5000"), Step::kReadCommandPrompt);
  // Empties what was sent so far, so that the searches below see the second call alone.
  f.link.take();
  EXPECT_EQ(f.game.TAKEBET(""), Step::kReadCommandPrompt);
  // The refused amount was kept as the bet, so Enter alone offers 5000 again and meets the same
  // limit.
  EXPECT_EQ(f.game.machine.bet, 5000);
  EXPECT_NE(f.link.sent().find(E + "[17;25f" + E + "[1;32;40m5000" + E + "[0m"), std::string::npos)
      << "the amount is shown in green, without commas, before it is refused";
  EXPECT_NE(f.link.sent().find("Invalid Bet!"), std::string::npos);
}

TEST(Settlespin, LosingTheWholeBankrollEndsTheVisitAtTheBrokePrompt) {
  GameFixture f;
  f.nextWindow(kNothing);
  // A bet equal to the bankroll is accepted; only a higher one is refused.
  f.game.TAKEBET("1000");
  f.link.take();
  // The key comes one second into the prompt, so a visit that ends within three seconds shows that
  // the key ended it and not a time-out.
  f.script.callerSends(std::chrono::seconds(1), "x");
  const auto start = f.clock.now();
  EXPECT_EQ(f.game.SETTLESPIN(), Step::kLeaveGame);
  EXPECT_LT(f.secondsSince(start), 3) << "any key ends the prompt";
  // The live bankroll and the record are both brought to 0 before the visit ends.
  EXPECT_EQ(f.game.liveBankroll, 0);
  EXPECT_EQ(f.game.currentRecord().bankroll, 0);
  EXPECT_EQ(f.game.currentRecord().bankrollText, "0");
  EXPECT_NE(f.link.sent().find(E + "[15;35f" + E + "[1;37;40m<Any Key>"), std::string::npos);
  EXPECT_EQ(f.link.sent().find("Lose"), std::string::npos) << "the losing result is not shown";
  EXPECT_EQ(f.screen.rowText(18), kBlankRow);
}

TEST(Settlespin, ALostCarrierLeavesAfterTheMoneyIsSettled) {
  GameFixture f;
  f.nextWindow(kNothing);
  f.game.TAKEBET("100");
  f.door.CARRLOST();  // the caller hung up while the machine was drawn
  // The loss is booked first, 1000 - 100 = 900, and only then does the lost carrier end the visit,
  // so hanging up doesn't save the bet.
  EXPECT_EQ(f.game.SETTLESPIN(), Step::kLeaveGame);
  EXPECT_EQ(f.game.liveBankroll, 900);
  EXPECT_EQ(f.game.currentRecord().bankroll, 900) << "saved with the rest on the way out";
  EXPECT_EQ(f.screen.rowText(18), kBlankRow) << "no result is shown";
}

TEST(Jackpot, NineWildsOnTheRaisedBet) {
  GameFixture f;
  f.game.liveBankroll = 500000;
  // A jackpot raises the bet to this amount. The live bankroll is set just as high, so the stake
  // is covered.
  f.game.visitStartBankroll = 500000;
  // 25 turns a day and one player: 7 x 25 x 3 = 525 draws, one of them 77.
  // Cell 1 draws the wild; the other cells' own draws (faces) are replaced.
  f.draws = {77.5 / 525, GameFixture::rndForRoll(81, 83)};
  // With the wild's draw this makes nine cell draws, which follow the jackpot's own draw in the
  // queue.
  for (int k = 2; k <= 9; ++k) f.draws.push_back(GameFixture::rndForRoll(1, 83));
  // What row 17 shows while the banner blinks there.
  std::vector<std::vector<quorel::Cell>> bannerRows;
  // SETTLESPIN takes the banner away before it returns, so the row is copied while output is being
  // sent. The hook refers to locals of this test and stays in place for the second spin.
  f.link.onSend = [&](std::string_view) {
    if (f.screen.rowText(17).substr(24, 11) != "  JACKPOT  ") return;
    std::vector<quorel::Cell> row;
    for (int col = 25; col <= 35; ++col) row.push_back(f.screen.at(17, col));
    bannerRows.push_back(row);
  };

  EXPECT_EQ(f.game.TAKEBET("100"), Step::kPlayLoop);
  EXPECT_EQ(f.drawsTaken, 10) << "one draw for the jackpot and one for each cell";
  EXPECT_EQ(f.game.machine.jackpotSpin, 1);
  EXPECT_EQ(f.game.machine.jackpotDraw, 77);
  EXPECT_EQ(f.game.machine.bet, 500000) << "the bet is raised to the visit's starting bankroll";
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(f.game.machine.cell(k).cellText, "~J~^K^R") << k;

  const auto start = f.clock.now();
  EXPECT_EQ(f.game.SETTLESPIN(), Step::kReadCommand);
  // Eight lines of wilds pay 1 each, so the win is 8 * 500,000, on the raised bet and not on the
  // 100 that was typed.
  EXPECT_EQ(f.game.machine.lastWin, 4000000);
  EXPECT_EQ(f.game.liveBankroll, 4500000);
  EXPECT_EQ(f.screen.rowText(18), centredRow("Win $4,000,000"));
  EXPECT_GT(f.secondsSince(start), 2.8) << "the banner stays three pauses";
  EXPECT_EQ(f.screen.rowText(17), kBlankRow) << "and is taken away";
  ASSERT_FALSE(bannerRows.empty()) << "the banner was shown at row 17, column 25";
  const std::vector<quorel::Cell>& banner = bannerRows.front();
  // The banner starts with two blanks, so index 2 is the J. In 0x89 the high bit is blink and 9 is
  // bright blue.
  EXPECT_EQ(banner[2].attr, 0x89) << "J blinks in bright blue";
  EXPECT_EQ(banner[3].attr, 0x0F) << "A in bright white: a span blinks only with its own %";
  EXPECT_EQ(banner[4].attr, 0x89) << "C blinks in bright blue";
  EXPECT_EQ(banner[8].attr, 0x89) << "T blinks in bright blue";

  // The record holds the amount won, not the new bankroll, and the symbol in its markup form with
  // the colour apart.
  const JackpotRecord& jackpot = f.game.contest.lastJackpot;
  EXPECT_EQ(jackpot.name, "Ada Lovelace");
  EXPECT_EQ(jackpot.date, "12-22-2026");
  EXPECT_EQ(jackpot.amountText, "4,000,000");
  EXPECT_EQ(jackpot.symbolText, "~J~^K^R");
  EXPECT_EQ(jackpot.symbolColour, 10);

  // The next spin: the raised bet stays, and the jackpot is not told again.
  f.game.contest.lastJackpot.date = "recorded";
  f.link.take();
  f.nextWindow(kNothing);
  EXPECT_EQ(f.game.TAKEBET(""), Step::kPlayLoop);
  EXPECT_NE(f.link.sent().find("500000"), std::string::npos);
  // Ten more draws: the jackpot is drawn for on every spin, also right after one.
  EXPECT_EQ(f.drawsTaken, 20);
  EXPECT_EQ(f.game.machine.jackpotSpin, 0);
  EXPECT_EQ(f.game.SETTLESPIN(), Step::kReadCommand);
  // A plain loss at the raised bet: 4,500,000 - 500,000.
  EXPECT_EQ(f.game.liveBankroll, 4000000);
  EXPECT_EQ(f.game.contest.lastJackpot.date, "recorded");
}

TEST(Jackpot, TheDrawAndItsSpread) {
  struct Case {
    const char* name;
    int players;
    float turnsPerDay;
    // A draw is this fraction of the number of draws, rounded down, so 77.5 / 525 lands in the
    // middle of draw 77 and rounding can't move it. For 3 turns and 7 players there are 63 draws,
    // 0 to 62.
    double rnd;
    float spread;
    bool jackpot;
  };
  const Case cases[] = {
      {"3 turns and 7 players: the highest draw is 62", 7, 3, 0.9999999, 3, false},
      {"3 turns and 8 players: 84 draws", 8, 3, 77.5 / 84, 4, true},
      {"fewer than six players count as six", 2, 25, 77.5 / 525, 3, true},
      {"the draw just below 77", 1, 25, 76.5 / 525, 3, false},
      {"the draw just above 77", 1, 25, 78.5 / 525, 3, false},
      {"11 players: half rounded down", 11, 25, 77.5 / 875, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture f;
    f.game.players.resize(static_cast<size_t>(c.players));
    f.game.turnsPerDay = c.turnsPerDay;
    f.nextWindow(kNothing, c.rnd);
    // Called without TAKEBET, since the jackpot draw depends on the turns and players and not on a
    // bet.
    f.game.SPIN();
    EXPECT_EQ(f.game.machine.jackpotSpread, c.spread);
    EXPECT_EQ(f.game.machine.jackpotSpin, c.jackpot ? 1 : 0);
  }
}

TEST(Jackpot, ABetAboveTheStartingBankrollIsNotLowered) {
  GameFixture f;
  f.game.liveBankroll = 2000;
  f.game.visitStartBankroll = 1000;
  // One player and 25 turns give 525 draws, so this is the jackpot.
  f.nextWindow(kNothing, 77.5 / 525);
  f.game.TAKEBET("1500");
  EXPECT_EQ(f.game.machine.jackpotSpin, 1);
  // The raise works upwards only: 1500 is already above the 1000 the visit began with.
  EXPECT_EQ(f.game.machine.bet, 1500);
}

}  // namespace
}  // namespace vexlot
