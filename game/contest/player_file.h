// The player file, player.dat in the current directory: the contest's header
// and one record per player of the week (its text: game/contest/player_file_text.h).
//
// Several nodes of a board share the file.  Each change takes the lock file
// player.lck beside it, reads the file as it is on disk then, puts in what
// this visit changed and writes the whole file to a temporary one that is
// renamed over the old: a second node never loses the first one's visit, and
// a crash or a full disk mid-write leaves the previous file whole.
//
// A file is only ever written over when it was read whole and well-formed.
// One that is not a regular file, or does not read, stays as it is: a copy
// of it goes to player.bad beside it for the sysop, the caller is told in
// one line that the game is closed for repairs, and the error goes on to
// GAMEERROR.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/contest/player_file_text.h"
#include "game/player_record.h"
#include "game/steps.h"

namespace vexlot {

class Game;

inline constexpr const char* kPlayerFileName = "player.dat";
inline constexpr const char* kPlayerLockName = "player.lck";
// The last file that did not read, as it was; overwritten each time.
inline constexpr const char* kDamagedCopyName = "player.bad";
// What the caller sees of a player file that does not read.
inline constexpr std::string_view kClosedForRepairs =
    "Vexlot is closed for repairs - please try again later.";

// "JOHN SMITH" is stored as "John Smith": all lower case but the first
// character and the one after the last blank.
std::string TITLECASE(std::string_view name);

// The name a new record gets for `userName`: a double quote becomes an
// apostrophe and a control character a blank, so that the name can neither
// break a quoted field nor put escape sequences into the bulletins; blanks at
// either end are dropped, and a name left empty is "Unknown".  Then in title
// case.
std::string newPlayerName(std::string_view userName);

// Creates player.dat as a new week's file: no players, the honours held by
// "Nobody", the next reset on the Monday after today.  Leaves anything that
// stands under the name (a file another node has just created) in place.
void NEWPLAYERFILE(Game& game);

// Reads player.dat into the game's contest and table; a missing file is
// created first.
void LOADPLAYERS(Game& game);
// The same with what WEEKCHECK returned: the table it read under the lock,
// so that a visit reads the file once to start; or, after a reset, the new
// week read from the file.
void LOADPLAYERS(Game& game, std::optional<PlayerTable> checked);

// Finds the caller's record by name (letter case aside) or adds one with the
// start bankroll, after the login checks.  Returns the step that follows:
// the visit starts, or a refused caller leaves.
Step FINDPLAYER(Game& game);

// Sorts the table by bankroll, highest first; records with equal bankrolls
// keep their order, and `currentPlayer` stays on the caller's own record.
// Then a leader strictly above the all-time high takes it, dated today.
void SORTPLAYERS(Game& game);

// Saves the visit: under the lock, this visit's record and the honours it
// changed go into the file as it is on disk now, which is sorted and written
// whole.  The game's table becomes the file's new content.
void SAVEPLAYERS(Game& game);

// player.dat as it was read: its bytes and what they say.
struct PlayerFileOnDisk {
  std::string text;
  PlayerTable table;
};

// For the weekly reset, which holds the lock itself: the file as it is on
// disk now (a missing one created first); and the whole file replaced.
// Every write of the file, these and the save's, first removes the
// temporaries that a door killed in the middle of one left behind.
PlayerFileOnDisk readPlayerFileLocked(Game& game);
void writePlayerFileLocked(const ContestHeader& header, const std::vector<PlayerRecord>& players);

}  // namespace vexlot
