// The league in the visit: the game folder's set-up read at the start, and
// the board's snapshot of the week refreshed after each save.
#pragma once

#include "door/os/files.h"
#include "game/league/league_setup.h"

namespace vexlot {

class Game;

// Reads the league of the game folder (the current folder) into
// game.league and sets game.afterSave to write the week's snapshot.  A
// league.cfg or key with problems leaves the visit as it is without a
// league: each problem goes to the error log QUOREL.ERR, where the sysop
// reads what the door passed over.  A snapshot that cannot be written (a
// full disk) is reported there too and the visit goes on: player.dat is
// saved by then, and the next save writes the snapshot.
void loadLeague(Game& game);

// loadLeague when the game folder has a league.cfg.  Without one it only
// looks, here, beside the visit's own code: the league's is laid out apart
// (cmake/cold_text.ld), and a visit without a league never maps it.
inline void startLeague(Game& game) {
  if (quorel::entryStandsAsWritten(kLeagueConfigName)) loadLeague(game);
}

}  // namespace vexlot
