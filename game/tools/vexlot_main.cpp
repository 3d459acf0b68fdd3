// vexlot: the door game.  A board runs it for one caller, with the path of
// its configuration file and its switches on the command line:
//   vexlot /bbs/vexlot/node1.cfg /FD     the caller on standard input/output
//   vexlot /bbs/vexlot/node1.cfg         the caller on a serial port
//   vexlot /bbs/vexlot/node1.cfg         with DOOR32.SYS: the board's socket
//   vexlot LOCAL                         the sysop plays at the keyboard
//   vexlot watch [N]                     the sysop's seat on a headless node
//   vexlot --help, odds, scores ...      the sysop's other commands (command_words.h)
//
// The program's wiring: the one place that makes the real clock, waiter,
// screen, sysop's terminal and shell and the maker of the caller's line, and
// hands them to the door.  The door library makes none of them itself.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "door/lifecycle/command_tail.h"
#include "door/lifecycle/door_init.h"
#include "door/lifecycle/error_log.h"
#include "door/line/serial_link.h"
#include "door/line/socket_link.h"
#include "door/line/stdio_link.h"
#include "door/monitor/node_monitor.h"
#include "door/os/environment_lookup.h"
#include "door/os/errors.h"
#include "door/os/hangup_signals.h"
#include "door/os/input_waiter.h"
#include "door/os/standard_error.h"
#include "door/os/sysop_terminal.h"
#include "door/os/terminal_shell.h"
#include "door/os/trace_file.h"
#include "game/game.h"
#include "game/tools/command_words.h"
#include "game/visit/main_flow.h"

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
// board left open, else on the serial device of the port.  The line's looks
// after a wait are the waiter's.
quorel::StartupEnvironment processStartup(const quorel::WaitRecord& waits) {
  quorel::StartupEnvironment env;
  env.environment = quorel::processEnvironment();
  env.makeLink = [lookup = env.environment, &waits](
                     const quorel::LineRequest& request) -> std::unique_ptr<quorel::Link> {
    std::unique_ptr<quorel::DescriptorLink> line;
    switch (request.mode) {
      case quorel::LineMode::kFossil:
        line = std::make_unique<quorel::StdioLink>();
        break;
      case quorel::LineMode::kSocket:
        checkHandle(request.handle, quorel::socketHandleProblem(request.handle));
        line = std::make_unique<quorel::SocketLink>(request.handle);
        break;
      case quorel::LineMode::kTerminal:
        checkHandle(request.handle, quorel::terminalHandleProblem(request.handle));
        line = std::make_unique<quorel::StdioLink>(request.handle, request.handle);
        break;
      case quorel::LineMode::kUart:
        line = std::make_unique<quorel::SerialLink>(request.comPort, lookup);
        break;
    }
    line->answerLooksFrom(&waits);
    return line;
  };
  env.isBoardSocket = [](int32_t handle) { return quorel::socketHandleProblem(handle).empty(); };
  env.standardIoProblem = [] { return quorel::standardIoProblem(); };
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

// "<who><what> ON 12-25-2026 AT 09:46:00" in QUOREL.ERR ("Vexlot monitor: ",
// "Vexlot trace: cannot open "): the caller's screen is no place for it, and
// a log that cannot be written is no reason to end the visit.
void logToErrorLog(quorel::Clock& clock, std::string_view who, std::string_view what) {
  try {
    quorel::appendErrorLog(quorel::noteEntry(std::string(who) + std::string(what), clock.now()), 0);
  } catch (const quorel::RunError&) {
  }
}

// A door with no terminal of the sysop's own listens for `vexlot watch`.
std::unique_ptr<quorel::NodeMonitor> openMonitor(quorel::Door& door, vexlot::Game& game,
                                                 quorel::Clock& clock, quorel::LocalTime started,
                                                 const quorel::WaitRecord& waits) {
  quorel::NodeMonitor::Options options;
  options.folder = ".";
  options.node = door.session.nodeNumber;
  // The monitor logs what it refuses itself; what it says of a failed open
  // is logged here unless it has already said it.
  auto logged = std::make_shared<int>(0);
  options.log = [&clock, logged](std::string_view line) {
    ++*logged;
    logToErrorLog(clock, "Vexlot monitor: ", line);
  };
  options.info = [&door, &game, &clock, started] {
    quorel::NodeInfo info;
    info.node = door.session.nodeNumber;
    info.caller = door.session.userName;
    info.minutesLeft = door.session.minutesRemaining;
    // Before the game has begun there is no bankroll of this visit yet.
    const bool playing = game.turnsLeft != 0 || game.visitStartBankroll != 0;
    info.bankroll = playing ? static_cast<int64_t>(game.liveBankroll) : -1;
    info.secondsOn =
        std::chrono::duration_cast<std::chrono::seconds>(clock.now() - started).count();
    return info;
  };
  std::string why;
  std::unique_ptr<quorel::NodeMonitor> monitor = quorel::NodeMonitor::open(options, why);
  if (!monitor && *logged == 0) logToErrorLog(clock, "Vexlot monitor: ", why);
  if (monitor) monitor->answerLooksFrom(&waits);
  return monitor;
}

// The sysop's trace, when /TRACE= or VEXLOT_TRACE names a file.  One that
// cannot be opened is a line in QUOREL.ERR, and the visit goes on untraced.
std::unique_ptr<quorel::TraceFile> openTrace(const quorel::CommandTail& switches,
                                             const quorel::EnvironmentLookup& lookup,
                                             quorel::Clock& clock) {
  std::string path = switches.tracePath;
  if (path.empty()) {
    const char* named = lookup ? lookup("VEXLOT_TRACE") : nullptr;
    if (named == nullptr || *named == '\0') return nullptr;
    path = named;
  }
  std::string why;
  std::unique_ptr<quorel::TraceFile> trace = quorel::TraceFile::open(path, why);
  if (!trace) logToErrorLog(clock, "Vexlot trace: cannot open ", why);
  return trace;
}

int run(int argc, char** argv, quorel::RealClock& clock) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // Before anything else: a hang-up from now on is a lost carrier, never a
  // door killed before it could save.
  quorel::installHangupSignals();

  // The sysop's own terminal: only in local play, where the sysop started
  // the door at it.  Otherwise standard input and output may be the
  // caller's (a board's local login, a serial line's getty), and the sysop's
  // keys (F5's shell among them) are never the caller's: the sysop watches
  // a node with `vexlot watch`.
  const quorel::CommandTail switches = quorel::parseCommandTail(tail);
  std::unique_ptr<quorel::SysopTerminal> terminal;
  if (switches.local) terminal = quorel::SysopTerminal::open(STDIN_FILENO, STDOUT_FILENO);

  std::unique_ptr<quorel::TerminalShell> shell;
  if (terminal) shell = std::make_unique<quorel::TerminalShell>(*terminal);
  const quorel::LocalTime started = clock.now();
  quorel::PollWaiter waiter(clock);
  quorel::LocalScreen screen;
  // Start-up makes the caller's line with it; made before the door, the line
  // outlives it.
  quorel::StartupEnvironment environment = processStartup(waiter.record());
  // Made once the line is open; the door presents to it until it is gone.
  std::unique_ptr<quorel::NodeMonitor> monitor;

  // Before the door, which holds it to the end.
  const std::unique_ptr<quorel::TraceFile> trace =
      openTrace(switches, environment.environment, clock);

  quorel::Door door({.clock = clock, .screen = screen, .waiter = &waiter});
  if (trace) {
    door.attachTrace(trace.get());
    door.trace(quorel::TraceKind::kStart, tail);
  }
  if (terminal) {
    door.attachSysopDisplay(terminal.get());
    door.attachSysopKeyboard(terminal.get());
    door.attachSysopShell(shell.get());
  }
  vexlot::Game game(door);
  game.fixedSeed = replaySeed(environment.environment);
  if (!terminal) {
    environment.lineOpened = [&](quorel::Door& opened) {
      monitor = openMonitor(opened, game, clock, started, waiter.record());
      if (!monitor) return;
      opened.attachSysopDisplay(monitor.get());
      opened.attachSysopKeyboard(monitor.get());
    };
  }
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
    // One clock for the whole run, read before any command so that every
    // one sees the same start (a command that asks the time takes this
    // one); VEXLOT_NOW, for tests, is read here, once.
    quorel::RealClock clock = quorel::RealClock::fromEnvironment(
        quorel::processEnvironment(), [](std::string_view problem) {
          quorel::writeStandardError("vexlot: " + std::string(problem));
        });
    // The sysop's own commands run before anything of the door.
    if (const std::optional<int> code =
            vexlot::runCommandWords(std::vector<std::string>(argv + 1, argv + argc)))
      return *code;
    return run(argc, argv, clock);
  } catch (const quorel::ProgramEnd& end) {
    return end.exitCode;
  } catch (const quorel::RunError& error) {
    // Nothing below main lets an error through; this is the last guard.
    std::fprintf(stderr, "vexlot: %s\n", error.what());
    return 1;
  }
}
