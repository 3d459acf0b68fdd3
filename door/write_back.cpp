// WRITEBACK: the caller's record back into the drop file of its kind.
#include "door/door.h"

namespace quorel {

void Door::WRITEBACK() {
  switch (session.dropKind) {
    case DropKind::kDoorSys:
      WRDOOR();
      return;
    default:
      // CHAIN.TXT and GTUSER.BBS get nothing back, and the other kinds'
      // writers come with their readers; with no drop file read DOOREXIT
      // tells the sysop.
      return;
  }
}

}  // namespace quorel
