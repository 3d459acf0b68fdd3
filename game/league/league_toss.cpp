#include "game/league/league_toss.h"

namespace vexlot {

LeagueOutcome leagueToss(const LeagueSetUp&, int64_t, const std::vector<std::string>&) {
  return {1, "", "vexlot league toss: not built yet\n"};
}

}  // namespace vexlot
