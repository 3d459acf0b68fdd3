// The top-ten bulletins that the BBS shows its callers: an ANSI file with
// colours and a plain-text file, both rewritten at every exit through the
// game's exit sequence, a caller's hang-up too.
#pragma once

#include <string>
#include <vector>

#include "game/player_record.h"

namespace vexlot {

class Game;

// The bytes of the ANSI bulletin for the table as it stands (sorted,
// highest bankroll first): 24 lines ended by CR LF, the first ten places
// between the headings and the colour reset of the last line.
std::string ansiBulletin(const std::vector<PlayerRecord>& players);

// The bytes of the plain bulletin: the headings, then the first ten names
// (cut to 13 characters) and their amounts in 14-character columns.
std::string plainBulletin(const std::vector<PlayerRecord>& players);

// Replaces both files, the ANSI one at `ansiBulletinPath` first, then the
// plain one at `plainBulletinPath`.  Each is written whole or not at all, so
// a full disk or a crash leaves the previous bulletin in place.  A file that
// cannot be written goes to GAMEERROR.
void BULLETINS(Game& game);

}  // namespace vexlot
