#include "door/door.h"

namespace quorel {

Door::Door(DoorPlatform platform) : clock_(platform.clock), screen_(platform.screen) {}

void Door::presentLocal() {
  if (display_ != nullptr) display_->present(screen_);
}

void Door::writeConsAt(int16_t row, int16_t col, std::string_view bytes) {
  screen_.locate(row, col);
  screen_.writeCons(bytes);
}

}  // namespace quorel
