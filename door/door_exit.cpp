// Leaving the door and handing the caller back to the BBS.
#include "door/door.h"
#include "door/platform/errors.h"

namespace quorel {

void Door::DOOREXIT(std::string_view mode) {
  // TODO(shutdown): the goodbye texts, the drop-file write-back, the hang-up
  // and the error log.
  setCarrierEvent(false);
  if (mode == "G" || mode == "g") goodbyeMode = 1;
  if (session.localMode.value == 0) link().COMCLOSE();
  presentLocal();
  throw ProgramEnd{0};
}

}  // namespace quorel
