#include "game/contest/honours.h"

#include <cstdint>
#include <string>

#include "game/game.h"
#include "game/key_prompt.h"

namespace vexlot {

namespace {}  // namespace

void JACKSCREEN(Game& game) {
  quorel::Door& door = game.door;
  const JackpotRecord& jackpot = game.contest.lastJackpot;

  door.SHOWFILE("jack.ans", 0, 1);
  door.DISPTEXT(jackpot.name + "*} on }" + jackpot.date, {.fg = 15, .row = 6, .centre = 1});
  // The symbol that filled the machine, in a three-by-three block.
  for (const int16_t row : {9, 13, 17})
    for (const int16_t col : {29, 38, 47})
      door.DISPTEXT(jackpot.symbolText, {.fg = jackpot.symbolColour, .row = row, .col = col});
  door.DISPTEXT("`Jackpot Paid`*} -} $" + jackpot.amountText, {.fg = 14, .row = 20, .centre = 1});

  door.FLUSHIN(quorel::kFlushBoth);
  askOneKey(door, {.fg = 7, .row = 23});
}

std::optional<Step> STANDINGS(Game& game) {
  quorel::Door& door = game.door;
  const HighScore& high = game.contest.allTimeHigh;
  const WeekWinner& winner = game.contest.lastWeekWinner;
  // This week's leader is simply the top of the sorted table; a week without
  // players shows an empty name and amount.
  const PlayerRecord leader = game.players.empty() ? PlayerRecord{} : game.players.front();

  door.CLRSCR(0);
  door.DISPTEXT("All Time High Score", {.fg = 9, .row = 4, .centre = 1, .codes = 0});
  door.DISPTEXT(high.name + " *}on} " + high.date + " *}with} $" + high.amountText,
                {.fg = 15, .row = 6, .centre = 1});
  door.DISPTEXT("Last Week's Winner", {.fg = 2, .row = 9, .centre = 1, .codes = 0});
  door.DISPTEXT(winner.name + "*} with} $" + winner.amountText, {.fg = 14, .row = 11, .centre = 1});
  door.DISPTEXT("This Week's Current High", {.fg = 3, .row = 14, .centre = 1, .codes = 0});
  door.DISPTEXT(leader.name + " *}with} $" + leader.bankrollText,
                {.fg = 11, .row = 16, .centre = 1});
  door.DISPTEXT("}P}lay or }Q}uit", {.fg = 14, .row = 20, .centre = 1});

  // No prompt text: the key is read where the question left the cursor.
  askOneKey(door, {.text = {}, .fg = 0, .col = 0});

  if (door.session.carrierLost.value == 1) return Step::kLeaveGame;
  if (door.inputLine == "Q" || door.inputLine == "q") return Step::kLeaveGame;
  return std::nullopt;
}

}  // namespace vexlot
