// The program's standard error, where a board or a service manager keeps
// what a door says when it stops on an error.
#pragma once

#include <string_view>

namespace quorel {

// Writes `line` and a line end to standard error, whole; a standard error
// that is closed or full loses it without a word, as there is nowhere else
// to say so.
void writeStandardError(std::string_view line);

}  // namespace quorel
