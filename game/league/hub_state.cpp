/*
 * Loads the hub's merge state from its week folders and writes each part of it back. loadHubRecord
 * sorts the weeks into closed and open: a closed one gives only its mark, an open one its
 * snapshots and last table, decoded again with the league's keys. What was queued is read last,
 * for the weeks still in the record. The save functions each replace whole files, in the form the
 * loaders expect.
 */
#include "game/league/hub_state.h"


#include "door/os/bso_outbound.h"
#include "door/os/errors.h"
#include "door/os/file_batch.h"
#include "door/os/files.h"
#include "door/text/text_values.h"
#include "game/league/board_tables.h"

namespace vexlot {

namespace {

constexpr int16_t kHubStateLocation = 2640;
// A mark or a member's line is a few digits; more is not the hub's file.
constexpr size_t kMostSmallFileBytes = 1024 * 1024;

// markWeekClosed ends its number with a line feed, which has to go before the text is read as a
// count.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// "2.snapshot": the board, or nothing.
std::optional<int32_t> boardOfFile(std::string_view name) {
  constexpr std::string_view kTail = ".snapshot";
  if (name.size() <= kTail.size() || !name.ends_with(kTail)) return std::nullopt;
  const auto board = quorel::countOf(name.substr(0, name.size() - kTail.size()));
  // The range check comes before the cast, so a huge number in a file name cannot wrap into a
  // valid board.
  if (!board || *board < 1 || *board > kMostBoardNumber) return std::nullopt;
  return static_cast<int32_t>(*board);
}

// An absent file is a normal case and gives nothing without a word; one that is there but cannot
// be read also gives nothing, but adds a line to `problems`. Callers that must tell the two apart
// have only that line to go by.
std::optional<std::string> readSmall(const std::string& folder, const std::string& name,
                                     size_t most, std::vector<std::string>& problems) {
  std::string why;
  if (!quorel::findFile(folder + "/" + name)) return std::nullopt;
  auto bytes = quorel::readRegularFile(folder, name, most, why);
  if (!bytes) problems.push_back(why);
  return bytes;
}

// Fills `week` with what the merge works on and `record` with the table's version. A bad snapshot
// is skipped by itself, and a bad or absent table leaves the version at 0 while the snapshots
// already loaded stay.
void loadOpenWeek(const LeagueSetUp& setUp, WeekId id, const std::string& folder, HubWeek& week,
                  HubWeekRecord& record, std::vector<std::string>& problems) {
  const KeyLookup keys = leagueKeys(setUp);
  for (const std::string& name : quorel::listRegularFiles(folder, "*.snapshot")) {
    const auto board = boardOfFile(name);
    if (!board) continue;
    const auto bytes = readSmall(folder, name, PacketLimits{}.bytes, problems);
    if (!bytes) continue;
    DecodedPacket decoded = decodeLeaguePacket(*bytes, setUp.config.league, keys);
    // Points into `decoded`, so it holds only until the packet is moved out at the end of the
    // loop.
    const Snapshot* snapshot = decoded.packet ? std::get_if<Snapshot>(&*decoded.packet) : nullptr;
    if (!snapshot) {
      problems.push_back(folder + "/" + name + ": " +
                         (decoded.reason.empty() ? "not a snapshot" : decoded.reason) +
                         " (left out: the board's next packet replaces it)");
      continue;
    }
    // A valid signature does not prove that the file has the right name: board 3's snapshot saved
    // as "2.snapshot" would otherwise be entered as board 2's.
    if (snapshot->week != id || snapshot->board != *board) {
      problems.push_back(folder + "/" + name + ": holds board " + std::to_string(snapshot->board) +
                         "'s snapshot of " + weekIdText(snapshot->week) + " (left out)");
      continue;
    }
    week.snapshots[*board] = std::move(std::get<Snapshot>(*decoded.packet));
  }
  const auto table = readSmall(folder, "table", tableLimits().bytes, problems);
  if (!table) return;
  DecodedPacket decoded = decodeLeaguePacket(*table, setUp.config.league, keys, tableLimits());
  LeagueTable* last = decoded.packet ? std::get_if<LeagueTable>(&*decoded.packet) : nullptr;
  if (!last || last->week != id) {
    problems.push_back(
        folder + "/table: " + (decoded.reason.empty() ? "not this week's table" : decoded.reason) +
        " (a new one is issued)");
    return;
  }
  record.tableVersion = last->version;
  week.lastTable = std::move(*last);
}

// A line "2 5" says that version 5 was queued to board 2. Lines that do not parse are dropped
// without a message, which leaves their board with no entry; if a board appears twice, the later
// line counts.
std::map<int32_t, int64_t> readQueued(const std::string& folder,
                                      std::vector<std::string>& problems) {
  std::map<int32_t, int64_t> queued;
  const auto text = readSmall(folder, "queued", kMostSmallFileBytes, problems);
  if (!text) return queued;
  for (const std::string& line : quorel::splitLines(*text)) {
    const size_t blank = line.find(' ');
    // Without a blank, substr takes the whole line as the board. The version needs its own test,
    // because npos + 1 wraps to 0 and a line "7" would read as board 7, version 7.
    const auto board = quorel::countOf(std::string_view(line).substr(0, blank));
    const auto version = blank == std::string::npos
                             ? std::nullopt
                             : quorel::countOf(std::string_view(line).substr(blank + 1));
    if (board && version && *board <= kMostBoardNumber)
      queued[static_cast<int32_t>(*board)] = *version;
  }
  return queued;
}

}  // namespace

std::string hubWeekFolder(const LeagueSetUp& setUp, WeekId week) {
  return setUp.paths.hub() + "/" + weekIdText(week);
}

std::string hubTablePath(const LeagueSetUp& setUp, WeekId week) {
  return hubWeekFolder(setUp, week) + "/table";
}

// The result has two maps by week: `state.weeks` for the merge and `weeks` for the versions issued
// and queued. An old closed week stays in the first and is erased from the second.
HubRecord loadHubRecord(const LeagueSetUp& setUp, std::vector<std::string>& problems) {
  HubRecord record;
  record.state.league = setUp.config.league;
  const std::string hub = setUp.paths.hub();
  // A hub that has saved nothing yet starts with an empty record that carries only the league.
  if (!quorel::findFile(hub)) return record;
  std::vector<WeekId> closed;
  for (const std::string& name : quorel::listSubfolders(hub)) {
    const auto id = parseWeekId(name);
    if (!id) continue;
    const std::string folder = hub + "/" + name;
    quorel::removeTemporariesIn(folder);
    HubWeekRecord& week = record.weeks[*id];
    // The mark is looked for before anything else in the folder, since a closed week must skip
    // loadOpenWeek. A mark without a number falls through, and the week is loaded as open.
    if (const auto mark = readSmall(folder, "closed", kMostSmallFileBytes, problems)) {
      if (const auto version = quorel::countOf(trimmed(*mark))) {
        week.closedMarked = true;
        week.tableVersion = *version;
        record.state.weeks[*id].closed = true;
        closed.push_back(*id);
        continue;
      }
      problems.push_back(folder + "/closed: holds no version (the week's final is issued again)");
    }
    loadOpenWeek(setUp, *id, folder, record.state.weeks[*id], week, problems);
  }
  // The older finals were all sent long ago: only their marks count (a
  // packet of such a week is late).
  if (closed.size() > kWeeksOfTablesKept)
    closed.resize(closed.size() - kWeeksOfTablesKept);
  else
    closed.clear();
  // With ten closed weeks, the list was cut to the first two, which are erased here; this counts
  // on the folders being listed oldest first. Their `closed` flag in `state.weeks` remains, so
  // that late packets are still recognised.
  for (const WeekId id : closed) record.weeks.erase(id);
  // Comes after the erasing, so the `queued` files of dropped weeks are not read.
  for (auto& [id, week] : record.weeks)
    week.queued = readQueued(hubWeekFolder(setUp, id), problems);
  return record;
}

// The snapshots may belong to different weeks: each folder is made first, then all the files go to
// one replacing call.
void saveSnapshots(const LeagueSetUp& setUp, const std::vector<WinningSnapshot>& snapshots) {
  std::vector<quorel::FileReplacement> files;
  files.reserve(snapshots.size());
  for (const WinningSnapshot& s : snapshots) {
    const std::string folder = hubWeekFolder(setUp, s.week);
    quorel::makeFolders(folder, kHubStateLocation);
    files.push_back({folder + "/" + std::to_string(s.board) + ".snapshot", s.bytes});
  }
  quorel::replaceFilesTogether(files, kHubStateLocation);
}

void saveHubTable(const LeagueSetUp& setUp, WeekId week, const std::string& bytes) {
  quorel::makeFolders(hubWeekFolder(setUp, week), kHubStateLocation);
  quorel::replaceFileClearingLeftovers(hubTablePath(setUp, week), bytes, kHubStateLocation);
}

// Unlike the other saves it makes no folder, so the week's folder must exist already, as it does
// once saveHubTable has run for that week.
void markWeekClosed(const LeagueSetUp& setUp, WeekId week, int64_t version) {
  quorel::replaceFileClearingLeftovers(hubWeekFolder(setUp, week) + "/closed",
                                       std::to_string(version) + "\n", kHubStateLocation);
}

// The file is written anew from `queued`, so the map must hold every board's entry and not just
// the changed ones: a board left out is forgotten at the next load.
void saveQueued(const LeagueSetUp& setUp, WeekId week, const std::map<int32_t, int64_t>& queued) {
  std::string text;
  for (const auto& [board, version] : queued)
    text += std::to_string(board) + " " + std::to_string(version) + "\n";
  quorel::makeFolders(hubWeekFolder(setUp, week), kHubStateLocation);
  quorel::replaceFileClearingLeftovers(hubWeekFolder(setUp, week) + "/queued", text,
                                       kHubStateLocation);
}

}  // namespace vexlot
