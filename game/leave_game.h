// The game's one way out: every exit the game itself takes ends here.
#pragma once

namespace vexlot {

class Game;

// Sorts and saves the player file, shows the final scoreboard (skipped once
// the carrier is gone), rewrites the bulletins, says "Returning To"
// the board and hands the caller back through the door's quiet exit.  Never
// returns: DOOREXIT ends the program.
[[noreturn]] void LEAVEGAME(Game& game);

}  // namespace vexlot
