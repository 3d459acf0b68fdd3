// The game's one way out: every exit the game itself takes ends here.
#pragma once

namespace vexlot {

class Game;

// Sorts and saves the player file, shows the final scoreboard (skipped once
// the carrier is gone), rewrites the bulletins, says "Returning To"
// the board and hands the caller back through the door's quiet exit.  Never
// returns: DOOREXIT ends the program.
[[noreturn]] void LEAVEGAME(Game& game);

// What a stop of the door's own (the sysop's F8, the keyboard left idle, the
// caller's time used up) keeps of the visit, as a lost carrier's exit does:
// the player file sorted and saved, the bulletins rewritten.  The door then
// says why and exits as it always has.  A failed save stops the game here.
void keepVisitForDoorStop(Game& game);

}  // namespace vexlot
