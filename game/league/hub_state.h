// The hub's merge as it lasts between tosses, in league/hub/, one folder a
// week ("2027-W01"):
//
//   2.snapshot   board 2's winning snapshot: the signed bytes as it sent
//                them, read again and checked against the roster on load
//   table        the last table issued, as signed (its version, and what
//                each member is sent)
//   closed       the week's final is issued; holds its version.  Such a
//                week is never merged again, and its snapshots are not read
//   queued       "board version" a line: the newest table queued to each
//                member, so that a busy member gets it on the next run and
//                nobody gets it twice
//
// Every file is replaced whole (by rename); what is written first is what
// a later step stands on: a snapshot before its packet leaves the inbound,
// the table before it is queued, `closed` after the final table.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/league/league_merge.h"
#include "game/league/league_setup.h"

namespace vexlot {

struct HubWeekRecord {
  int64_t tableVersion = 0;  // 0: no table issued
  bool closedMarked = false;
  std::map<int32_t, int64_t> queued;  // board: the version queued to it
};

struct HubRecord {
  HubState state;
  std::map<WeekId, HubWeekRecord> weeks;
};

// The hub's record as league/hub/ holds it: the open weeks' snapshots and
// last tables decoded, the closed weeks' marks (only the newest
// kWeeksOfTablesKept of them: older finals are no one's business now).  A
// file that does not read or verify is left out and said in `problems`;
// its board's next packet puts it right.
HubRecord loadHubRecord(const LeagueSetUp& setUp, std::vector<std::string>& problems);

// A winning snapshot's signed bytes, to be written with the others.
struct WinningSnapshot {
  WeekId week;
  int32_t board = 0;
  std::string bytes;
};

// Writes the snapshots together (quorel::replaceFilesTogether).  Throws
// RunError.
void saveSnapshots(const LeagueSetUp& setUp, const std::vector<WinningSnapshot>& snapshots);

std::string hubWeekFolder(const LeagueSetUp& setUp, WeekId week);
std::string hubTablePath(const LeagueSetUp& setUp, WeekId week);

// The week's last table (signed bytes) and its closed mark; throw RunError.
void saveHubTable(const LeagueSetUp& setUp, WeekId week, const std::string& bytes);
void markWeekClosed(const LeagueSetUp& setUp, WeekId week, int64_t version);
void saveQueued(const LeagueSetUp& setUp, WeekId week, const std::map<int32_t, int64_t>& queued);

}  // namespace vexlot
