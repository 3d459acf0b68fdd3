// What one of the sysop's league commands did: its exit code, what goes to
// standard output, and the problems for standard error, one a line.
#pragma once

#include <string>

namespace vexlot {

struct LeagueOutcome {
  int exitCode = 0;
  std::string out;
  std::string err;
};

}  // namespace vexlot
