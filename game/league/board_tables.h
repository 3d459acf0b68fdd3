// The hub's tables as a board keeps them in league/tables/: the highest
// version of each week, as the hub signed it, for the last eight weeks, so
// that a rebuilt hub's finals can be checked against them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/league_merge.h"
#include "game/league/league_packet.h"
#include "game/league/league_setup.h"

namespace vexlot {

inline constexpr size_t kWeeksOfTablesKept = 8;

// A table carries every player of every board: a thousand boards of 500
// players each, and the roster and receipts, with room to spare.
PacketLimits tableLimits();

// Who signs what in this league: a table the hub (on the hub, this board's
// own key), a snapshot the member of its board (the hub's roster only).
KeyLookup leagueKeys(const LeagueSetUp& setUp);

// Every table kept that reads and verifies against the hub's key; one that
// does not is left out and said in `problems` (with its file's name).
BoardTables loadBoardTables(const LeagueSetUp& setUp, std::vector<std::string>* problems = nullptr);

// The newest week's table held, or nothing.
const LeagueTable* latestTable(const BoardTables& tables);

// The newest week's table kept that reads and verifies, read alone (a
// board's toss, a caller's screen, the exit scoreboard and `vexlot scores
// --league` need no older week's, and a big league's table is tens of MB):
// a newer file that does not read is said in `problems` and the week before
// it tried.  Nothing when no table is held.  Throws RunError when the folder
// is there but cannot be listed.
std::optional<LeagueTable> newestKeptTable(const LeagueSetUp& setUp,
                                           std::vector<std::string>* problems = nullptr);

// Keeps `table` (signed as `bytes`) when its version is above the one held
// for its week, replacing that one by rename; then drops the tables of all
// but the newest kWeeksOfTablesKept weeks.  True when it was kept.  Throws
// RunError when it cannot be written (what was held stays whole).
bool storeTable(const LeagueSetUp& setUp, std::string_view bytes, const LeagueTable& table);

}  // namespace vexlot
