// The error log "QUOREL.ERR": one line per run-time error, appended in the
// current directory, for the sysop to read after the fact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/os/clock.h"

namespace quorel {

inline constexpr std::string_view kErrorLogName = "QUOREL.ERR";

// A number as the log writes it: a leading blank when it is not negative,
// and a trailing blank (" 53 ", "-1 ").
std::string logNumber(int16_t number);

// The entry DOOREXIT writes for an error that was trapped and handled
// earlier in the visit:
//   "Quorel: ERROR #  53  AT LINE  7  ON 12-22-2026 AT 14:30:05"
std::string handledErrorEntry(int16_t number, int16_t location, LocalTime at);

// The entry ERRTEXT writes for an error that stops the door:
//   "Quorel: ERROR #  61  in Line 7  ON 12-22-2026 AT 14:30:05"
std::string fatalErrorEntry(int16_t number, int16_t location, LocalTime at);

// An entry for what did not stop the program but is the sysop's to read
// (the node monitor, the trace, the league):
//   "Vexlot league: league.cfg line 4: ... ON 12-22-2026 AT 14:30:05"
std::string noteEntry(std::string_view text, LocalTime at);

// Appends `entry` and a line end to the log. Throws RunError.
void appendErrorLog(std::string_view entry, int16_t location);

}  // namespace quorel
