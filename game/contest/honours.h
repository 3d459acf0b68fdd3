// The two screens every caller sees before play: the last jackpot paid, and
// the standings with the question whether to play.
#pragma once

#include <optional>

#include "game/steps.h"

namespace vexlot {

class Game;

// Who won the last jackpot, when, with which symbol (nine times over, as it
// filled the machine) and how much.  Ends at a key or after 270 seconds.
void JACKSCREEN(Game& game);

// The all-time high, last week's winner and this week's leader, then "Play
// or Quit".  Q (either case) or a lost carrier leave through LEAVEGAME;
// anything else, a time-out included, is play: nothing is returned and the
// start-up goes on to FINDPLAYER.
std::optional<Step> STANDINGS(Game& game);

}  // namespace vexlot
