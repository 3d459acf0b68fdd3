// The blanks that right-align an amount after a name on the scoreboard and
// in the ANSI bulletin.
#pragma once

#include <string>

namespace vexlot {

// `count` blanks.  A name and an amount too long for their line would ask
// for fewer than none; they get one blank, so that the two stay apart and
// the line is only longer than the others.
inline std::string fillBlanks(int count) {
  return std::string(static_cast<size_t>(count < 0 ? 1 : count), ' ');
}

}  // namespace vexlot
