// The scoreboard: every player of the week, highest bankroll first, under
// the all-time high and last week's winner, a page at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/player_record.h"
#include "game/steps.h"

namespace vexlot {

class Game;

// Sorts the table (keeping the caller on the caller's own record), then
// shows places 1 to 11 on the first page and 20 more on each further page,
// with "<More>" between pages and at the end.  Called from the machine
// prompt (`fromMenu` 1) it redraws the machine and goes back to the prompt;
// called by the exit sequence (`fromMenu` 0) it returns nothing and the
// exit sequence goes on.  A carrier lost on the way leads to LEAVEGAME.
// `closingLine`, when given, stands on row 22 of the last page, under the
// places: the exit's line with the caller's league place.
std::optional<Step> SCOREBOARD(Game& game, std::string_view closingLine = {});

// One place of the list, with its colour markup: the place number, the
// month and day of the last visit, the name, and the amount right-aligned
// so that places 1 to 9 are 54 characters wide.
std::string scoreboardLine(int place, const PlayerRecord& player);

}  // namespace vexlot
