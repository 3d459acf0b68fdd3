// vexlot: the door game.  For now it starts a local demonstration of the
// door's output; the visit itself comes with the game's main flow.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "door/door.h"
#include "door/platform/errors.h"
#include "door/platform/hangup_signals.h"
#include "door/platform/input_waiter.h"
#include "door/platform/sysop_terminal.h"
#include "game/local_demo.h"

namespace {

bool hasSwitch(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    for (char& c : arg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (arg == name) return true;
  }
  return false;
}

int run(int argc, char** argv) {
  if (!hasSwitch(argc, argv, "LOCAL")) {
    std::fprintf(stderr,
                 "usage: vexlot CONFIG-FILE [LOCAL] [/FD]\n"
                 "Only local play (LOCAL) is built so far.\n");
    return 1;
  }
  quorel::installHangupSignals();
  auto terminal = quorel::SysopTerminal::open(STDIN_FILENO, STDOUT_FILENO);
  if (!terminal) {
    std::fprintf(stderr, "vexlot: local play needs a terminal on standard input and output.\n");
    return 1;
  }
  quorel::RealClock clock;
  quorel::PollWaiter waiter(clock);
  quorel::LocalScreen screen;
  quorel::Door door({.clock = clock, .screen = screen, .waiter = &waiter});
  door.attachSysopDisplay(terminal.get());
  door.attachSysopKeyboard(terminal.get());
  auto& session = door.session;
  session.localMode.value = 1;
  session.localDisplay.value = -1;
  session.ansiMode.value = -1;
  session.colorMode.value = -1;
  session.connectSpeed = "LOCAL";
  session.minutesLeft = session.minutesRemaining = 999;
  session.doorStartMinute = session.logonMinute =
      static_cast<int16_t>(quorel::secondOfDay(clock.now()) / 60);
  door.inactivityLimit = 270;

  vexlot::drawLocalDemo(door);
  try {
    door.GETINPUT({.maxLength = 1, .timeout = 270, .autoReturn = 1});
  } catch (const quorel::ProgramEnd&) {
    // An idle keyboard ends the demonstration like any other door.
  }
  terminal->restore();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const quorel::ProgramEnd& end) {
    return end.exitCode;
  }
}
