/*
 * Walks the kept table files from the last name to the first and returns the first one that reads,
 * decodes as a table and carries the week its name says. A file turned down adds one line to the
 * problems and the walk goes on; files older than the one returned are not read.
 */
#include "game/league/newest_table.h"

#include "door/os/bso_outbound.h"
#include "door/os/files.h"
#include "game/league/board_tables.h"

namespace vexlot {

std::optional<LeagueTable> newestKeptTable(const LeagueSetUp& setUp,
                                           std::vector<std::string>& problems) {
  if (!quorel::findFile(setUp.paths.tables())) return std::nullopt;
  const PacketLimits limits = tableLimits();
  const std::vector<std::string> names =
      quorel::listRegularFiles(setUp.paths.tables(), "*.table");
  // The names sort as their weeks do ("2027-W01.table"): newest last.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    std::string why;
    const std::optional<std::string> bytes =
        quorel::readRegularFile(setUp.paths.tables(), *name, limits.bytes, why);
    if (!bytes) {
      problems.push_back(*name + ": " + why);
      continue;
    }
    DecodedPacket decoded =
        decodeLeaguePacket(*bytes, setUp.config.league, leagueKeys(setUp), limits);
    if (!decoded.packet || !std::holds_alternative<LeagueTable>(*decoded.packet)) {
      problems.push_back(*name + ": " + (decoded.reason.empty() ? "no table" : decoded.reason));
      continue;
    }
    LeagueTable table = std::get<LeagueTable>(std::move(*decoded.packet));
    // The order comes from the names alone, so a valid old table under a newer name would
    // otherwise pass for the newest.
    if (*name != weekIdText(table.week) + ".table") {
      problems.push_back(*name + ": holds the table of " + weekIdText(table.week));
      continue;
    }
    return table;
  }
  return std::nullopt;
}

}  // namespace vexlot
