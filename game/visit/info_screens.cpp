/*
 * Draws the screens a caller opens from the machine prompt and leads back to it. Each one clears
 * the screen, draws, waits in askOneKey and returns what backToMachine decides, so the step loop
 * goes on to the next command or leaves the game.
 */
#include "game/visit/info_screens.h"

#include <cstdint>
#include <string>

#include "game/amounts.h"
#include "game/game.h"
#include "game/key_prompt.h"
#include "game/visit/league_screen.h"

namespace vexlot {

namespace {

// A jackpot pays at least this many starting bankrolls.
constexpr double kJackpotMinimumFactor = 8;

// A number as BASIC prints it: a blank in front unless it is negative.
std::string numberText(float value) {
  // 25 becomes " 25" and -3 becomes "-3"; zero gets the blank too.
  return (value < 0 ? "" : " ") + plainDigits(value);
}

// The carrier is checked first, so nothing more is drawn once it is gone. The league legend must
// follow slot.ans, whose own legend it covers.
Step backToMachine(Game& game) {
  quorel::Door& door = game.door;
  if (door.session.carrierLost.value == 1) return Step::kLeaveGame;
  door.CLRSCR(0);
  door.SHOWFILE("slot.ans", 0, 1);
  if (game.league) drawLeagueKey(game);
  return Step::kReadCommand;
}

}  // namespace

Step ODDSSCREEN(Game& game) {
  quorel::Door& door = game.door;
  door.CLRSCR(0);
  door.SHOWFILE("odds.ans", 0, 1);
  const std::string minimum = COMMAS(plainDigits(kJackpotMinimumFactor * kStartBankroll));
  door.DISPTEXT("*@Pays a Minimum @$" + minimum, {.fg = 14, .row = 20, .centre = 1});
  askOneKey(door, {.fg = 7, .row = 23});
  return backToMachine(game);
}

Step RULESSCREEN(Game& game) {
  quorel::Door& door = game.door;
  door.CLRSCR(0);
  door.SHOWFILE("instr.ans", 0, 1);
  askOneKey(door, {.fg = 7, .row = 22});
  return backToMachine(game);
}

Step CONFIGSCREEN(Game& game) {
  quorel::Door& door = game.door;
  door.CLRSCR(0);
  door.DISPTEXT("GAME CONFIGURATION", {.fg = 14, .row = 6, .centre = 1, .codes = 0});
  door.DISPTEXT("@Turns Per Day =@" + numberText(game.turnsPerDay),
                {.fg = 15, .row = 9, .centre = 1});
  door.DISPTEXT(numberText(game.makeUpAllowance) + " @Make-Up Games Per Day@",
                {.fg = 15, .row = 11, .centre = 1});
  askOneKey(door, {.fg = 9, .row = 22});
  return backToMachine(game);
}

}  // namespace vexlot
