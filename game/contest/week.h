// The contest's calendar: day numbers, the weekly reset, who may play today
// and the make-up games for days missed earlier in the week.
#pragma once

#include <cstdint>
#include <optional>

#include "door/os/clock.h"
#include "game/contest/player_file_text.h"
#include "game/player_record.h"
#include "game/steps.h"

namespace vexlot {

class Game;

// A count of days in which every Monday is a multiple of 7: Monday
// 1 January 2024 is 738899, and `day % 7` is 0 on a Monday, 6 on a Sunday.
int32_t DAYNUMBER(quorel::CivilDate date);
// Sets `today` from the door's clock.
void DAYNUMBER(Game& game);

// The Monday after `today`; a week later when today is a Monday.
int32_t NEXTMONDAY(int32_t today);

// At start-up: once the week's closing Monday has come, last week's winner
// becomes the week's leader, every player record is dropped and the next
// reset moves to the coming Monday; the file as it was is kept as
// player.lastweek first.  Creates a missing player file, and reads the
// whole file every time, so that a damaged one stops the game before any
// reset or visit could write over it.  Returns the table as read when the
// check left the file as it was (for LOADPLAYERS), nothing after a reset.
std::optional<PlayerTable> WEEKCHECK(Game& game);

// Refuses a returning player who has played today, is broke or has used up
// the week's seven games, with a message for the last two.  Returns the exit
// for a refused caller, nothing for one who may play.
std::optional<Step> LOGINCHECKS(Game& game, const PlayerRecord& record);

// After a game's last turn: offers the make-up games the player may still
// take today and starts one when the caller says Y.  Returns the next step.
Step MAKEUPOFFER(Game& game);

// How many make-up games the player may still start today: the days of the
// week so far without a game.  None when the clock stands before the week's
// Monday or the player has had more games than days; a week that has run
// past its Sunday counts as seven days.
int32_t makeUpGamesAvailable(int32_t today, double nextResetDay, int32_t gamesThisWeek);

}  // namespace vexlot
