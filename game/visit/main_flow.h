// The visit itself: from the intro screen to the hand-back, the machine
// prompt and its commands in between.
#pragma once

#include <string_view>

#include "game/steps.h"

namespace quorel {
struct StartupEnvironment;
}

namespace vexlot {

class Game;

// The game's part of start-up, set before the door starts: its name and
// version for the door's texts, and the idle limit.
void setProgramIdentity(Game& game);

// The whole visit as the board starts it: the game's identity, the door's
// start-up from the command tail, the game's lines of the configuration
// file, then the visit.  Never returns: it ends in quorel::ProgramEnd.
[[noreturn]] void GAMEMAIN(Game& game, std::string_view commandTail,
                           quorel::StartupEnvironment& environment);

// Everything after the door's start-up and the game's configuration lines:
// the terminal probe, the intro, the player file, the jackpot and standings
// screens, the login, then game after game until the caller leaves.  Never
// returns: every way out ends in LEAVEGAME, GAMEERROR or the door's exit.
[[noreturn]] void playVisit(Game& game);

// The named steps of the flow, run one after another from `first`.
[[noreturn]] void runSteps(Game& game, Step first);

Step STARTVISIT(Game& game);
Step STARTGAME(Game& game);
Step PLAYLOOP(Game& game);
// The machine prompt: `showStatus` false after a refused bet.
Step READCOMMAND(Game& game, bool showStatus);

}  // namespace vexlot
