// vexlot: the door game.  A board runs it for one caller, with the path of
// its configuration file and its switches on the command line:
//   vexlot /bbs/vexlot/node1.cfg /FD     the caller on standard input/output
//   vexlot /bbs/vexlot/node1.cfg         the caller on a serial port
//   vexlot /bbs/vexlot/node1.cfg         with DOOR32.SYS: the board's socket
//   vexlot LOCAL                         the sysop plays at the keyboard
//
// The program's wiring: the one place that makes the real clock, waiter,
// screen, sysop's terminal and shell and the maker of the caller's line, and
// hands them to the door.  The door library makes none of them itself.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "door/door.h"
#include "door/lifecycle/command_tail.h"
#include "door/lifecycle/door_init.h"
#include "door/platform/environment_lookup.h"
#include "door/platform/errors.h"
#include "door/platform/hangup_signals.h"
#include "door/platform/input_waiter.h"
#include "door/platform/serial_link.h"
#include "door/platform/shell.h"
#include "door/platform/socket_link.h"
#include "door/platform/standard_error.h"
#include "door/platform/stdio_link.h"
#include "door/platform/sysop_terminal.h"
#include "game/game.h"
#include "game/main_flow.h"

namespace {

// A handle the drop file names, refused with its reason when it cannot be
// the caller's line.
void checkHandle(int32_t handle, const std::string& problem) {
  if (!problem.empty())
    throw quorel::RunError(quorel::kDeviceUnavailable, 0,
                           "handle " + std::to_string(handle) + " " + problem);
}

// The process's own surroundings: its environment, and the caller's line on
// standard input and output under the board's driver, on a descriptor the
// board left open, else on the serial device of the port.
quorel::StartupEnvironment processStartup() {
  quorel::StartupEnvironment env;
  env.environment = quorel::processEnvironment();
  env.makeLink = [lookup = env.environment](
                     const quorel::LineRequest& request) -> std::unique_ptr<quorel::Link> {
    switch (request.mode) {
      case quorel::LineMode::kFossil:
        return std::make_unique<quorel::StdioLink>();
      case quorel::LineMode::kSocket:
        checkHandle(request.handle, quorel::socketHandleProblem(request.handle));
        return std::make_unique<quorel::SocketLink>(request.handle);
      case quorel::LineMode::kTerminal:
        checkHandle(request.handle, quorel::terminalHandleProblem(request.handle));
        return std::make_unique<quorel::StdioLink>(request.handle, request.handle);
      case quorel::LineMode::kUart:
        break;
    }
    return std::make_unique<quorel::SerialLink>(request.comPort, lookup);
  };
  return env;
}

// VEXLOT_SEED, a whole number: every visit draws the same machines, so that
// a visit can be played again (a fault report, the process tests).
std::optional<uint64_t> replaySeed(const quorel::EnvironmentLookup& lookup) {
  const char* text = lookup ? lookup("VEXLOT_SEED") : nullptr;
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const unsigned long long seed = std::strtoull(text, &end, 10);
  if (*end != '\0') return std::nullopt;
  return seed;
}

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

  std::unique_ptr<quorel::TerminalShell> shell;
  if (terminal) shell = std::make_unique<quorel::TerminalShell>(*terminal);
  quorel::RealClock clock;
  quorel::PollWaiter waiter(clock);
  quorel::LocalScreen screen;
  // Start-up makes the caller's line with it; made before the door, the line
  // outlives it.
  quorel::StartupEnvironment environment = processStartup();

  quorel::Door door({.clock = clock, .screen = screen, .waiter = &waiter});
  if (terminal) {
    door.attachSysopDisplay(terminal.get());
    door.attachSysopKeyboard(terminal.get());
    door.attachSysopShell(shell.get());
  }
  vexlot::Game game(door);
  game.fixedSeed = replaySeed(environment.environment);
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
