#include "game/league/league_status.h"

namespace vexlot {

LeagueOutcome leagueStatus(const LeagueSetUp&, int64_t, bool) {
  return {1, "", "vexlot league status: not built yet\n"};
}

}  // namespace vexlot
