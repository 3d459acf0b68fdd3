// `vexlot odds [CONFIG] [--bet N] [--json]`: the machine's exact odds for the
// sysop, worked out from the pay table and the draw bands.
#pragma once

#include <string>
#include <vector>

namespace vexlot {

// Runs the command; `args` are the words after "odds".  Prints the report on
// standard output (a usage error on standard error) and returns the exit
// code: 0, 1 when the configuration cannot be read, 2 for a usage error.
int runOddsCommand(const std::vector<std::string>& args);

}  // namespace vexlot
