// The league's table for `vexlot scores --league`: every player of the
// newest table kept, in the league bulletin's columns and colours, as plain
// text or as one web page, the way the week's standings are printed.  Both
// are UTF-8: names are code page 437, and come from other boards.
#pragma once

#include <cstdint>
#include <string>

#include "game/league/league_packet.h"

namespace vexlot {

std::string leagueScoresText(const LeagueTable& table, int32_t ownBoard);
std::string leagueScoresHtml(const LeagueTable& table, int32_t ownBoard);

}  // namespace vexlot
