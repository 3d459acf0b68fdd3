// `vexlot league send`: a board's pending snapshots queued for the hub in
// binkd's outbound.
#pragma once

#include <cstdint>

#include "game/league/league_outcome.h"
#include "game/league/league_setup.h"

namespace vexlot {

LeagueOutcome leagueSend(const LeagueSetUp& setUp, int64_t nowMs);

}  // namespace vexlot
