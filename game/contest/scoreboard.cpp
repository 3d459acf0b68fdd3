#include "game/contest/scoreboard.h"

#include <cstdint>

#include "game/contest/fill_blanks.h"
#include "game/contest/player_file.h"
#include "game/game.h"
#include "game/key_prompt.h"

namespace vexlot {

namespace {

constexpr int16_t kFirstListRow = 10;  // the row before the first place
constexpr int16_t kLastListRow = 21;

// False when the carrier went at the prompt: the caller has gone, and the
// pages after it would be drawn for nobody (a long week has thousands).
bool morePrompt(quorel::Door& door, int16_t fg) {
  door.FLUSHIN(quorel::kFlushBoth);
  askOneKey(door, {.text = "<More>", .fg = fg, .row = 23, .col = 37});
  if (door.session.carrierLost.value == 1) return false;
  door.CLRSCR(0);
  return true;
}

}  // namespace

std::string scoreboardLine(int place, const PlayerRecord& player) {
  const int fill = 55 - static_cast<int>(player.name.size() + player.bankrollText.size() + 14);
  return "^" + std::to_string(place) + "^ }-}  *}" + player.lastPlayDate.substr(0, 5) + "}  " +
         player.name + fillBlanks(fill) + "{${{" + player.bankrollText + "{";
}

std::optional<Step> SCOREBOARD(Game& game, std::string_view closingLine) {
  quorel::Door& door = game.door;

  SORTPLAYERS(game);

  door.CLRSCR(0);
  door.DISPTEXT("\xB2\xB1\xB0  -=-= SCOREBOARD =-=-  \xB0\xB1\xB2",
                {.fg = 15, .bg = 4, .row = 1, .centre = 1, .codes = 0});
  const HighScore& high = game.contest.allTimeHigh;
  const WeekWinner& winner = game.contest.lastWeekWinner;
  door.DISPTEXT("All Time High Score", {.fg = 9, .row = 3, .centre = 1, .codes = 0});
  door.DISPTEXT(high.name + "*} on }" + high.date + "*} with} $" + high.amountText,
                {.fg = 15, .row = 4, .centre = 1});
  door.DISPTEXT("Last Week's Winner", {.fg = 2, .row = 6, .centre = 1, .codes = 0});
  door.DISPTEXT(winner.name + " *}with} $" + winner.amountText, {.fg = 14, .row = 7, .centre = 1});
  door.DISPTEXT("- Current Scores -", {.fg = 13, .row = 9, .centre = 1, .codes = 0});

  // 11 places fit under the headings, 20 on each page after.
  int16_t row = kFirstListRow;
  for (int i = 0; i < game.playerCount(); ++i) {
    if (row == kLastListRow) {
      row = 1;
      if (!morePrompt(door, 7)) return Step::kLeaveGame;
    }
    ++row;
    door.DISPTEXT(scoreboardLine(i + 1, game.players[static_cast<size_t>(i)]),
                  {.fg = 11, .row = row, .centre = 1});
  }
  // Row 22 is below the last place of any page.
  if (!closingLine.empty())
    door.DISPTEXT(closingLine, {.fg = 10, .row = kLastListRow + 1, .centre = 1, .codes = 0});
  if (!morePrompt(door, 9)) return Step::kLeaveGame;
  if (game.fromMenu == 1) {
    game.fromMenu = 0;
    door.SHOWFILE("slot.ans", 0, 1);
    return Step::kReadCommand;
  }
  return std::nullopt;
}

}  // namespace vexlot
