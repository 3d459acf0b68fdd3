// `vexlot league status`: what a sysop asks when a player asks why the
// league is behind.
#pragma once

#include <cstdint>

#include "game/league/league_outcome.h"
#include "game/league/league_setup.h"

namespace vexlot {

LeagueOutcome leagueStatus(const LeagueSetUp& setUp, int64_t nowMs, bool json);

}  // namespace vexlot
