// What the door does when the caller's carrier is lost.
#include "door/door.h"
#include "door/os/hangup_signals.h"

namespace quorel {

void Door::checkCarrierEvent() {
  if (!carrierEventOn_) return;
  if (hasCaller() ? link().carrierEvent() : lineDropped()) CARRLOST();
}

bool Door::lineDropped() {
  if (hasCaller()) return link().COMNOCARR();
  // Local play has no carrier, but it is cut all the same when the sysop's
  // terminal goes or SIGHUP or SIGTERM comes; noticed once, like a carrier.
  if (session.carrierLost.value == 1) return false;
  return hangupSignalled() || (keyboard_ != nullptr && keyboard_->ended());
}

bool Door::carrierLostAfterLook() {
  // A line with a descriptor gives it up once it knows its carrier is lost,
  // and the look just before would have found that out; asking again would
  // be one more look for nothing.  A line without one (a test's) is asked.
  return link().pollFd() < 0 && link().COMNOCARR();
}

void Door::keepVisitOnOwnStop() {
  // Once: what it runs (a save, the bulletins) may fail and end the door
  // through a stop of its own.
  std::function<void()> keep = std::move(ownStopKeeper_);
  ownStopKeeper_ = nullptr;
  if (keep) keep();
}

void Door::CARRLOST() {
  // Once a visit: the exit it starts writes to the screens, and every write
  // looks at the line again, which in local play stays cut.
  if (carrierLostHandled_) return;
  carrierLostHandled_ = true;
  if (session.exitOnCarrierLoss != 0) {
    if (mirrorsLocally()) {
      CLRSCR(0);
      localText(10, 20, "Carrier lost ...", 12, 0);
      localText(10, 36, " Loading " + session.bbsName, 11, 0);
    }
    DOOREXIT(kExitQuietly);
  }
  session.carrierLost.value = 1;
  session.localMode.value = 1;
  link().COMCLOSE();
}

}  // namespace quorel
