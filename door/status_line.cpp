// The sysop's status lines on rows 24 and 25 of the local screen.
#include "door/door.h"

namespace quorel {

void Door::STATLINE() {
  accountTime();
  if (!mirrorsLocally()) return;
  // TODO(status lines): rows 24 and 25.  What every
  // caller relies on already holds: the text window, the colour and the
  // local cursor are the door's again afterwards.
  screen_.setWindow(1, 23);
  screen_.setColour(15, 0);
  screen_.locate(cursorRow, cursorCol);
  screen_.showCursor(true);
}

}  // namespace quorel
