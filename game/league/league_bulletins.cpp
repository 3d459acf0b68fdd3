#include "game/league/league_bulletins.h"

#include <cstdint>
#include <string>

#include "door/os/files.h"
#include "game/league/league_standings.h"

namespace vexlot {

namespace {

// Where a failed write happened, for the error's location.
constexpr int16_t kAnsiLeagueBulletinWrite = 2631;
constexpr int16_t kPlainLeagueBulletinWrite = 2632;

// league.cfg names the bulletins relative to the game folder, as toss runs
// from cron or binkd in whatever folder they start it.
std::string inGameFolder(const LeagueSetUp& setUp, const std::string& name) {
  return name.starts_with('/') ? name : setUp.paths.game + "/" + name;
}

}  // namespace

void writeLeagueBulletins(const LeagueSetUp& setUp, const LeagueTable& table) {
  const int32_t board = setUp.config.board;
  quorel::replaceFile(inGameFolder(setUp, setUp.config.ansiBulletin),
                      ansiLeagueBulletin(table, board), kAnsiLeagueBulletinWrite);
  quorel::replaceFile(inGameFolder(setUp, setUp.config.textBulletin),
                      plainLeagueBulletin(table, board), kPlainLeagueBulletinWrite);
}

}  // namespace vexlot
