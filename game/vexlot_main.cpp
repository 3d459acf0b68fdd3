// vexlot: the door game.  A board runs it for one caller, with the path of
// its configuration file and its switches on the command line:
//   vexlot /bbs/vexlot/node1.cfg /FD     the caller on standard input/output
//   vexlot /bbs/vexlot/node1.cfg         the caller on a serial port
//   vexlot LOCAL                         the sysop plays at the keyboard
#include <unistd.h>

#include <cstdio>
#include <string>

#include "door/door.h"
#include "door/lifecycle/command_tail.h"
#include "door/lifecycle/door_init.h"
#include "door/platform/errors.h"
#include "door/platform/hangup_signals.h"
#include "door/platform/input_waiter.h"
#include "door/platform/shell.h"
#include "door/platform/standard_error.h"
#include "door/platform/sysop_terminal.h"
#include "game/game.h"
#include "game/main_flow.h"

namespace {

int run(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // Before anything else: a hang-up from now on is a lost carrier, never a
  // door killed before it could save.
  quorel::installHangupSignals();

  // The sysop's own terminal: in local play and with a serial line, the one
  // the door was started on; with the board's driver standard input and
  // output are the caller's.
  const quorel::CommandTail switches = quorel::parseCommandTail(tail);
  std::unique_ptr<quorel::SysopTerminal> terminal;
  if (!switches.fossil) terminal = quorel::SysopTerminal::open(STDIN_FILENO, STDOUT_FILENO);

  quorel::RealClock clock;
  quorel::PollWaiter waiter(clock);
  quorel::LocalScreen screen;
  quorel::Door door({.clock = clock, .screen = screen, .waiter = &waiter});
  std::unique_ptr<quorel::TerminalShell> shell;
  if (terminal) {
    door.attachSysopDisplay(terminal.get());
    door.attachSysopKeyboard(terminal.get());
    shell = std::make_unique<quorel::TerminalShell>(*terminal);
    door.attachSysopShell(shell.get());
  }
  vexlot::Game game(door);
  quorel::StartupEnvironment environment = quorel::StartupEnvironment::process();
  try {
    vexlot::GAMEMAIN(game, tail, environment);
  } catch (const quorel::ProgramEnd& end) {
    if (terminal) terminal->restore();
    // The sysop's screen is gone with the terminal (and under /FD there is
    // none): the reason goes where a board keeps its doors' messages.
    if (!door.stopReason.empty()) quorel::writeStandardError("vexlot: " + door.stopReason);
    return end.exitCode;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const quorel::ProgramEnd& end) {
    return end.exitCode;
  } catch (const quorel::RunError& error) {
    // Nothing below main lets an error through; this is the last guard.
    std::fprintf(stderr, "vexlot: %s\n", error.what());
    return 1;
  }
}
