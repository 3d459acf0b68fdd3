// One spin of the machine: the bet, the draw of the nine cells, and the
// settlement that moves the money and shows the result.
#include <cmath>

#include "door/text/text_values.h"
#include "game/amounts.h"
#include "game/dos_date.h"
#include "game/game.h"
#include "game/key_prompt.h"

namespace vexlot {

namespace {

// The input field below the window, where bets are typed and refused and
// the jackpot banner blinks.
constexpr int16_t kFieldRow = 17, kFieldCol = 25, kFieldWidth = 31;

}  // namespace

Step Game::TAKEBET(const std::string& answer) {
  quorel::Door& d = door;
  Machine& m = machine;
  // Even a refused answer takes the last win's marks down.
  UNMARKLINES();

  if (answer.empty()) {
    // Enter alone bets the last amount again, a refused one too.
    d.DISPTEXT(plainDigits(m.bet), {.fg = 10, .row = kFieldRow, .col = kFieldCol});
  } else {
    m.bet = quorel::numericValue(answer);
  }

  if (m.bet > liveBankroll || m.bet < 0) {
    d.CLRMOL(kFieldRow, kFieldCol, kFieldWidth, 0);
    d.DISPTEXT(" - Invalid Bet! -",
               {.fg = 12, .bg = 0, .blink = 1, .row = kFieldRow, .col = kFieldCol});
    d.WAITSECS(2);
    d.CLRMOL(kFieldRow, kFieldCol, kFieldWidth, 0);
    return Step::kReadCommandPrompt;
  }

  turnsLeft -= 1;
  for (Payline& line : m.paylines) line.lineWin = 0;
  SPIN();
  EVALLINES(m);
  DRAWCELLS();
  MARKLINES();
  return Step::kPlayLoop;
}

void Game::SPIN() {
  Machine& m = machine;
  m.jackpotSpin = 0;

  // The more players this week, the rarer the jackpot; playerCount counts
  // the caller too.
  m.jackpotSpread = std::floor(0.5f * static_cast<float>(playerCount()));
  if (m.jackpotSpread < kLeastJackpotSpread) m.jackpotSpread = kLeastJackpotSpread;
  m.jackpotDraw = std::floor(RND() * kJackpotDrawFactor * turnsPerDay * m.jackpotSpread);
  if (m.jackpotDraw == kJackpotTarget) {
    m.jackpotSpin = 1;
    // A small bet is raised to the visit's starting bankroll, and stays so.
    if (m.bet < visitStartBankroll) m.bet = visitStartBankroll;
  }

  m.rollRange = currentRecord().gamesThisWeek == 1 ? kFirstGameRollRange : kNormalRollRange;

  for (int k = 1; k <= 9; ++k) {
    // Every cell takes its number, even when a jackpot then copies cell 1.
    float roll = static_cast<float>(std::floor(RND() * m.rollRange) + 1);
    if (m.jackpotSpin == 1 && k > 1) roll = m.cell(1).cellRoll;
    m.setCell(k, roll, symbolForRoll(roll));
  }

  for (Payline& line : m.paylines) line.lineHit = 0;
}

Step Game::SETTLESPIN() {
  quorel::Door& d = door;
  Machine& m = machine;

  m.lastWin = 0;
  for (const Payline& line : m.paylines) m.lastWin += line.lineWin;
  // A spin that wins anywhere costs nothing.
  liveBankroll += m.lastWin;
  if (m.lastWin == 0) liveBankroll -= m.bet;

  PlayerRecord& record = currentRecord();
  record.bankroll = liveBankroll;
  record.bankrollText = COMMAS(plainDigits(liveBankroll));
  liveBankrollText = record.bankrollText;

  if (liveBankroll == 0) {
    // Broke: the losing spin's result is never shown.
    askOneKey(d, {.fg = 15, .row = 15});
    return Step::kLeaveGame;
  }
  if (d.session.carrierLost.value == 1) return Step::kLeaveGame;

  m.winText = COMMAS(plainDigits(m.lastWin));
  m.resultText = "Win $" + m.winText;
  m.resultColour = 11;
  m.betText = COMMAS(plainDigits(m.bet));
  if (m.lastWin == 0) {
    m.resultText = "Lose $" + m.betText;
    m.resultColour = 12;
  }

  d.CLRMOL(kFieldRow, kFieldCol, kFieldWidth, 0);
  if (m.jackpotSpin == 1) {
    d.DISPTEXT("  J}A}C}K}P}O}T  ",
               {.fg = 9, .bg = 0, .blink = 1, .row = kFieldRow, .col = kFieldCol, .codes = 1});
    d.WAITSECS(3);
    d.CLRMOL(kFieldRow, kFieldCol, kFieldWidth, 0);
    JackpotRecord& jackpot = contest.lastJackpot;
    jackpot.name = record.name;
    jackpot.date = dosDate(d.clock().now());
    jackpot.amountText = m.winText;
    jackpot.symbolText = m.cell(1).cellText;
    jackpot.symbolColour = m.cell(1).cellColour;
  }

  d.CLRMOL(18, 24, 32, 0);
  d.CLRMOL(20, 25, 31, 0);
  d.DISPTEXT(m.resultText, {.fg = m.resultColour, .bg = 0, .row = 18, .centre = 1, .codes = 0});
  return Step::kReadCommand;
}

}  // namespace vexlot
