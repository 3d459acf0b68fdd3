// A door built on fakes: a virtual clock, a headless local screen and a
// caller's line that records every byte.
#pragma once

#include "door/door.h"
#include "door/platform/fake_link.h"

namespace quorel::testing {

struct DoorFixture {
  VirtualClock clock{makeLocalTime(2026, 12, 22, 14, 30, 0)};
  LocalScreen screen;
  FakeLink link;
  Door door{{.clock = clock, .screen = screen}};

  DoorFixture() { door.attachLink(link); }

  // A remote caller whose terminal takes ANSI and colour, mirrored locally.
  DoorFixture& remoteAnsi() {
    door.session.localMode.value = 0;
    door.session.ansiMode.value = -1;
    door.session.colorMode.value = -1;
    door.session.localDisplay.value = -1;
    return *this;
  }
  DoorFixture& plain() {
    door.session.ansiMode.value = 0;
    return *this;
  }
};

// Writes ESC as "\e" so that a failed comparison of sent bytes reads well.
std::string visible(const std::string& bytes);

}  // namespace quorel::testing
