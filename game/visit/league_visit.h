// The league in the visit: the game folder's set-up read at the start, and
// the board's snapshot of the week refreshed after each save.
#pragma once

namespace vexlot {

class Game;

// Reads the league of the game folder (the current folder) into
// game.league and sets game.afterSave to write the week's snapshot.
// Without league.cfg it does nothing else than look for it.  A league.cfg
// or key with problems leaves the visit as it is without a league: each
// problem goes to the error log QUOREL.ERR, where the sysop reads what the
// door passed over.  A snapshot that cannot be written (a full disk) is
// reported there too and the visit goes on: player.dat is saved by then,
// and the next save writes the snapshot.
void startLeague(Game& game);

}  // namespace vexlot
