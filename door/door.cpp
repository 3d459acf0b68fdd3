#include "door/door.h"

#include <algorithm>

namespace quorel {

Door::Door(DoorPlatform platform)
    : clock_(platform.clock),
      screen_(platform.screen),
      clockWaiter_(platform.clock),
      waiter_(platform.waiter != nullptr ? platform.waiter : &clockWaiter_) {}

void Door::presentLocal() {
  if (display_ != nullptr) display_->present(screen_);
}

void Door::localText(int16_t row, int16_t col, std::string_view text, int16_t fg, int16_t bg) {
  screen_.locate(row, col);
  screen_.setColour(fg, bg);
  screen_.print(text);
}

void Door::waitForInput(LocalTime deadline) {
  // What the door wrote reaches the caller before it sleeps.  A line that
  // turned out gone while it was sent is not slept on: the next pass sees it.
  if (!callerLine_.flush()) return;
  presentLocal();
  // In local play a closed terminal is the end of the visit: no sleep, the
  // next pass cuts it.
  if (!hasCaller() && lineDropped()) return;
  const int lineFd = session.localMode.value == 0 ? callerLine_.pollFd() : -1;
  const int keyFd = keyboard_ != nullptr ? keyboard_->pollFd() : -1;
  // A held Escape is decided within a few dozen milliseconds: wake for it
  // rather than at the next second.
  if (keyboard_ != nullptr) {
    if (const auto wait = keyboard_->keyDecidedIn())
      deadline = std::min(deadline, clock_.now() + *wait);
  }
  // So is the rest of a key from the caller's terminal.
  if (const auto held = callerKeys_.deadline()) deadline = std::min(deadline, *held);
  waiter_->waitForInput(deadline, {lineFd, keyFd});
}

void Door::writeConsAt(int16_t row, int16_t col, std::string_view bytes) {
  screen_.locate(row, col);
  screen_.writeCons(bytes);
}

}  // namespace quorel
