// The game's error handler, its stop for an error it cannot get past; the
// other way out of the game is LEAVEGAME.
#pragma once

#include <string>

#include "door/os/errors.h"

namespace vexlot {

class Game;

// "Error = " and the number on the local screen, where the cursor stands
// (nothing goes to the caller), the error reported, then the program ends
// with exit code 1; nothing is saved.  (A missing player.dat is no such
// error: reading it creates a new file and reads again.)
[[noreturn]] void GAMEERROR(Game& game, const quorel::RunError& error);

// Reports an error that stops the game where a sysop will find it, even
// with nobody at the local screen: one entry in the door's error log
// QUOREL.ERR, in the library's form and with the game's location number,
// and one line on standard error.  A log that cannot be written is passed
// over: standard error still says it.
void reportGameError(Game& game, const quorel::RunError& error);

// The line for standard error: the program, the error's number, text and
// location, then what failed and why ("vexlot: error 61 (Disk Full) at
// 2102: writing player.dat ...: No space left on device").  Control
// characters show as '?', so that it stays one line.
std::string errorReportLine(const quorel::RunError& error);

}  // namespace vexlot
