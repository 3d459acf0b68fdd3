// What the door does when the caller's carrier is lost.
#include "door/door.h"

namespace quorel {

void Door::checkCarrierEvent() {
  if (carrierEventOn_ && session.localMode.value == 0 && link().carrierEvent()) CARRLOST();
}

bool Door::lineDropped() {
  if (hasCaller()) return link().COMNOCARR();
  return false;
}

void Door::CARRLOST() {
  if (session.exitOnCarrierLoss != 0) {
    if (mirrorsLocally()) {
      CLRSCR(0);
      localText(10, 20, "Carrier lost ...", 12, 0);
      localText(10, 36, " Loading " + session.bbsName, 11, 0);
      presentLocal();
    }
    DOOREXIT("N");
  }
  session.carrierLost.value = 1;
  session.localMode.value = 1;
  link().COMCLOSE();
}

}  // namespace quorel
