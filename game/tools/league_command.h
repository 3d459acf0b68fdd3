// `vexlot league ...`: the sysop's league commands at a shell.
#pragma once

#include <string>
#include <vector>

namespace vexlot {

// The exit code of `vexlot league WORD [options]`: key, send, toss, status.
int runLeagueCommand(const std::vector<std::string>& args);

}  // namespace vexlot
