// The program's first word: the door's own command line, or one of the
// sysop's commands at a shell (`--help`, `--version`, `watch`, `odds`,
// `scores`, `trace`).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexlot {

// The exit code of the sysop's command that `args` (the program's arguments
// after its name) names, after it has run; nothing when they are a door's
// command line, which the door runs.  A first word that looks like an option
// and is none is refused (exit code 2); anything else is left to the door, so
// every board's command line keeps working ("./-odd.cfg" for a file whose
// name starts with "-").  The words are in one table in command_words.cpp.
std::optional<int> runCommandWords(const std::vector<std::string>& args);

// What `vexlot --help` prints.
std::string usageText();

// "Vexlot 1.3 (build 1a2b3c4)": the commit the program was built from, "+"
// after it when the tree had changes, "unknown" outside git.
std::string versionText();

}  // namespace vexlot
