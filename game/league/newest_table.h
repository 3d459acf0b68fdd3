// The newest week's table a board keeps, read alone: what a caller's screen,
// the exit scoreboard, `vexlot scores --league` and `status` show.  A league
// of a thousand boards has tables of tens of MB, and a board keeps eight
// weeks; a visit reads one of them, not all eight.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/league/league_packet.h"
#include "game/league/league_setup.h"

namespace vexlot {

// The table of the newest week in league/tables/ that reads, verifies
// against the hub's key and is kept under its own week's name (the rules of
// loadBoardTables); a newer file that does not is said in `problems` and
// the week before it is tried.  Nothing when no table is held.  Throws
// RunError when the folder is there but cannot be listed.
std::optional<LeagueTable> newestKeptTable(const LeagueSetUp& setUp,
                                           std::vector<std::string>& problems);

}  // namespace vexlot
