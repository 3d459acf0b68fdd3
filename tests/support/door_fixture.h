// A door built on fakes: a virtual clock, a headless local screen and a
// caller's line that records every byte.
#pragma once

#include "door/door.h"
#include "support/fake_link.h"
#include "support/scripted_caller.h"
#include "support/virtual_clock.h"

namespace quorel::testing {

struct DoorFixture {
  explicit DoorFixture(LocalTime start = makeLocalTime(2026, 12, 22, 14, 30, 0)) : clock(start) {
    door.attachLink(link);
    door.attachSysopKeyboard(&keyboard);
    // A caller with an hour left, who logged on as the door started.
    door.session.minutesLeft = 60;
    door.session.minutesRemaining = 60;
    door.session.doorStartMinute = static_cast<int16_t>(secondOfDay(start) / 60);
    door.session.logonMinute = door.session.doorStartMinute;
    door.session.nodeNumber = 1;
    door.inactivityLimit = 270;
    // A drop file that is never written back, so that an exit in a test
    // leaves no file behind.
    door.session.dropKind = DropKind::kChainTxt;
  }

  VirtualClock clock;
  LocalScreen screen;
  FakeLink link;
  FakeKeyboard keyboard;
  ScriptedCaller script{clock, link, keyboard};
  Door door{{.clock = clock, .screen = screen, .waiter = &script}};

  // Seconds the virtual clock has moved since `from`.
  double secondsSince(LocalTime from) {
    return std::chrono::duration<double>(clock.now() - from).count();
  }

  // A remote caller whose terminal takes ANSI and colour, mirrored locally.
  DoorFixture& remoteAnsi() { return connect(0, "38400"); }
  // Local play: nobody on the line, the sysop at the keyboard.
  DoorFixture& local() { return connect(1, "LOCAL"); }
  DoorFixture& plain() {
    door.session.ansiMode.value = 0;
    return *this;
  }

 private:
  DoorFixture& connect(int16_t localMode, const char* speed) {
    door.session.localMode.value = localMode;
    door.session.ansiMode.value = -1;
    door.session.colorMode.value = -1;
    door.session.localDisplay.value = -1;
    door.session.connectSpeed = speed;
    return *this;
  }
};

// Writes ESC as "\e" so that a failed comparison of sent bytes reads well.
std::string visible(const std::string& bytes);

}  // namespace quorel::testing
