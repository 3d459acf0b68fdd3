// The screens a caller can call up from the machine prompt between spins:
// the odds (key O), the rules (key R) and this board's game configuration
// (key C).  Each waits for a key, then redraws the machine.
#pragma once

#include "game/steps.h"

namespace vexlot {

class Game;

// odds.ans and the least amount a jackpot pays, which is 8 times a new
// player's bankroll whatever the caller holds.
Step ODDSSCREEN(Game& game);

// instr.ans.
Step RULESSCREEN(Game& game);

// The turns a day and the make-up games a day as they stand now (an
// accepted make-up game has lowered the second).
Step CONFIGSCREEN(Game& game);

// Each ends in the machine prompt again, or in LEAVEGAME when the carrier
// went while the screen waited.

}  // namespace vexlot
