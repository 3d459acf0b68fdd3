// DOORINIT: start-up from the command tail, the configuration file and the
// drop file to the open line, and every way it stops instead.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "door/door.h"
#include "door/dropfile/door_sys.h"
#include "door/lifecycle/door_init.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/output/attributes.h"
#include "support/fake_link.h"
#include "support/fixture_files.h"
#include "support/scripted_caller.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using testing::FakeKeyboard;
using vexlot::testing::TempDir;
using namespace std::chrono_literals;

// A virtual clock that keeps what the sysop's screen showed at each wait,
// and how long the wait was.  It moves at most a second at a time, so that
// a key pressed meanwhile can cut a wait short.
class WatchedClock final : public Clock {
 public:
  struct Wait {
    LocalTime at;
    double seconds;
    LocalScreen::Cells cells;
    int bells;  // rung since the wait before
  };

  WatchedClock(LocalTime start, LocalScreen& screen) : now_(start), screen_(screen) {}

  LocalTime now() override { return now_; }
  void sleepUntil(LocalTime deadline) override {
    if (deadline <= now_) return;
    if (deadline != lastDeadline_) {
      waits.push_back({now_, std::chrono::duration<double>(deadline - now_).count(),
                       screen_.cells(), screen_.takeBells()});
      lastDeadline_ = deadline;
    }
    if (onSleep) onSleep();
    now_ = std::min(deadline, now_ + std::chrono::microseconds(1s));
  }

  std::vector<Wait> waits;
  std::function<void()> onSleep;

 private:
  LocalTime now_;
  LocalScreen& screen_;
  LocalTime lastDeadline_{};
};

std::string rowOf(const LocalScreen::Cells& cells, int row) {
  std::string text;
  for (int col = 1; col <= LocalScreen::kCols; ++col)
    text += static_cast<char>(cells[(row - 1) * LocalScreen::kCols + col - 1].ch);
  return text;
}

uint8_t attrAt(const LocalScreen::Cells& cells, int row, int col) {
  return cells[(row - 1) * LocalScreen::kCols + col - 1].attr;
}

struct StartupFixture {
  TempDir dir;
  LocalScreen screen;
  WatchedClock clock{makeLocalTime(2026, 12, 22, 14, 30, 0), screen};
  FakeKeyboard keyboard;
  Door door{{.clock = clock, .screen = screen}};
  std::map<std::string, std::string> vars;
  StartupEnvironment env;
  ConfigurationFile config;

  // The lines start-up made.
  struct Made {
    LineMode mode;
    int16_t comPort;
    int32_t handle;
    FakeLink* link;
  };
  std::vector<Made> made;
  int16_t driverAnswer = kFossilSignature;
  bool refuseDevice = false;
  // Thrown by the line's maker, as the program's refuses a handle.
  std::optional<RunError> refuseHandle;

  StartupFixture() {
    door.attachSysopKeyboard(&keyboard);
    door.session.programName = "Vexlot";
    env.environment = [this](const char* name) -> const char* {
      const auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
    env.makeLink = [this](const LineRequest& request) -> std::unique_ptr<Link> {
      if (refuseDevice) {
        // A caller's line whose device cannot be opened.
        auto refusing = std::make_unique<FakeLink>();
        refusing->openError = RunError(kDeviceUnavailable, 0, "/dev/ttyS0");
        return refusing;
      }
      if (refuseHandle) throw *refuseHandle;
      auto link = std::make_unique<FakeLink>();
      link->openStatus = driverAnswer;
      made.push_back({request.mode, request.comPort, request.handle, link.get()});
      return link;
    };
  }

  // Runs start-up with the tail; the exit code when the program ended.
  std::optional<int> start(std::string tail) {
    door.commandTail = std::move(tail);
    try {
      config = door.DOORINIT(env);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return std::nullopt;
  }

  void writeConfig(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    TempDir::write(dir.path() / name, text);
  }
  void copyDropFile(const std::string& fixture, const std::string& as) {
    TempDir::write(dir.path() / as, testing::dropFixture(fixture));
  }
  std::string errorLog() { return TempDir::read(dir.path() / "QUOREL.ERR"); }
  bool showed(const std::string& text) const {
    for (const auto& wait : clock.waits)
      for (int row = 1; row <= LocalScreen::kRows; ++row)
        if (rowOf(wait.cells, row).find(text) != std::string::npos) return true;
    return false;
  }
};

// A configuration as vexcfg writes it, for the drop file `dropFile`.
std::vector<std::string> configFor(const std::string& dropFile) {
  return {dropFile, "  The Quiet Node  ", "Ada", "Lovelace", "30", "top.ans", "top.txt", "2"};
}

// A DOOR32.SYS as boards write it, with the comm type and handle given.
std::vector<std::string> door32For(const std::string& commType, const std::string& handle) {
  return {commType, handle, "115200", "Test BBS 1.0", "7", "Ida Ferris", "Ida", "30",
          "45",     "1",    "3"};
}

// DOOR32.SYS says which line: the socket or serial line the board left open
// in the door, or under /FD standard I/O whatever it says.  A local call is
// played on standard I/O as a caller, unless the caller's socket is open on
// its handle (WWIV's socket chain writes comm type 0 beside it).
TEST(DoorInit, Door32SysChoosesTheLine) {
  const struct {
    const char* name;
    const char* commType;
    const char* handle;
    const char* tail;
    LineMode mode;
    int32_t handle_;
    bool telnet;
    CallerEncoding encoding;
    bool encodingFromCommandLine;
    int16_t comPort = 1;  // a remote call: the caller's bell rings, not the sysop's
  } cases[] = {
      {"the board's telnet socket", "2", "7", "node1.cfg", LineMode::kSocket, 7, true,
       CallerEncoding::kCp437, false},
      {"a raw socket", "2", "7", "node1.cfg /RAW", LineMode::kSocket, 7, false,
       CallerEncoding::kCp437, false},
      {"a socket to a UTF-8 terminal", "2", "0", "node1.cfg /utf8", LineMode::kSocket, 0, true,
       CallerEncoding::kUtf8, true},
      {"a serial line left open", "1", "5", "node1.cfg", LineMode::kTerminal, 5, false,
       CallerEncoding::kCp437, false},
      {"standard I/O whatever lines 1 and 2 say", "2", "-1", "node1.cfg /FD /CP437",
       LineMode::kFossil, -1, false, CallerEncoding::kCp437, true},
      {"a local call is a caller on standard I/O", "0", "-1", "node1.cfg", LineMode::kFossil, -1,
       false, CallerEncoding::kCp437, false, 0},
      {"so is one whose handle is no socket", "0", "5", "node1.cfg", LineMode::kFossil, -1, false,
       CallerEncoding::kCp437, false, 0},
      {"comm type 0 on the caller's open socket is the board's socket", "0", "9", "node1.cfg",
       LineMode::kSocket, 9, true, CallerEncoding::kCp437, false},
      {"... raw when told", "0", "9", "node1.cfg /raw", LineMode::kSocket, 9, false,
       CallerEncoding::kCp437, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartupFixture f;
    f.env.isBoardSocket = [](int32_t handle) { return handle == 9; };
    f.writeConfig("door32.sys", door32For(c.commType, c.handle));
    f.writeConfig("node1.cfg", configFor("DOOR32.SYS"));
    ASSERT_EQ(f.start(c.tail), std::nullopt) << f.door.stopReason;
    EXPECT_EQ(f.door.session.dropKind, DropKind::kDoor32Sys);
    EXPECT_EQ(f.door.session.localMode.value, 0) << "never the sysop's own session";
    ASSERT_EQ(f.made.size(), 1u);
    EXPECT_EQ(f.made[0].mode, c.mode);
    EXPECT_EQ(f.door.session.comPort, c.comPort);
    if (c.mode != LineMode::kFossil) {
      EXPECT_EQ(f.made[0].handle, c.handle_);
    }
    EXPECT_EQ(f.made[0].link->opens(), 1);
    EXPECT_EQ(f.door.callerLine().telnet(), c.telnet);
    EXPECT_EQ(f.door.callerLine().encoding(), c.encoding);
    EXPECT_EQ(f.door.encodingFromCommandLine, c.encodingFromCommandLine);
  }
}

// A call to be played on standard I/O that can carry no caller (/dev/null,
// a file) stops at once: a drop file's local call names the line that said
// local.
TEST(DoorInit, NoCallerOnStandardIoStopsAtOnce) {
  const struct {
    const char* name;
    const char* dropFile;
    std::vector<std::string> lines;
    const char* where;
    const char* tail;
  } cases[] = {
      {"DOOR32.SYS comm type 0", "DOOR32.SYS", door32For("0", "-1"),
       "line 1 of DOOR32.SYS is \"0\", a local call", "node1.cfg"},
      {"DOOR.SYS COM0:",
       "DOOR.SYS",
       {},
       "line 1 of DOOR.SYS is \"COM0:\", a local call",
       "node1.cfg"},
      {"under /FD as well",
       "DOOR.SYS",
       {},
       "/FD puts the caller on standard I/O, but ",
       "node1.cfg /FD"},
      {"/FD on WWIV's socket chain", "DOOR32.SYS", door32For("0", "9"),
       "line 2 of DOOR32.SYS names the caller's socket: start the door without /FD",
       "node1.cfg /FD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartupFixture f;
    f.env.standardIoProblem = [] {
      return std::string("standard input is /dev/null, not a terminal");
    };
    f.env.isBoardSocket = [](int32_t handle) { return handle == 9; };
    std::vector<std::string> lines = c.lines;
    if (lines.empty()) {
      lines = testing::dropFixtureLines("enigma/DOOR.SYS");
      lines.at(0) = "COM0:";
    }
    f.writeConfig(c.dropFile, lines);
    f.writeConfig("node1.cfg", configFor(c.dropFile));
    ASSERT_NE(f.start(c.tail), std::nullopt);
    EXPECT_TRUE(f.made.empty()) << "no line opened";
    EXPECT_NE(f.door.stopReason.find(c.where), std::string::npos) << f.door.stopReason;
    EXPECT_NE(f.door.stopReason.find("standard input is /dev/null"), std::string::npos);
    EXPECT_NE(f.door.stopReason.find("(error 68)"), std::string::npos) << f.door.stopReason;
    EXPECT_NE(f.errorLog().find("ERROR #  68"), std::string::npos) << f.errorLog();
    double waited = 0;
    for (const auto& wait : f.clock.waits) waited += wait.seconds;
    EXPECT_LE(waited, 2.0) << "at once: the error's own two seconds, no wait for a caller";
  }
}

TEST(DoorInit, ARemoteCallReadsTheConfigurationAndTheDropFile) {
  StartupFixture f;
  f.copyDropFile("enigma/DOOR.SYS", "door.sys");
  f.vars["PCBDIR"] = f.dir.path().string() + "/";
  f.writeConfig("node1.cfg", configFor("%PCBDIR%DOOR.SYS"));
  f.door.session.timeAdjust = 7;

  ASSERT_EQ(f.start("node1.cfg /5"), std::nullopt);

  const CallerSession& s = f.door.session;
  EXPECT_EQ(s.dropFilePath, f.dir.path().string() + "/DOOR.SYS") << "as configured, expanded";
  EXPECT_EQ(s.dropKind, DropKind::kDoorSys);
  EXPECT_EQ(s.bbsName, "The Quiet Node");
  EXPECT_EQ(s.sysopName, "Ada Lovelace");
  EXPECT_EQ(s.userName, "Nora Q Vance");
  EXPECT_EQ(s.firstName, "Nora") << "the first word of the name";
  EXPECT_EQ(s.localMode.value, 0);
  EXPECT_EQ(s.irqNumber, 5);
  EXPECT_EQ(s.timeAdjust, 0);
  EXPECT_EQ(s.doorStartMinute, 14 * 60 + 30);
  EXPECT_EQ(s.lastKeySecond, (14 * 60 + 30) * 60);
  EXPECT_EQ(s.exitOnCarrierLoss, 1);
  EXPECT_EQ(s.carrierLost.value, 0);

  ASSERT_EQ(f.made.size(), 1u);
  EXPECT_EQ(f.made[0].mode, LineMode::kUart);
  EXPECT_EQ(f.made[0].comPort, 1);
  EXPECT_EQ(f.made[0].link->opens(), 1);
  f.door.link().COMSEND("x");
  EXPECT_EQ(f.made[0].link->sent(), "x") << "the door talks through the line it made";
  EXPECT_TRUE(f.door.carrierEventOn());

  // The game's lines come next.
  ASSERT_TRUE(f.config.isOpen());
  EXPECT_EQ(f.config.nextLineNumber(), 5u);
  EXPECT_EQ(f.config.readLine(0), "30");
}

TEST(DoorInit, TheBoardsDriverMustAnswer) {
  StartupFixture f;
  f.copyDropFile("enigma/DOOR.SYS", "DOOR.SYS");
  f.writeConfig("node1.cfg", configFor("DOOR.SYS"));
  ASSERT_EQ(f.start("node1.cfg /fd"), std::nullopt);
  ASSERT_EQ(f.made.size(), 1u);
  EXPECT_EQ(f.made[0].mode, LineMode::kFossil);
  EXPECT_EQ(f.door.session.fossilMode.value, 1);
  EXPECT_EQ(f.door.session.portStatus, kFossilSignature);
  EXPECT_EQ(f.door.session.irqNumber, 0) << "/FD gives interrupt line 0";
  EXPECT_TRUE(f.door.carrierEventOn());
}

TEST(DoorInit, WithoutTheDriverTheCallerIsToldAndTheDoorEnds) {
  StartupFixture f;
  f.copyDropFile("enigma/DOOR.SYS", "DOOR.SYS");
  f.writeConfig("node1.cfg", configFor("DOOR.SYS"));
  f.driverAnswer = 0;
  ASSERT_NE(f.start("node1.cfg /FD"), std::nullopt);

  ASSERT_FALSE(f.clock.waits.empty());
  const WatchedClock::Wait& wait = f.clock.waits.front();
  EXPECT_GT(wait.seconds, 4.8) << "about five seconds";
  EXPECT_LT(wait.seconds, 5.0);
  const std::string text = "Fossil driver not initialized!";
  const size_t at = rowOf(wait.cells, 10).find(text);
  ASSERT_NE(at, std::string::npos) << "on row 10";
  EXPECT_NEAR(static_cast<double>(at), (80 - text.size()) / 2.0, 1.0) << "centred";
  // Before the terminal is probed the door writes plain text: the colour
  // shows only to a caller known to take ANSI.
  ASSERT_EQ(f.made.size(), 1u);
  EXPECT_NE(f.made[0].link->sent().find(text), std::string::npos) << "the caller gets it too";
}

TEST(DoorInit, TheSpeedTextDecidesWhetherTheCallIsLocal) {
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> lines;  // changed DOOR.SYS lines
    const char* tail;
    int16_t localMode;
    std::string firstName;
    LineMode mode = LineMode::kFossil;
  } cases[] = {
      // A board's local login: the person is on standard I/O all the same.
      {"COM0: through the board's driver is the caller on standard I/O",
       {{1, "COM0:"}},
       "node1.cfg /FD",
       0,
       "Nora"},
      {"so is a port that is no port", {{1, "COMX:"}}, "node1.cfg /FD", 0, "Nora"},
      // Not the sysop's own session either without /FD: only LOCAL is.
      {"COM0: without /FD is the caller on standard I/O", {{1, "COM0:"}}, "node1.cfg", 0, "Nora"},
      {"so is COM16", {{1, "COM16"}}, "node1.cfg", 0, "Nora"},
      {"a port and a speed make a remote call",
       {{1, "COM2"}},
       "node1.cfg",
       0,
       "Nora",
       LineMode::kUart},
      {"a one-word name leaves the first name empty",
       {{10, "Cher"}},
       "node1.cfg",
       0,
       "",
       LineMode::kUart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartupFixture f;
    std::vector<std::string> lines = testing::dropFixtureLines("enigma/DOOR.SYS");
    for (const auto& [number, text] : c.lines) lines.at(number - 1) = text;
    f.writeConfig("DOOR.SYS", lines);
    f.writeConfig("node1.cfg", configFor("DOOR.SYS"));
    ASSERT_EQ(f.start(c.tail), std::nullopt);
    EXPECT_EQ(f.door.session.localMode.value, c.localMode);
    EXPECT_EQ(f.door.session.firstName, c.firstName);
    ASSERT_EQ(f.made.size(), 1u);
    EXPECT_EQ(f.made[0].mode, c.mode);
  }
}

TEST(DoorInit, LocalPlayNeedsNoFiles) {
  StartupFixture f;
  ASSERT_EQ(f.start("LOCAL"), std::nullopt);
  const CallerSession& s = f.door.session;
  EXPECT_EQ(s.userName, "SysOp");
  EXPECT_EQ(s.firstName, "SysOp");
  EXPECT_EQ(s.minutesLeft, 999);
  EXPECT_EQ(s.timesOn, 1);
  EXPECT_EQ(s.bbsName, "Local");
  EXPECT_EQ(s.comPort, 1);
  EXPECT_EQ(s.isSysop.value, 1);
  EXPECT_EQ(s.localMode.value, 1);
  EXPECT_EQ(s.nodeNumber, 1);
  EXPECT_EQ(s.localDisplay.value, -1);
  EXPECT_EQ(s.logonTime, "14:30");
  EXPECT_EQ(s.logonMinute, 14 * 60 + 30);
  EXPECT_EQ(s.lastDateOn, "122226") << "today without separators";
  EXPECT_EQ(s.connectSpeed, "LOCAL");
  EXPECT_EQ(s.lockedSpeed, "LOCAL");
  EXPECT_EQ(s.ansiMode.value, -1);
  EXPECT_EQ(s.colorMode.value, -1);
  EXPECT_EQ(s.dropKind, DropKind::kNone);
  EXPECT_EQ(s.minutesRemaining, 999) << "the time accounting has run";
  EXPECT_TRUE(f.made.empty());
  EXPECT_FALSE(f.config.isOpen()) << "the game takes its defaults";
}

TEST(DoorInit, LocalPlayWithAConfigurationReadsOnlyTheGamesLines) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    const char* tail;
    const char* firstGameLine;
  } cases[] = {
      {"after the path", configFor("/nowhere/DOOR.SYS"), "node1.cfg local", "30"},
      {"a GTUSER.BBS set-up passes its port and node lines",
       {"/gt/GTUSER.BBS", "BBS", "Ada", "Lovelace", "2", "3", "40", "a.ans", "a.txt", "1"},
       "node1.cfg LOCAL",
       "40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartupFixture f;
    f.writeConfig("node1.cfg", c.lines);
    ASSERT_EQ(f.start(c.tail), std::nullopt);
    EXPECT_EQ(f.door.session.bbsName, "Local") << "the door's lines are not used";
    EXPECT_EQ(f.door.session.dropKind, DropKind::kNone) << "no drop file is read";
    EXPECT_EQ(f.door.session.comPort, 1);
    ASSERT_TRUE(f.config.isOpen());
    EXPECT_EQ(f.config.readLine(0), c.firstGameLine);
  }
}

TEST(DoorInit, TheInterruptLineCanComeFromTheEnvironment) {
  StartupFixture f;
  f.vars["IRQ"] = "7";
  ASSERT_EQ(f.start("LOCAL /%IRQ%"), std::nullopt);
  EXPECT_EQ(f.door.session.irqNumber, 7);
}

TEST(DoorInit, TheDropFileIsFoundInAnyLetterCase) {
  StartupFixture f;
  fs::create_directories(f.dir.path() / "node1");
  f.copyDropFile("mystic/DOOR.SYS", "node1/door.sys");
  f.writeConfig("Node1.Cfg", configFor((f.dir.path() / "NODE1" / "DOOR.SYS").string()));
  ASSERT_EQ(f.start("node1.cfg"), std::nullopt) << "configuration and drop file both found";
  EXPECT_EQ(f.door.session.userName, "Tobias Fenwick");
}

TEST(DoorInit, AGtuserSetUpReadsItsPortAndNodeThenItsFile) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int16_t comPort, nodeNumber;
  } cases[] = {
      {"four lines only", {"GTUSER.BBS", "BBS", "Ada", "Lovelace"}, 1, 1},
      {"port 3, node 0", {"GTUSER.BBS", "BBS", "Ada", "Lovelace", "3", "0"}, 3, 1},
      {"port -2, node 4", {"GTUSER.BBS", "BBS", "Ada", "Lovelace", "-2", "4"}, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartupFixture f;
    TempDir::write(f.dir.path() / "GTUSER.BBS",
                   "a Ada Lovelace X LOCAL ANSI 12-20-26 60 90 14:20\r\n");
    f.writeConfig("node1.cfg", c.lines);
    EXPECT_EQ(f.start("node1.cfg"), std::nullopt);
    EXPECT_EQ(f.door.session.dropKind, DropKind::kGtuserBbs);
    EXPECT_EQ(f.door.session.comPort, c.comPort);
    EXPECT_EQ(f.door.session.nodeNumber, c.nodeNumber);
    EXPECT_EQ(f.door.session.userName, "Ada Lovelace");
    // Its LOCAL speed is a local login, played on standard I/O as a caller.
    EXPECT_EQ(f.door.session.localMode.value, 0);
    ASSERT_EQ(f.made.size(), 1u);
    EXPECT_EQ(f.made[0].mode, LineMode::kFossil);
  }
}

// Each kind's reader runs; a missing file is reported from the reader's
// place (USERINFO.DAT's from DOOR.SYS's, read first; USERS.SYS's from the
// PCBOARD.SYS beside it, which has no first check).
TEST(DoorInit, EveryKindRunsItsOwnReader) {
  const struct {
    const char* path;
    const char* logged;
  } cases[] = {
      {"DORINFO.DEF", "ERROR #  53  in Line 40 "},  {"dorinfo3.def", "ERROR #  53  in Line 40 "},
      {"PCBOARD.SYS", "ERROR #  53  in Line 50 "},  {"USERS.SYS", "ERROR #  53  in Line 55 "},
      {"CALLINFO.BBS", "ERROR #  53  in Line 20 "}, {"CHAIN.TXT", "ERROR #  53  in Line 130 "},
      {"SFDOORS.DAT", "ERROR #  53  in Line 120 "}, {"USERINFO.DAT", "ERROR #  53  in Line 30 "},
      {"TRIBBS.SYS", "ERROR #  53  in Line 73 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    StartupFixture f;
    f.writeConfig("node1.cfg", configFor(c.path));
    EXPECT_NE(f.start("node1.cfg"), std::nullopt);
    EXPECT_NE(f.errorLog().find(c.logged), std::string::npos) << f.errorLog();
    EXPECT_TRUE(f.made.empty());
  }
}

TEST(DoorInit, UserinfoDatIsReadOverTheDoorSysBesideIt) {
  StartupFixture f;
  f.copyDropFile("enigma/DOOR.SYS", "door.sys");
  std::string userinfo;
  for (int line = 1; line <= 19; ++line)
    userinfo += (line == 1   ? "Ada Lovelace"
                 : line == 2 ? "LOCAL"
                 : line == 8 ? "77"
                             : "") +
                std::string("\n");
  TempDir::write(f.dir.path() / "USERINFO.DAT", userinfo);
  f.writeConfig("node1.cfg", configFor("USERINFO.DAT"));
  EXPECT_EQ(f.start("node1.cfg"), std::nullopt);
  const CallerSession& s = f.door.session;
  EXPECT_EQ(s.dropKind, DropKind::kUserinfoDat);
  EXPECT_EQ(s.userName, "Ada Lovelace") << "USERINFO.DAT's name over DOOR.SYS's";
  EXPECT_EQ(s.minutesLeft, 77);
  EXPECT_EQ(s.city, "Ashby, OR") << "DOOR.SYS gives what USERINFO.DAT does not";
  EXPECT_EQ(s.logonTime, "03:42") << "an empty USERINFO.DAT logon time leaves DOOR.SYS's";
  EXPECT_EQ(s.kept.lines.size(), 19u) << "USERINFO.DAT's lines are the ones written back";
}

TEST(DoorInit, ADropFileOfNoKnownKindIsAConfigurationError) {
  StartupFixture f;
  f.writeConfig("node1.cfg", configFor("/bbs/node1/exitinfo.bbs"));
  f.screen.locate(1, 1);
  for (const char c : std::string("earlier text")) f.screen.teletype(static_cast<uint8_t>(c));

  EXPECT_EQ(f.start("node1.cfg"), 0);
  ASSERT_EQ(f.clock.waits.size(), 1u);
  const WatchedClock::Wait& wait = f.clock.waits.front();
  EXPECT_GT(wait.seconds, 2.8) << "about three seconds";
  EXPECT_LT(wait.seconds, 3.0);
  EXPECT_EQ(wait.bells, 1);
  EXPECT_EQ(rowOf(wait.cells, 1).substr(0, 12), "earlier text") << "the screen is not cleared";
  const char* const lines[] = {
      "Configuration error!  You must specify the path to one of the following:",
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,",
      "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS"};
  for (int i = 0; i < 3; ++i) {
    const std::string want = lines[i];
    EXPECT_EQ(rowOf(wait.cells, 2 + i), want + std::string(80 - want.size(), ' '));
  }
}

TEST(DoorInit, NoConfigurationPathShowsALargeError) {
  for (const char* tail : {"", "    "}) {
    SCOPED_TRACE(std::string("tail \"") + tail + "\"");
    StartupFixture f;
    EXPECT_EQ(f.start(tail), 0);
    ASSERT_EQ(f.clock.waits.size(), 1u);
    const WatchedClock::Wait& wait = f.clock.waits.front();
    EXPECT_GT(wait.seconds, 2.8);
    EXPECT_LT(wait.seconds, 3.0);
    EXPECT_EQ(wait.bells, 1);
    EXPECT_EQ(rowOf(wait.cells, 20).substr(19, 41), "No Configuration file has been specified!");
    // "E" drawn in '#' from row 8, column 20: its top row is a full bar.
    int dots = 0;
    for (int row = 8; row < 16; ++row)
      for (int col = 20; col < 20 + 6 * 8; ++col) {
        const Cell cell = wait.cells[(row - 1) * LocalScreen::kCols + col - 1];
        if (cell.ch == '#') {
          ++dots;
          EXPECT_EQ(cell.attr, MAKEATTR(31, 4)) << row << "," << col;
        }
      }
    EXPECT_GT(dots, 60) << "ERROR! in large letters";
    EXPECT_EQ(rowOf(wait.cells, 7), std::string(80, ' ')) << "nothing above row 8";
    EXPECT_TRUE(f.made.empty());
  }
}

TEST(DoorInit, AnOldDosIsRefused) {
  StartupFixture f;
  f.env.dosVersion = [] { return DosVersion{2, 11}; };
  EXPECT_NE(f.start("node1.cfg"), std::nullopt);
  ASSERT_FALSE(f.clock.waits.empty());
  const WatchedClock::Wait& wait = f.clock.waits.front();
  EXPECT_GT(wait.seconds, 2.8);
  EXPECT_LT(wait.seconds, 3.0);
  EXPECT_EQ(wait.bells, 2) << "one before, one after";
  EXPECT_EQ(rowOf(wait.cells, 1), std::string(80, ' ')) << "cleared, then an empty line";
  EXPECT_EQ(rowOf(wait.cells, 2).substr(0, 52),
            "This program requires the use of DOS 3.x and above!!");
  EXPECT_EQ(f.door.session.dropKind, DropKind::kNone);
}

// Failures that the door's error handler reports: the large ERROR!, the
// error's text, and a line in QUOREL.ERR naming where it came from.
TEST(DoorInit, FailuresOnTheWayAreReportedAsErrors) {
  const struct {
    const char* name;
    std::function<void(StartupFixture&)> setUp;
    const char* text;
    const char* logged;
    const char* reason;  // in the words the sysop gets on standard error
  } cases[] = {
      {"no configuration file", [](StartupFixture&) {}, "File not found",
       "ERROR #  53  in Line 10 ", "node1.cfg: File not found (error 53)"},
      {"a configuration file of three lines",
       [](StartupFixture& f) {
         f.writeConfig("node1.cfg", {"DOOR.SYS", "BBS", "Ada"});
       },
       "Input Past End", "ERROR #  62  in Line 10 ",
       "node1.cfg: Input Past End (error 62) - line 4 is missing"},
      {"no drop file", [](StartupFixture& f) { f.writeConfig("node1.cfg", configFor("DOOR.SYS")); },
       "File not found", "ERROR #  53  in Line 30 ", "DOOR.SYS: File not found (error 53)"},
      {"a serial device that cannot be opened",
       [](StartupFixture& f) {
         f.copyDropFile("enigma/DOOR.SYS", "DOOR.SYS");
         f.writeConfig("node1.cfg", configFor("DOOR.SYS"));
         f.refuseDevice = true;
       },
       "Device unavailable", "ERROR #  68  in Line 11 ",
       "DOOR.SYS: Device unavailable (error 68) - /dev/ttyS0"},
      // Without /FD the door opens the port itself, so line 1 must name one.
      {"a DOOR.SYS whose port is no port",
       [](StartupFixture& f) {
         std::vector<std::string> doorSys = testing::dropFixtureLines("enigma/DOOR.SYS");
         doorSys[0] = "COMX:";
         f.writeConfig("DOOR.SYS", doorSys);
         f.writeConfig("node1.cfg", configFor("DOOR.SYS"));
       },
       "Device unavailable", "ERROR #  68  in Line 30 ",
       "DOOR.SYS: Device unavailable (error 68) - line 1 of DOOR.SYS is \"COMX:\""},
      {"a DOOR32.SYS handle the program refuses",
       [](StartupFixture& f) {
         f.writeConfig("DOOR32.SYS", door32For("2", "9"));
         f.writeConfig("node1.cfg", configFor("DOOR32.SYS"));
         f.refuseHandle = RunError(kDeviceUnavailable, 0, "handle 9 is not open");
       },
       "Device unavailable", "ERROR #  68  in Line 32 ",
       "DOOR32.SYS: Device unavailable (error 68) - line 2 of DOOR32.SYS: handle 9 is not open"},
      {"a DOOR32.SYS telnet call without a handle",
       [](StartupFixture& f) {
         f.writeConfig("DOOR32.SYS", door32For("2", "-1"));
         f.writeConfig("node1.cfg", configFor("DOOR32.SYS"));
       },
       "Device unavailable", "ERROR #  68  in Line 32 ",
       "DOOR32.SYS: Device unavailable (error 68) - line 2 of DOOR32.SYS is \"-1\": the board "
       "passed no handle; start the door with /FD to talk on standard I/O"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartupFixture f;
    c.setUp(f);
    EXPECT_NE(f.start("node1.cfg"), std::nullopt);
    EXPECT_TRUE(f.showed(c.text));
    EXPECT_NE(f.errorLog().find(c.logged), std::string::npos) << f.errorLog();
    EXPECT_NE(f.door.stopReason.find(c.reason), std::string::npos)
        << "the reason for standard error: " << f.door.stopReason;
  }
}

TEST(DoorInit, AMissingDropFileIsShownUntilTheSysopPressesAKey) {
  StartupFixture f;
  f.writeConfig("node1.cfg", configFor("DOOR.SYS"));
  int sleeps = 0;
  f.clock.onSleep = [&] {
    if (++sleeps == 3) f.keyboard.press("x");  // in the third second of the wait
  };
  const LocalTime start = f.clock.now();
  EXPECT_NE(f.start("node1.cfg"), std::nullopt);

  ASSERT_FALSE(f.clock.waits.empty());
  const WatchedClock::Wait& wait = f.clock.waits.front();
  EXPECT_DOUBLE_EQ(wait.seconds, 4.0) << "four seconds at most";
  EXPECT_EQ(wait.bells, 1);
  EXPECT_EQ(rowOf(wait.cells, 19).substr(19, 27), "Error reading System File!!");
  EXPECT_EQ(attrAt(wait.cells, 19, 20), MAKEATTR(12, 0));
  EXPECT_EQ(rowOf(wait.cells, 1), std::string(80, ' ')) << "the screen was cleared";
  // The key ended the four seconds after three: ERRTEXT's report follows.
  ASSERT_GE(f.clock.waits.size(), 2u);
  EXPECT_EQ(f.clock.waits[1].at - start, 3s);
  EXPECT_TRUE(f.showed("File not found"));
}

}  // namespace
}  // namespace quorel
