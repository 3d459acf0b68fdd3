// `vexlot league toss`: the packets binkd has received, each taken once.
//
// At the hub: every board's snapshot merged (and the hub's own board's
// pending ones, without binkd), each week's table issued when it changes,
// signed, queued for every other member and kept for the hub's own
// players; at a board: the hub's tables kept and the league bulletins
// written.  Every packet ends in league/done/, bad/, late/ or held/.  One
// toss at a time (league/league.lck); killed at any instant and run again,
// it ends as one undisturbed run would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/league_outcome.h"
#include "game/league/league_setup.h"

namespace vexlot {

// Called between the toss's steps with the step's name ("moved", "table
// saved", "queued" ...): where a test kills it.
using TossStep = std::function<void(std::string_view step)>;

// `files` as binkd's exec names them (each must lie in the configured
// inbound); none: every packet in the inbound.
LeagueOutcome leagueToss(const LeagueSetUp& setUp, int64_t nowMs,
                         const std::vector<std::string>& files, const TossStep& step = {});

}  // namespace vexlot
