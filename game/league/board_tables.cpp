/*
 * Reads and stores the hub's signed weekly tables, one file a week. Each read goes through
 * readTable, which turns a file name into a decoded, checked table or a line in `problems`.
 * loadBoardTables runs it over the whole folder, newestKeptTable only from the newest name back to
 * the first that passes. storeTable uses it to learn the held version before it replaces a file
 * and prunes old weeks.
 */
#include "game/league/board_tables.h"

#include "door/os/bso_outbound.h"
#include "door/os/errors.h"
#include "door/os/files.h"

namespace vexlot {

namespace {

constexpr int16_t kTablesLocation = 2620;

std::optional<LeagueTable> readTable(const LeagueSetUp& setUp, const std::string& name,
                                     std::vector<std::string>* problems) {
  // The same limits bound the file read and the decoding, so a table too big for one is not let
  // through by the other.
  const PacketLimits limits = tableLimits();
  std::string why;
  const std::optional<std::string> bytes =
      quorel::readRegularFile(setUp.paths.tables(), name, limits.bytes, why);
  if (!bytes) {
    if (problems) problems->push_back(name + ": " + why);
    return std::nullopt;
  }
  DecodedPacket decoded =
      decodeLeaguePacket(*bytes, setUp.config.league, leagueKeys(setUp), limits);
  // A packet that decodes but is of another kind may bring no reason, hence the "no table" text.
  if (!decoded.packet || !std::holds_alternative<LeagueTable>(*decoded.packet)) {
    if (problems) problems->push_back(name + ": " + (decoded.reason.empty() ? "no table" : decoded.reason));
    return std::nullopt;
  }
  LeagueTable table = std::get<LeagueTable>(std::move(*decoded.packet));
  // The signature covers the content, not the file name: week 2's table copied to week 1's name
  // would still decode, and storeTable would then compare versions of different weeks.
  if (name != weekIdText(table.week) + ".table") {
    if (problems) problems->push_back(name + ": holds the table of " + weekIdText(table.week));
    return std::nullopt;
  }
  return table;
}

}  // namespace

PacketLimits tableLimits() {
  PacketLimits limits;
  limits.bytes = 64 * 1024 * 1024;
  limits.rows = 1100000;
  return limits;
}

// The lookup keeps a reference to `setUp`, so it must not outlive it.
KeyLookup leagueKeys(const LeagueSetUp& setUp) {
  return [&setUp](PacketKind kind, int32_t board) -> std::optional<PublicKey> {
    if (kind == PacketKind::kTable)
      return setUp.config.role == LeagueRole::kHub ? std::optional(setUp.keys.publicKey)
                                                   : setUp.config.hubKey;
    if (setUp.config.role != LeagueRole::kHub) return std::nullopt;
    for (const LeagueMember& member : setUp.config.members)
      if (member.number == board) return member.key;
    return std::nullopt;
  };
}

BoardTables loadBoardTables(const LeagueSetUp& setUp, std::vector<std::string>* problems) {
  BoardTables tables;
  if (!quorel::findFile(setUp.paths.tables())) return tables;
  for (const std::string& name : quorel::listRegularFiles(setUp.paths.tables(), "*.table")) {
    if (std::optional<LeagueTable> table = readTable(setUp, name, problems))
      keepTable(tables, *table);
  }
  return tables;
}

const LeagueTable* latestTable(const BoardTables& tables) {
  return tables.weeks.empty() ? nullptr : &tables.weeks.rbegin()->second;
}

std::optional<LeagueTable> newestKeptTable(const LeagueSetUp& setUp,
                                           std::vector<std::string>* problems) {
  if (!quorel::findFile(setUp.paths.tables())) return std::nullopt;
  const std::vector<std::string> names = quorel::listRegularFiles(setUp.paths.tables(), "*.table");
  // The names sort as their weeks do ("2027-W01.table"): newest last.
  for (auto name = names.rbegin(); name != names.rend(); ++name)
    if (std::optional<LeagueTable> table = readTable(setUp, *name, problems)) return table;
  return std::nullopt;
}

bool storeTable(const LeagueSetUp& setUp, std::string_view bytes, const LeagueTable& table) {
  quorel::makeFolders(setUp.paths.tables(), kTablesLocation);
  const std::string name = weekIdText(table.week) + ".table";
  if (quorel::findFile(setUp.paths.table(table.week))) {
    // A held file that does not read counts as none, so a table of any version replaces it.
    const std::optional<LeagueTable> held = readTable(setUp, name, nullptr);
    // Equal versions are refused too: with 3 held, 3 returns false and 4 is written.
    if (held && held->version >= table.version) return false;
  }
  quorel::replaceFileClearingLeftovers(setUp.paths.table(table.week), bytes, kTablesLocation);

  std::vector<std::string> names = quorel::listRegularFiles(setUp.paths.tables(), "*.table");
  // The names sort as their weeks do ("2027-W01.table").
  if (names.size() > kWeeksOfTablesKept) {
    // Cuts the list down to the names to delete: of ten, the first two stay in it and go, and the
    // newest eight files remain.
    names.resize(names.size() - kWeeksOfTablesKept);
    for (const std::string& old : names) quorel::removeFile(setUp.paths.tables() + "/" + old);
  }
  return true;
}

}  // namespace vexlot
