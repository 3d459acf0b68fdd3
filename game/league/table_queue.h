// The hub's table of a week queued for every other member in binkd's
// outbound: each member's own name for the file in league/spool/<board>/
// (binkd removes a file once it has sent it, and the others still need
// theirs), all of them links to the one table the hub keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "game/league/league_setup.h"

namespace vexlot {

struct TableQueueing {
  int queued = 0;        // members whose flow file holds the table now
  int busy = 0;          // binkd was in a session with them: the next run
  bool changed = false;  // `queued` (the record) changed
  std::string out;       // a line per busy member
  std::string err;       // a line per failure
  bool failed = false;
};

// Queues the week's table `version` (league/hub/<week>/table) for each
// member but this board whose record in `queued` is older, and records it
// there; an older table of the week waiting for that member is taken out
// of its spool and its line of the flow file, so binkd finds no line whose
// file is gone.  `step` is called
// after each member's (the toss's hook).
TableQueueing queueTable(const LeagueSetUp& setUp, WeekId week, int64_t version,
                         std::map<int32_t, int64_t>& queued,
                         const std::function<void(std::string_view)>& step = {});

}  // namespace vexlot
