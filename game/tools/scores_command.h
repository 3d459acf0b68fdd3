// `vexlot scores [--html] [--folder DIR]`: this week's standings from
// player.dat, as plain text or as one self-contained HTML page.
#pragma once

#include <string>
#include <vector>

namespace vexlot {

// Runs the command; `args` are the words after "scores".  Prints on standard
// output (errors on standard error) and returns the exit code: 0, 1 when
// player.dat cannot be read, 2 for a usage error.
int runScoresCommand(const std::vector<std::string>& args);

}  // namespace vexlot
