#include "game/league/league_send.h"

namespace vexlot {

LeagueOutcome leagueSend(const LeagueSetUp&, int64_t) {
  return {1, "", "vexlot league send: not built yet\n"};
}

}  // namespace vexlot
