// The league in the visit, when the game folder is in one: the key L at the
// machine prompt and its screen of the league's standings, the key's place
// in the machine's legend, and the exit scoreboard's line with the caller's
// league place.  Without a league each of them shows nothing; its callers
// look at game.league first all the same: this code is laid out with the
// league's (cmake/cold_text.ld), away from the pages a visit runs.
#pragma once

#include <string>

#include "game/steps.h"

namespace vexlot {

class Game;

// Redraws the machine's legend on row 23 with "L League" among the keys,
// over the legend slot.ans has drawn; nothing without a league.
void drawLeagueKey(Game& game);

// The key L: the newest table kept, its first ten places with each
// player's board and this board's players marked, and the caller's own
// place; then back to the machine prompt as the scoreboard goes.
Step LEAGUESCREEN(Game& game);

// The exit scoreboard's line: the caller's league place, or that the hub's
// table does not hold the caller yet or has not come; empty without a
// league.
std::string leagueExitLine(Game& game);

}  // namespace vexlot
