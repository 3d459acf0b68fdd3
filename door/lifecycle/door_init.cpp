// DOORINIT: the door's start-up, from the command tail to the open line.
#include "door/lifecycle/door_init.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "door/door.h"
#include "door/dropfile/door32_sys.h"
#include "door/dropfile/door_sys.h"
#include "door/dropfile/drop_file_io.h"
#include "door/dropfile/drop_file_path.h"
#include "door/dropfile/drop_kinds.h"
#include "door/dropfile/drop_lines.h"
#include "door/lifecycle/command_tail.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/output/attributes.h"
#include "door/text/text_values.h"
#include "door/text/time_text.h"

namespace quorel {

namespace {

// Where start-up's own failures are reported from.
constexpr int16_t kConfigurationTag = 10;
constexpr int16_t kCallerLineTag = 11;

// What every Linux reports: it passes the check.
constexpr DosVersion kReportedDosVersion{5, 0};

// The sysop's screen, the way a program prints on it: at the cursor, then
// on to the next line of the text window.
void printLocal(LocalScreen& screen, std::string_view text) {
  screen.print(text);
  screen.newLine();
}

[[noreturn]] void dosVersionExit(Door& door) {
  LocalScreen& screen = door.screen();
  screen.ringBell();
  screen.clearWindow();
  screen.newLine();
  printLocal(screen, "This program requires the use of DOS 3.x and above!!");
  screen.ringBell();
  door.WAITSECS(3);
  door.DOOREXIT(kExitQuietly);
}

// The program ends here without DOOREXIT: nothing was read that could be
// written back, and no line is open.
[[noreturn]] void noConfigurationExit(Door& door) {
  door.stopReason = "no configuration file named (vexlot --help tells the usage)";
  LocalScreen& screen = door.screen();
  screen.clearWindow();
  screen.ringBell();
  door.BIGTEXT("ERROR!", "#", 8, 20, MAKEATTR(31, 4));
  screen.locate(20, 20);
  screen.print("No Configuration file has been specified!");
  door.WAITSECS(3);
  throw ProgramEnd{door.exitCode};
}

// Left on the screen as it is, under whatever was there.
[[noreturn]] void stopWithLines(Door& door, std::initializer_list<std::string_view> lines) {
  LocalScreen& screen = door.screen();
  screen.ringBell();
  screen.newLine();
  for (const std::string_view line : lines) printLocal(screen, line);
  door.WAITSECS(3);
  throw ProgramEnd{door.exitCode};
}

constexpr std::string_view kKindsLine1 =
    "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,";
constexpr std::string_view kKindsLine2 =
    "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS";

[[noreturn]] void configurationErrorExit(Door& door, std::string_view configPath,
                                         std::string_view dropFile) {
  door.stopReason = std::string(configPath) + ": line 1 names \"" + std::string(dropFile) +
                    "\", no drop file the door reads (" + std::string(kKindsLine1) + " " +
                    std::string(kKindsLine2) + ")";
  stopWithLines(door, {"Configuration error!  You must specify the path to one of the following:",
                       kKindsLine1, kKindsLine2});
}

[[noreturn]] void fossilExit(Door& door) {
  door.CLRSCR(0);
  door.DISPTEXT("Fossil driver not initialized!",
                {.fg = 12, .blink = 1, .row = 10, .newline = 1, .centre = 1, .codes = 0});
  door.WAITSECS(5);
  door.DOOREXIT(kExitSayingGoodbye);
}

std::string environmentValue(const StartupEnvironment& env, const char* name) {
  const char* value = env.environment ? env.environment(name) : nullptr;
  return value != nullptr ? value : "";
}

// Found as written or in another letter case, like every file the door opens.
ConfigurationFile openConfiguration(std::string_view path) {
  return ConfigurationFile(splitLines(readWholeFile(path, kConfigurationTag)));
}

std::string trimmedLine(ConfigurationFile& config) {
  return std::string(trimBlanks(config.readLine(kConfigurationTag)));
}

// A GTUSER.BBS set-up's two extra lines, port and node, each 1 when it is
// missing or not above 0.
int16_t positiveLineOr1(ConfigurationFile& config) {
  return config.atEnd() ? int16_t{1} : portOrNodeOfLine(config.readLine(kConfigurationTag));
}

void setLocalDefaults(CallerSession& session, LocalTime now) {
  session.userName = "SysOp";
  session.firstName = "SysOp";
  session.minutesLeft = 999;
  session.timesOn = 1;
  session.bbsName = "Local";
  session.comPort = 1;
  session.isSysop.value = 1;
  session.localMode.value = 1;
  session.nodeNumber = 1;
  session.localDisplay.value = -1;
  session.logonTime = timeOfDayText(now);
  session.logonMinute = static_cast<int16_t>(secondOfDay(now) / 60);
  session.lastDateOn = dateTextMMDDYY(now);
  session.connectSpeed = "LOCAL";
  session.lockedSpeed = "LOCAL";
  session.ansiMode.value = -1;
  session.colorMode.value = -1;
}

// Local play with a configuration named on the command line: the door's
// lines are passed over unused, and the game reads its own from there.
ConfigurationFile configurationForLocalPlay(std::string_view path, const StartupEnvironment& env) {
  ConfigurationFile config = openConfiguration(path);
  const std::string dropFile = trimmedLine(config);
  for (int line = 2; line <= 4; ++line) config.readLine(kConfigurationTag);
  const DropKindRow* row =
      dropKindRow(dropKindOfPath(expandPlaceholders(dropFile, env.environment)));
  if (row != nullptr && row->portAndNodeFromConfiguration) {
    positiveLineOr1(config);
    positiveLineOr1(config);
  }
  return config;
}

// The line the drop file asks for.  DOOR32.SYS names a descriptor the board
// left open (a socket, a serial line); every other kind, a port to open.
LineRequest lineRequestFor(const CallerSession& session, bool fossil) {
  if (fossil) return {.mode = LineMode::kFossil, .comPort = session.comPort};
  if (session.dropKind == DropKind::kDoor32Sys && session.commType == 2)
    return {.mode = LineMode::kSocket, .handle = session.commHandle};
  if (session.dropKind == DropKind::kDoor32Sys && session.commType == 1)
    return {.mode = LineMode::kTerminal, .handle = session.commHandle};
  return {.mode = LineMode::kUart, .comPort = session.comPort};
}

// Where the drop file says the call is local, for a start-up error.
std::string localCallWhere(const CallerSession& session) {
  const bool portOnLine1 =
      session.dropKind == DropKind::kDoorSys || session.dropKind == DropKind::kDoor32Sys;
  if (portOnLine1 && !session.kept.lines.empty())
    return lineOfFile(1, session.dropFilePath) + " is \"" + shownLine(session.kept.lines[0]) +
           "\", a local call";
  return session.dropFilePath + " says the call is local";
}

bool onBoardSocket(const CallerSession& session, const StartupEnvironment& env) {
  return session.dropKind == DropKind::kDoor32Sys && session.commHandle >= 0 && env.isBoardSocket &&
         env.isBoardSocket(session.commHandle);
}

// Standard I/O must be able to carry the caller the door is to play there;
// /dev/null would end the visit unseen, and a board's local login held the
// node until the time-out.
void checkStandardIo(const CallerSession& session, const StartupEnvironment& env, bool underFd) {
  const std::string problem = env.standardIoProblem ? env.standardIoProblem() : std::string();
  if (problem.empty()) return;
  if (underFd) {
    std::string detail = "/FD puts the caller on standard I/O, but " + problem;
    if (onBoardSocket(session, env))
      detail += "; line 2 of " + session.dropFilePath +
                " names the caller's socket: start the door without /FD";
    throw RunError(kDeviceUnavailable, kCallerLineTag, detail);
  }
  const DropKindRow* row = dropKindRow(session.dropKind);
  throw RunError(kDeviceUnavailable, row != nullptr ? row->readTag : kCallerLineTag,
                 localCallWhere(session) + " to be played on standard I/O, but " + problem +
                     " (a board passes the caller there; the sysop plays with LOCAL)");
}

// A drop file's local call (COM0:, comm type 0, speed LOCAL) is no proof
// that the sysop holds standard I/O: on a board it is the caller's line.
// Unless the sysop started the door as LOCAL, it is played there as a
// caller, as under /FD, and the sysop's keys come only from `vexlot watch`.
// WWIV's socket chain writes comm type 0 beside the caller's open socket:
// that is the board's socket, as comm type 2 is.
void placeCall(Door& door, const StartupEnvironment& env) {
  CallerSession& session = door.session;
  const bool underFd = session.fossilMode.value == 1;
  if (!underFd && session.connectSpeed != "LOCAL") return;
  if (!underFd && onBoardSocket(session, env)) {
    setDoor32CommType(session, 2);
    return;
  }
  checkStandardIo(session, env, underFd);
  session.fossilMode.value = 1;
}

// What the drop file says of the line, before the door relies on it.
void checkLineOfDropFile(const CallerSession& session, bool fossil) {
  // The door opens the serial port itself only when it can tell which.
  if (!fossil && session.dropKind == DropKind::kDoorSys && !namesAPort(session.comPortText))
    throw RunError(kDeviceUnavailable, kDoorSysReadTag,
                   "line 1 of " + session.dropFilePath + " is \"" +
                       session.comPortText.substr(0, 40) +
                       "\", which names no serial port (COM0: for a local call, COM1: ...)");
  if (session.dropKind == DropKind::kDoor32Sys) {
    if (const auto problem = door32SysProblem(session, fossil, session.dropFilePath))
      throw RunError(problem->errorNumber, kDoor32SysReadTag, problem->detail);
  }
}

}  // namespace

int16_t portOrNodeOfLine(std::string_view line) {
  const int16_t value = nearestInt16(numericValue(line));
  return value > 0 ? value : int16_t{1};
}

std::string ConfigurationFile::readLine(int16_t location) {
  if (!open_) throw RunError(kInputPastEnd, location);
  if (next_ >= lines_.size())
    throw RunError(kInputPastEnd, location, "line " + std::to_string(next_ + 1) + " is missing");
  return lines_[next_++];
}

namespace {

// The door's own state as a visit starts: no time given or taken, the start
// minute, no key yet, a carrier that ends the door until the game says not.
void startAfresh(Door& door, LocalTime now) {
  CallerSession& session = door.session;
  session.timeAdjust = 0;
  session.doorStartMinute = static_cast<int16_t>(secondOfDay(now) / 60);
  session.lastKeySecond = door.SECSNOW();
  session.exitOnCarrierLoss = 1;
  session.carrierLost.value = 0;
  door.cursorRow = 1;
  door.cursorCol = 1;
}

// The command tail's switches as the session keeps them.
CommandTail readCommandTail(Door& door, const StartupEnvironment& env) {
  const CommandTail tail = parseCommandTail(door.commandTail);
  door.session.irqNumber = tail.irqFromEnvironment
                               ? nearestInt16(numericValue(environmentValue(env, "IRQ")))
                               : tail.irqNumber;
  if (tail.fossil) door.session.fossilMode.value = 1;
  return tail;
}

// The configuration file's door lines and the drop file they name; in local
// play the sysop's defaults, and the game's lines of a configuration named.
ConfigurationFile readWhoIsCalling(Door& door, const CommandTail& tail,
                                   const StartupEnvironment& env, LocalTime now) {
  CallerSession& session = door.session;
  door.startupFile = tail.configPath;
  if (tail.local) {
    setLocalDefaults(session, now);
    if (tail.configPath.empty()) return {};
    return configurationForLocalPlay(tail.configPath, env);
  }
  if (tail.configPath.empty()) noConfigurationExit(door);
  ConfigurationFile config = openConfiguration(tail.configPath);
  // Kept as configured: the kind is told from the name in any case, and
  // the file is found as written or in another letter case.
  session.dropFilePath = expandPlaceholders(trimmedLine(config), env.environment);
  session.bbsName = trimmedLine(config);
  session.sysopFirstName = trimmedLine(config);
  session.sysopLastName = trimmedLine(config);
  session.sysopName = session.sysopFirstName + " " + session.sysopLastName;

  const DropKindRow* row = dropKindRow(dropKindOfPath(session.dropFilePath));
  if (row == nullptr) configurationErrorExit(door, tail.configPath, session.dropFilePath);
  if (row->pcboardDatFromEnvironment)
    session.kept.pcboardDatFromEnvironment = environmentValue(env, "PCBDAT");
  if (row->portAndNodeFromConfiguration) {
    // Two more lines of the configuration (GTUSER.BBS's set-up), before
    // the drop file.
    session.comPort = positiveLineOr1(config);
    session.nodeNumber = positiveLineOr1(config);
  }
  door.startupFile = session.dropFilePath;
  readDropFile(door, *row);
  return config;
}

// Where the call is played, from what was read.  Whatever the reader said,
// the speed text decides; but under /FD the caller is on standard input and
// output whatever the drop file says, and a board's local login (COM0:,
// speed LOCAL) is no exception.  Only LOCAL on the command line is the
// sysop's own session.
void placeTheCall(Door& door, const CommandTail& tail, const StartupEnvironment& env) {
  CallerSession& session = door.session;
  if (session.firstName.empty()) {
    const size_t blank = session.userName.find(' ');
    if (blank != std::string::npos) session.firstName = session.userName.substr(0, blank);
  }
  checkLineOfDropFile(session, session.fossilMode.value == 1);
  if (!tail.local) placeCall(door, env);
  const bool fossil = session.fossilMode.value == 1;
  session.localMode.value = session.connectSpeed == "LOCAL" && !fossil ? 1 : 0;
}

// The caller's line made, given its telnet and encoding, and opened.
void openCallersLine(Door& door, const CommandTail& tail, StartupEnvironment& env) {
  CallerSession& session = door.session;
  if (!env.makeLink) throw RunError(kDeviceUnavailable, kCallerLineTag, "no caller's line");
  const bool fossil = session.fossilMode.value == 1;
  const LineRequest request = lineRequestFor(session, fossil);
  const bool handed = request.mode == LineMode::kSocket || request.mode == LineMode::kTerminal;
  // The reason a handle is no line is the handle's; the sysop also needs
  // to know where it came from.
  const auto handleError = [&](const RunError& error) {
    return RunError(error.number(), kDoor32SysReadTag,
                    "line 2 of " + session.dropFilePath + ": " + error.detail());
  };
  try {
    env.link = env.makeLink(request);
  } catch (const RunError& error) {
    if (!handed) throw;
    throw handleError(error);
  }
  door.attachLink(*env.link);
  // A board's socket carries telnet unless the sysop says it does not.
  door.callerLine().setTelnet(request.mode == LineMode::kSocket && !tail.raw);
  if (tail.encoding) door.callerLine().setEncoding(*tail.encoding);
  door.encodingFromCommandLine = tail.encoding.has_value();
  door.boardDecodesUtf8 = tail.utf8Board;
  if (fossil) {
    session.portStatus = door.link().COMOPEN();
    if (session.portStatus != kFossilSignature) fossilExit(door);
  } else if (handed) {
    session.portStatus = door.link().COMOPEN();
    if (session.portStatus != kFossilSignature)
      throw handleError(
          RunError(kDeviceUnavailable, 0,
                   "handle " + std::to_string(request.handle) + " cannot be read and written"));
  } else {
    door.link().COMOPEN();
  }
  if (env.lineOpened) env.lineOpened(door);
}

}  // namespace

ConfigurationFile Door::DOORINIT(StartupEnvironment& env) {
  // Nothing interrupts start-up before the caller's line is open.
  setCarrierEvent(false);
  // What start-up is doing with startupFile.
  const char* stoppedOn = "start-up stopped reading it";
  try {
    const DosVersion version = env.dosVersion ? env.dosVersion() : kReportedDosVersion;
    if (version.major < 3) dosVersionExit(*this);

    // The constant strings (crlf, ESC) are the door's own members.
    const LocalTime now = clock().now();
    startAfresh(*this, now);
    const CommandTail tail = readCommandTail(*this, env);
    ConfigurationFile config = readWhoIsCalling(*this, tail, env, now);
    placeTheCall(*this, tail, env);

    STATLINE();
    cursorRow = static_cast<int16_t>(screen().cursorRow());
    cursorCol = static_cast<int16_t>(screen().cursorCol());

    if (session.localMode.value == 0) {
      stoppedOn = "the caller's line could not be opened";
      openCallersLine(*this, tail, env);
    }
    // From here a hang-up ends the visit; in local play too (the sysop's
    // terminal closing, SIGHUP or SIGTERM).
    setCarrierEvent(true);
    startupFile.clear();
    return config;
  } catch (const ProgramEnd&) {
    // A stop of start-up's own that left only the file's name (a PCBOARD.SYS
    // too short, a line that would not open): the local screen tells the rest.
    if (stopReason.empty() && !startupFile.empty())
      stopReason = startupFile + ": " + stoppedOn + " (the local screen tells why)";
    throw;
  } catch (const RunError& error) {
    screen().clearWindow();
    ERRTEXT(RunError(error.number(), error.location() != 0 ? error.location() : kCallerLineTag,
                     error.detail()));
  }
}

}  // namespace quorel
