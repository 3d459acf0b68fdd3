// `vexlot trace FILE`: the sysop's trace of a visit (VEXLOT_TRACE, /TRACE=)
// as a person reads it, one event a line: its time, its kind, and its bytes
// as code page 437's glyphs with the controls and escape sequences by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlot {

// The trace file's text made readable; the numbers of the lines that are no
// event (a file cut off in a write, another file) go into `badLines`, and
// the rest is still shown.
std::string readableTrace(std::string_view text, std::vector<size_t>& badLines);

// Runs the command; `args` are the words after "trace".  0 once the whole
// file is shown, 1 when it cannot be read or has lines that are no event,
// 2 for a usage error.
int runTraceCommand(const std::vector<std::string>& args);

}  // namespace vexlot
