// `vexlot league toss`: the packets binkd has received, each taken once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/league/league_outcome.h"
#include "game/league/league_setup.h"

namespace vexlot {

// `files` as binkd's exec names them (each must lie in the configured
// inbound); none: every packet in the inbound.
LeagueOutcome leagueToss(const LeagueSetUp& setUp, int64_t nowMs,
                         const std::vector<std::string>& files);

}  // namespace vexlot
