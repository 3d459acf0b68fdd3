#include "game/leave_game.h"

#include "door/platform/errors.h"
#include "game/bulletins.h"
#include "game/game.h"
#include "game/game_error.h"
#include "game/player_file.h"
#include "game/scoreboard.h"

namespace vexlot {

void keepVisitForDoorStop(Game& game) {
  try {
    SORTPLAYERS(game);
    SAVEPLAYERS(game);
    BULLETINS(game);
  } catch (const quorel::RunError& error) {
    GAMEERROR(game, error);
  }
}

void LEAVEGAME(Game& game) {
  quorel::Door& door = game.door;
  try {
    for (;;) {
      SORTPLAYERS(game);
      // The visit is on disk before anything else can go wrong.
      SAVEPLAYERS(game);
      if (door.session.carrierLost.value == 1) break;
      game.fromMenu = 0;
      // The carrier went while the final scoreboard waited: the exit starts
      // over and saves once more.
      if (SCOREBOARD(game) == Step::kLeaveGame) continue;
      break;
    }
    // Whether or not the caller is still there: the board shows the files
    // to the next callers, and writing them shows this one nothing.
    BULLETINS(game);
  } catch (const quorel::RunError& error) {
    // A save that failed stops the program here, without the door's exit:
    // the board gets no drop file back from a visit that was not saved.
    GAMEERROR(game, error);
  }
  door.CLRSCR(0);
  door.DISPTEXT("~Returning To~ " + door.session.bbsName, {.fg = 15, .row = 7, .col = 2});
  door.DOOREXIT(quorel::kExitQuietly);
}

}  // namespace vexlot
