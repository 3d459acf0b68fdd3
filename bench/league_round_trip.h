// The league's round trip through the real binkd on the loopback address: a
// hub and a board, each a game folder with its own binkd, keys and
// league.cfg; a caller's visit on the board leaves its snapshot pending, and
// the time runs from `vexlot league send` on the board until the board
// keeps the hub's table that acknowledges that snapshot.
#pragma once

#include <optional>
#include <string>

namespace vexlot::bench {

enum class Carrier {
  // Both binkd running as daemons (rescan-delay 1), the hub's tables sent
  // crash, so that the hub calls the board back at once.
  kDaemons,
  // The hub's binkd serving, its tables held (the default); the board's
  // one-shot polls (`binkd -p -P`), one for the snapshot and one, once the
  // hub's toss has queued its table, for the table.
  kPolls,
};

struct RoundTrips {
  double medianSeconds = 0;
  int runs = 0;
};

// Nothing, said on standard error, when binkd is missing or a trip failed.
std::optional<RoundTrips> leagueRoundTrips(const std::string& vexlot, Carrier carrier, int runs);

}  // namespace vexlot::bench
