/*
 * Runs a visit from the door's start-up to the hand-back. GAMEMAIN starts the door and reads the
 * configuration, playVisit loads the week and the players and finds the caller, and runSteps then
 * calls one step function after another, each returning the next Step, until LEAVEGAME ends the
 * loop. The steps share their state through the Game, above all the turns left and the bankroll.
 */
#include "game/visit/main_flow.h"

#include "door/lifecycle/door_init.h"
#include "door/text/text_values.h"
#include "game/contest/honours.h"
#include "game/contest/player_file.h"
#include "game/contest/scoreboard.h"
#include "game/contest/week.h"
#include "game/game.h"
#include "game/game_error.h"
#include "game/key_prompt.h"
#include "game/visit/game_config.h"
#include "game/visit/info_screens.h"
#include "game/visit/league_screen.h"
#include "game/visit/league_visit.h"
#include "game/visit/leave_game.h"

namespace vexlot {

namespace {

bool carrierLost(const Game& game) {
  return game.door.session.carrierLost.value == 1;
}

}  // namespace

void setProgramIdentity(Game& game) {
  game.door.session.programName = "Vexlot";
  game.door.session.programVersion = " V1.3";
  game.door.inactivityLimit = 270;
}

void GAMEMAIN(Game& game, std::string_view commandTail, quorel::StartupEnvironment& environment) {
  setProgramIdentity(game);
  // Kept in the door because readGameConfig parses it again to name the configuration file in its
  // error report.
  game.door.commandTail = std::string(commandTail);
  quorel::ConfigurationFile config = game.door.DOORINIT(environment);
  // From here a lost carrier only marks the loss: the game saves first.
  game.door.session.exitOnCarrierLoss = 0;
  readGameConfig(game, config);
  playVisit(game);
}

void playVisit(Game& game) {
  quorel::Door& door = game.door;
  door.DETECTGR();
  game.liveBankroll = kStartBankroll;
  game.liveBankrollText = plainDigits(kStartBankroll);
  door.CLRSCR(0);
  door.SHOWFILE("intro.ans", 0, 1);
  door.FLUSHIN(quorel::kFlushBoth);
  askOneKey(game.door, {.fg = 12, .row = 22});

  // From here on a run-time error of the game goes to its own handler.
  try {
    // Comes before the player file is loaded, so that afterSave is already in place for the saves
    // that follow.
    startLeague(game);
    DAYNUMBER(game);
    // WEEKCHECK is an argument here, so it has finished before LOADPLAYERS starts.
    LOADPLAYERS(game, WEEKCHECK(game));
    // From here the door's own stops keep the visit, as a lost carrier does.
    door.keepVisitBeforeOwnStop([&game] { keepVisitForDoorStop(game); });
    JACKSCREEN(game);
    // runSteps does not return, so FINDPLAYER runs only when STANDINGS gives no step.
    if (const auto leave = STANDINGS(game)) runSteps(game, *leave);
    runSteps(game, FINDPLAYER(game));
  } catch (const quorel::RunError& error) {
    GAMEERROR(game, error);
  }
}

void runSteps(Game& game, Step step) {
  for (;;) {
    switch (step) {
      case Step::kStartVisit:
        step = STARTVISIT(game);
        break;
      case Step::kStartGame:
        step = STARTGAME(game);
        break;
      case Step::kPlayLoop:
        step = PLAYLOOP(game);
        break;
      case Step::kReadCommand:
        step = READCOMMAND(game, true);
        break;
      case Step::kReadCommandPrompt:
        step = READCOMMAND(game, false);
        break;
      case Step::kMakeUpOffer:
        step = MAKEUPOFFER(game);
        break;
      case Step::kLeaveGame:
        LEAVEGAME(game);
    }
  }
}

Step STARTVISIT(Game& game) {
  game.seedRandom(quorel::secondsSinceMidnight(game.door.clock().now()));
  game.turnsLeft = game.turnsPerDay;
  game.beepOn = 1;
  // Noted here and not in STARTGAME, so a further game that begins at kStartGame leaves the
  // visit's starting figure alone.
  game.visitStartBankroll = game.liveBankroll;
  return Step::kStartGame;
}

Step STARTGAME(Game& game) {
  // Set again for games that enter at this step. PLAYLOOP takes turnsLeft equal to turnsPerDay as
  // the sign of a fresh game.
  game.turnsLeft = game.turnsPerDay;
  game.door.SHOWFILE("slot.ans", 0, 1);
  if (game.league) drawLeagueKey(game);
  return Step::kPlayLoop;
}

Step PLAYLOOP(Game& game) {
  // A game whose turns are all still there has no spin to settle yet.
  if (game.turnsLeft == game.turnsPerDay) return Step::kReadCommand;
  return game.SETTLESPIN();
}

Step READCOMMAND(Game& game, bool showStatus) {
  quorel::Door& door = game.door;
  if (showStatus) game.SHOWSTATUS();
  door.FLUSHIN(quorel::kFlushBoth);
  // With 0 turns a day a new game comes straight here: PLAYLOOP finds the counts equal, and the
  // make-up offer follows without a bet.
  if (game.turnsLeft == 0) {
    askOneKey(door, {.fg = 15, .row = 15, .timeout = 30});
    return Step::kMakeUpOffer;
  }
  door.GETINPUT({.timeout = 270, .echoFg = 10, .promptRow = 17, .promptCol = 25, .echo = 1});
  if (carrierLost(game)) return Step::kLeaveGame;

  // Only the exact one-letter answers are commands.
  const std::string answer = quorel::upperAscii(door.inputLine);
  if (answer == "Q") return Step::kLeaveGame;
  if (answer == "S") {
    game.fromMenu = 1;
    const Step next = SCOREBOARD(game).value_or(Step::kReadCommand);
    // Without a value from SCOREBOARD the prompt comes next. The legend is drawn again only on
    // that way back, not when another step follows.
    if (next == Step::kReadCommand && game.league) drawLeagueKey(game);
    return next;
  }
  // Without a league L stays a bet, as every other answer that is no command.
  if (answer == "L" && game.league) return LEAGUESCREEN(game);
  if (answer == "C") return CONFIGSCREEN(game);
  if (answer == "O") return ODDSSCREEN(game);
  if (answer == "B") {
    // Flips the flag between its two values: 1 gives 0 * 0 = 0, and 0 gives -1 * -1 = 1.
    game.beepOn = static_cast<int16_t>((game.beepOn - 1) * (game.beepOn - 1));
    door.CLRMOL(17, 25, 1, 0);
    return Step::kReadCommand;
  }
  if (answer == "R") return RULESSCREEN(game);
  // The bet gets the line as typed, not the upper-case copy.
  return game.TAKEBET(door.inputLine);
}

}  // namespace vexlot
