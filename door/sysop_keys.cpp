// The sysop's keys on the local keyboard.
#include "door/door.h"

namespace quorel {

bool Door::SYSOPKEY(int16_t) {
  // TODO(sysop keys): time, security level, flags, shell, chat, dump.
  return false;
}

}  // namespace quorel
