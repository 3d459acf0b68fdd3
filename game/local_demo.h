// A first look at the door's output on the sysop's terminal, until the game
// itself is wired up: the colours of the markup, large letters and the
// press-Enter prompt.
#pragma once

#include "door/door.h"

namespace vexlot {

// Draws the demonstration screen on the door's local screen.
void drawLocalDemo(quorel::Door& door);

}  // namespace vexlot
