// The player file, player.dat in the current directory: the contest's header
// and one record per player of the week.
//
// Plain text, lines ended by CR LF:
//    738906             the day number of the next weekly reset
//   "Ada","12-22-2026","1,000",1000                   the all-time high
//   "Ada","1,000"                                     last week's winner
//   "Nobody","Never","0","~J~^K^`R`",10               the last jackpot
//    1                  the number of player lines
//   "Ada","12-22-2026","1,000",1000,2                 one line per player
//
// Several nodes of a board share the file.  Each change takes the lock file
// player.lck beside it, reads the file as it is on disk then, puts in what
// this visit changed and writes the whole file to a temporary one that is
// renamed over the old: a second node never loses the first one's visit, and
// a crash or a full disk mid-write leaves the previous file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "door/platform/errors.h"
#include "game/player_record.h"
#include "game/steps.h"

namespace vexlot {

class Game;

inline constexpr const char* kPlayerFileName = "player.dat";
inline constexpr const char* kPlayerLockName = "player.lck";

// The file's content.
struct PlayerTable {
  ContestHeader header;
  std::vector<PlayerRecord> players;
};

// Reads the file's text, fields strictly in order: a quoted field ends at its
// closing quote, an unquoted one at a comma or a line end (CR LF, LF or CR),
// which separate fields alike; blanks around unquoted fields and between a
// field and its separator are skipped.  Only the first `maxPlayers` records
// are read.  Throws RunError 62 (input past end) when the text ends before
// a field it announces.
PlayerTable parsePlayerFile(std::string_view text,
                            size_t maxPlayers = std::numeric_limits<size_t>::max());

// The file's text for a table: the header, the number of records and every
// record, each line ended by CR LF.
std::string formatPlayerFile(const ContestHeader& header, const std::vector<PlayerRecord>& players);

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
// "Nobody", the next reset on the Monday after today.  Leaves a file that
// another node has just created in place.
void NEWPLAYERFILE(Game& game);

// Reads player.dat into the game's contest and table; a missing file is
// created first.
void LOADPLAYERS(Game& game);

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

// For the weekly reset, which holds the lock itself: the file as it is on
// disk now (a missing one created first), with only its first `maxPlayers`
// records read; and the whole file replaced.
PlayerTable readPlayerFileLocked(Game& game,
                                 size_t maxPlayers = std::numeric_limits<size_t>::max());
void writePlayerFileLocked(const ContestHeader& header, const std::vector<PlayerRecord>& players);

// The game's error handler for an error it cannot get past: "Error = " and
// the number on the local screen only, then the program ends with exit code
// 1; nothing is saved.  (A missing player.dat is no such error: reading it
// creates a new file and reads again.)
[[noreturn]] void GAMEERROR(Game& game, const quorel::RunError& error);

}  // namespace vexlot
