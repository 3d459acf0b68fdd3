#include "game/visit/leave_game.h"

#include <string>

#include "door/os/errors.h"
#include "game/contest/bulletins.h"
#include "game/contest/player_file.h"
#include "game/contest/scoreboard.h"
#include "game/game.h"
#include "game/game_error.h"
#include "game/visit/league_screen.h"

namespace vexlot {

namespace {

// The visit saved and the bulletins rewritten, with the final scoreboard
// between them when the caller is there to see it.
void keepVisit(Game& game, bool finalScoreboard) {
  try {
    SORTPLAYERS(game);
    // The visit is on disk before anything else can go wrong.
    SAVEPLAYERS(game);
    // A carrier lost at the final scoreboard changes nothing that was saved.
    if (finalScoreboard && game.door.session.carrierLost.value != 1) {
      game.fromMenu = 0;
      SCOREBOARD(game, game.league ? leagueExitLine(game) : std::string());
    }
    // Whether or not the caller is still there: the board shows the files
    // to the next callers, and writing them shows this one nothing.
    BULLETINS(game);
  } catch (const quorel::RunError& error) {
    // A save that failed stops the program here, without the door's exit:
    // the board gets no drop file back from a visit that was not saved.
    GAMEERROR(game, error);
  }
}

}  // namespace

void keepVisitForDoorStop(Game& game) {
  keepVisit(game, false);
}

void LEAVEGAME(Game& game) {
  quorel::Door& door = game.door;
  keepVisit(game, true);
  door.CLRSCR(0);
  door.DISPTEXT("~Returning To~ " + door.session.bbsName, {.fg = 15, .row = 7, .col = 2});
  door.DOOREXIT(quorel::kExitQuietly);
}

}  // namespace vexlot
