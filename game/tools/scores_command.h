// `vexlot scores [--league] [--html] [--folder DIR]`: this week's standings
// from player.dat, or with --league the league's from the newest table the
// board keeps, as plain text or as one self-contained HTML page.
#pragma once

#include <string>
#include <vector>

namespace vexlot {

// Runs the command; `args` are the words after "scores".  Prints on standard
// output (errors on standard error) and returns the exit code: 0, 1 when
// player.dat cannot be read (with --league: no league, no table kept), 2 for
// a usage error.
int runScoresCommand(const std::vector<std::string>& args);

}  // namespace vexlot
