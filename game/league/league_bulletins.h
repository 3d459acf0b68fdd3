// The league bulletins: the league's top players with their boards, this
// board's own players marked, in ANSI and in plain text like the top-ten
// bulletins, written where league.cfg's ansi-bulletin and text-bulletin say
// (relative to the game folder).
#pragma once

#include "game/league/league_packet.h"
#include "game/league/league_setup.h"

namespace vexlot {

// Writes both bulletins from `table`, each replaced whole by rename.
// Throws RunError when one cannot be written.
void writeLeagueBulletins(const LeagueSetUp& setUp, const LeagueTable& table);

}  // namespace vexlot
