#include "game/league/league_bulletins.h"

namespace vexlot {

void writeLeagueBulletins(const LeagueSetUp&, const LeagueTable&) {}

}  // namespace vexlot
