// Leaving the door: the goodbye, the write-back, the hang-up, the exit code
// and the error log; and ERRTEXT's stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "door/dropfile/door_sys.h"
#include "door/lifecycle/error_log.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/text/text_values.h"
#include "support/door_fixture.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using testing::DoorFixture;
using testing::visible;
using testing::VtermScreen;
using vexlot::testing::TempDir;
using namespace std::chrono_literals;

// A door on fakes in a directory of its own, where QUOREL.ERR and the drop
// file go.  The caller came through CHAIN.TXT, which is not written back,
// unless a test says otherwise.
struct ExitFixture : DoorFixture {
  ExitFixture() {
    auto& s = door.session;
    s.programName = "Vexlot";
    s.bbsName = "  Vex BBS  ";
    s.firstName = "Jo";
    s.minutesUsed = 10;
    s.dropKind = DropKind::kChainTxt;
    door.commandTail = "/bbs/node1.cfg";
    door.cursorRow = 5;
  }

  // Runs DOOREXIT; the exit code it ends the program with.
  int leave(std::string_view mode) {
    try {
      door.DOOREXIT(mode);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
  }
  // Runs ERRTEXT; the exit code it ends the program with.
  int errtext(int16_t location, int16_t number) {
    try {
      door.ERRTEXT(location, number);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
  }

  // A DOOR.SYS as a board wrote it, read into the record.
  void cameThroughDoorSys() {
    std::string text;
    for (int line = 1; line <= kDoorSysLines; ++line) {
      text += line == 1 ? "COM1:" : line == 19 ? "45" : std::to_string(line);
      text += "\r\n";
    }
    TempDir::write("DOOR.SYS", text);
    door.session.dropFilePath = "DOOR.SYS";
    readDoorSysLines(splitLines(text), door.session);
    door.session.dropKind = DropKind::kDoorSys;
    door.session.minutesRemaining = 35;
  }

  bool screenShows(int row, int col, std::string_view text) const {
    return screen.rowText(row).substr(static_cast<size_t>(col - 1), text.size()) == text;
  }
  // The cells of the large "ERROR!": all '#' in blinking bright white on red.
  int bigTextDots() const {
    int dots = 0;
    for (int row = 8; row < 16; ++row)
      for (int col = 20; col < 68; ++col) {
        const Cell cell = screen.at(row, col);
        if (cell.ch == '#') {
          EXPECT_EQ(cell.attr, 0xCF) << "at " << row << "," << col;
          ++dots;
        }
      }
    return dots;
  }

  TempDir dir;
};

std::string errorLog() {
  return TempDir::read(std::string(kErrorLogName));
}

// A plain terminal gets the goodbye after counted blanks: half of what the
// visible text leaves of 80 columns, an exact half going to the even
// neighbour, the text counted as 78 at most.
TEST(DoorExitGoodbye, PlainTerminalsGetTheTextsAfterCountedBlanks) {
  struct Case {
    const char* name;
    std::string programName, bbsName;
    size_t thanksBlanks, waitBlanks;
  };
  const Case cases[] = {
      {"even room", "Vexlot", "Vex BBS", 27, 23},
      {"a half goes up to the even neighbour", "V", "AB", 30, 26},
      {"a half goes down to the even neighbour", "Vex", "ABCD", 28, 24},
      {"blanks around the BBS name do not count", "Vexlot", "   Vex BBS   ", 27, 23},
      {"long texts count as 78", std::string(59, 'v'), std::string(60, 'b'), 1, 1},
      {"no BBS name", "Vexlot", "", 27, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitFixture f;
    f.remoteAnsi().plain();
    f.door.session.programName = c.programName;
    f.door.session.bbsName = c.bbsName;
    EXPECT_EQ(f.leave("Y"), 0);
    const std::string bbs(trimBlanks(c.bbsName));
    EXPECT_EQ(visible(f.link.sent()),
              visible("\r\n" + std::string(c.thanksBlanks, ' ') + "Thank you for using " +
                      c.programName + "\r\n\r\n" + std::string(c.waitBlanks, ' ') +
                      "Please wait while " + bbs + " reloads. \r\n"));
  }
}

TEST(DoorExitGoodbye, AnsiTerminalsGetTheTextsCentredInTheirColours) {
  ExitFixture f;
  f.remoteAnsi();
  EXPECT_EQ(f.leave("Y"), 0);
  VtermScreen caller;
  caller.feed(f.link.sent());
  // From row 5: a line end, the thanks, a line end, the wait.
  EXPECT_EQ(caller.rowText(6).substr(26, 26), "Thank you for using Vexlot");
  EXPECT_EQ(caller.rowText(6).substr(0, 26), std::string(26, ' '));
  EXPECT_EQ(caller.rowText(8).substr(22, 34), "Please wait while Vex BBS reloads.");
  EXPECT_EQ(caller.rowText(8).substr(0, 22), std::string(22, ' '));

  // The terminal's palette is in ANSI order, bright as bold or 8 to 15.
  const auto colourAt = [&](int row, int col) {
    const auto cell = caller.cell(row, col);
    return cell.fg + (cell.bold && cell.fg < 8 ? 8 : 0);
  };
  EXPECT_EQ(colourAt(6, 27), 11) << "yellow";
  EXPECT_EQ(colourAt(6, 47), 9) << "the program's name in light red";
  EXPECT_EQ(colourAt(8, 23), 14) << "light cyan";
  EXPECT_EQ(colourAt(8, 41), 13) << "the BBS's name in light magenta";
  EXPECT_EQ(caller.cursorRow(), 9) << "the last line is ended";
}

TEST(DoorExitModes, TheModeIsReadInEitherCase) {
  ExitFixture upper, lower;
  upper.remoteAnsi();
  lower.remoteAnsi();
  EXPECT_EQ(upper.leave("Y"), 0);
  EXPECT_EQ(lower.leave("y"), 0);
  EXPECT_FALSE(upper.link.sent().empty());
  EXPECT_EQ(visible(lower.link.sent()), visible(upper.link.sent()));

  ExitFixture g;
  g.remoteAnsi();
  g.leave("g");
  EXPECT_TRUE(g.door.goodbyeMode);
  EXPECT_EQ(g.link.dtrChanges(), "01");
}

TEST(DoorExitModes, AnyOtherModeLeavesQuietly) {
  for (const std::string_view mode : {"N", "n", "", "YES", "X"}) {
    SCOPED_TRACE(mode);
    ExitFixture f;
    f.remoteAnsi();
    EXPECT_EQ(f.leave(mode), 0);
    EXPECT_EQ(visible(f.link.sent()), "");
    EXPECT_EQ(f.link.dtrChanges(), "");
    EXPECT_FALSE(f.door.goodbyeMode);
    EXPECT_EQ(f.link.closes(), 1) << "the port is closed";
  }
}

TEST(DoorExitWriteBack, DoorSysGoesBackToTheBoardInEveryMode) {
  for (const std::string_view mode : {"N", "Y", "G"}) {
    SCOPED_TRACE(mode);
    ExitFixture f;
    f.remoteAnsi();
    f.cameThroughDoorSys();
    f.leave(mode);
    const std::string written = TempDir::read("DOOR.SYS");
    EXPECT_EQ(written, doorSysText(f.door.session));
    EXPECT_EQ(splitLines(written).at(18), "35") << "the minutes left";
  }
}

TEST(DoorExitWriteBack, ChainTxtAndGtuserBbsAreLeftAlone) {
  for (const DropKind kind : {DropKind::kChainTxt, DropKind::kGtuserBbs}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ExitFixture f;
    f.remoteAnsi();
    TempDir::write("DROP.TXT", "as the board wrote it\r\n");
    f.door.session.dropFilePath = "DROP.TXT";
    f.door.session.dropKind = kind;
    EXPECT_EQ(f.leave("N"), 0);
    EXPECT_EQ(TempDir::read("DROP.TXT"), "as the board wrote it\r\n");
    EXPECT_EQ(f.bigTextDots(), 0) << "and no error either";
  }
}

TEST(DoorExitWriteBack, WithoutADropFileTheSysopSeesTheErrorForFourPauses) {
  ExitFixture f;
  f.remoteAnsi();
  f.door.session.dropKind = DropKind::kNone;
  const LocalTime start = f.clock.now();
  EXPECT_EQ(f.leave("N"), 0) << "the door still ends normally";
  EXPECT_GT(f.bigTextDots(), 40);
  EXPECT_TRUE(f.screenShows(20, 20, "Error writing System File!!"));
  EXPECT_GE(f.screen.takeBells(), 1);
  // Four pauses of 18 timer ticks, the first counted from the tick under way.
  EXPECT_NEAR(f.secondsSince(start), 4 * 18 / kTicksPerSecond, 0.06);
  EXPECT_EQ(visible(f.link.sent()), "") << "the caller sees none of it";
}

TEST(DoorExitWriteBack, AFailedWriteBackEndsInErrtext) {
  ExitFixture f;
  f.remoteAnsi();
  f.cameThroughDoorSys();
  f.door.session.dropFilePath = "no-such-directory/DOOR.SYS";
  f.leave("N");
  EXPECT_GT(f.bigTextDots(), 40);
  EXPECT_TRUE(f.screenShows(20, 20, "Path not found"));
  EXPECT_NE(errorLog().find("Quorel: ERROR #  76  in Line"), std::string::npos) << errorLog();
}

// The hang-up as a modem sees it: a line that records every change with the
// moment it came, and loses its carrier when DTR drops, as a modem does.
class RecordingModem final : public Link {
 public:
  explicit RecordingModem(Clock& clock) : clock_(clock) {}
  struct Event {
    LocalTime at;
    std::string what;
  };
  int16_t COMOPEN() override { return kFossilSignature; }
  void COMCLOSE() override { record("close"); }
  void COMPURGE() override {}
  bool COMREADY() override { return false; }
  uint8_t COMREAD() override { return 0; }
  bool COMNOCARR() override { return carrierLossNoticed(); }
  void COMDTR(bool up) override {
    record(up ? "DTR up" : "DTR down");
    if (!up) noticeCarrierLoss();
  }
  void COMSEND(std::string_view bytes) override { record("send " + std::string(bytes)); }
  const std::vector<Event>& events() const { return events_; }
  // The caller hangs up before the door does.
  void loseCarrier() { noticeCarrierLoss(); }
  // Pauses of 18 ticks from `from` to the first event that starts with `what`.
  double pausesUntil(LocalTime from, std::string_view what) const {
    for (const auto& e : events_)
      if (e.what.starts_with(what))
        return std::chrono::duration<double>(e.at - from).count() * kTicksPerSecond / 18;
    return -1;
  }

 private:
  void record(std::string what) { events_.push_back({clock_.now(), std::move(what)}); }
  Clock& clock_;
  std::vector<Event> events_;
};

TEST(DoorExitHangUp, DropsAndRaisesDtrThenSendsAth1WithPausesBetween) {
  ExitFixture f;
  f.remoteAnsi().plain();
  RecordingModem modem(f.clock);
  f.door.attachLink(modem);
  f.door.session.exitOnCarrierLoss = 1;  // a loss the door noticed would end it at once
  EXPECT_EQ(f.leave("G"), 62);

  std::vector<std::string> after;  // what came after the goodbye texts
  const LocalTime textsDone = modem.events().at(0).at;
  std::string texts;
  for (const auto& e : modem.events()) {
    if (e.what.starts_with("send ") && e.at == textsDone) {
      texts += e.what.substr(5);
    } else {
      const double pauses =
          std::chrono::duration<double>(e.at - textsDone).count() * kTicksPerSecond / 18;
      after.push_back(std::to_string(static_cast<int>(pauses + 0.5)) + " " + e.what);
    }
  }
  EXPECT_EQ(texts, "\r\nMinutes Used: 10\r\n\r\nThanks for calling, Jo!\r\n");
  const std::vector<std::string> expected = {"2 DTR down", "4 DTR up", "6 send ATH1\r\n",
                                             "8 close"};
  EXPECT_EQ(after, expected) << "once, and the carrier dropped by DTR ran nothing";
}

TEST(DoorExitHangUp, ACarrierLostAtTheExitStartsNoSecondExit) {
  // Without a drop file the write-back step is a four-pause error screen, so
  // a second exit, run by CARRLOST from inside the first, shows in the time
  // the hang-up starts.
  ExitFixture f;
  f.remoteAnsi().plain();
  RecordingModem modem(f.clock);
  f.door.attachLink(modem);
  f.door.session.exitOnCarrierLoss = 1;
  f.door.session.dropKind = DropKind::kNone;
  modem.loseCarrier();
  const LocalTime start = f.clock.now();
  EXPECT_EQ(f.leave("G"), 62);
  EXPECT_NEAR(modem.pausesUntil(start, "DTR down"), 6, 0.1) << "four for the error, two more";
  EXPECT_EQ(modem.pausesUntil(start, "send \f"), -1) << "CARRLOST cleared no screen";
}

TEST(DoorExitHangUp, ExitCodeSaysHowTheBoardShouldReadTheHangUp) {
  struct Case {
    DropKind kind;
    int code;
  };
  const Case cases[] = {
      {DropKind::kCallinfoBbs, 1}, {DropKind::kUserinfoDat, 1}, {DropKind::kPcboardSys, 62},
      {DropKind::kDoorSys, 62},    {DropKind::kChainTxt, 62},   {DropKind::kGtuserBbs, 62},
      {DropKind::kNone, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ExitFixture f;
    f.remoteAnsi();
    if (c.kind == DropKind::kDoorSys) f.cameThroughDoorSys();
    f.door.session.dropKind = c.kind;
    // Each kind's writer has its file to write.
    if (c.kind == DropKind::kCallinfoBbs) f.door.session.dropFilePath = "CALLINFO.BBS";
    if (c.kind == DropKind::kUserinfoDat) f.door.session.dropFilePath = "USERINFO.DAT";
    if (c.kind == DropKind::kPcboardSys) {
      TempDir::write("PCBOARD.SYS", std::string(128, ' '));
      TempDir::write("USERS", std::string(400, ' '));
      f.door.session.dropFilePath = "PCBOARD.SYS";
      f.door.session.kept.usersFilePath = "USERS";
      f.door.session.kept.callerLogPath = "CALLER";
      f.door.session.userRecord = 1;
    }
    EXPECT_EQ(f.leave("G"), c.code);
  }
}

TEST(DoorExitHangUp, LocalPlayGetsTheLastWordsButNoModemCommands) {
  ExitFixture f;
  f.local();
  EXPECT_EQ(f.leave("G"), 62);
  EXPECT_EQ(f.link.dtrChanges(), "");
  EXPECT_EQ(visible(f.link.sent()), "");
  EXPECT_EQ(f.link.closes(), 0) << "no port was opened";
  EXPECT_TRUE(f.screenShows(6, 1, "Minutes Used: 10"));
  EXPECT_TRUE(f.screenShows(8, 1, "Thanks for calling, Jo!"));
}

TEST(DoorExitLocal, ALocalSwitchEndsWithoutWriteBackOrGoodbye) {
  struct Case {
    const char* tail;
    bool local;
  };
  const Case cases[] = {
      {"LOCAL", true},
      {"node1.cfg local", true},
      {"/usr/local/games/vexlot/node1.cfg", false},
      {"/bbs/node1.cfg /fd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    ExitFixture f;
    f.remoteAnsi();
    f.cameThroughDoorSys();
    const std::string asWritten = TempDir::read("DOOR.SYS");
    f.door.commandTail = c.tail;
    EXPECT_EQ(f.leave("Y"), 0);
    EXPECT_EQ(TempDir::read("DOOR.SYS") == asWritten, c.local) << "written back";
    EXPECT_EQ(f.link.sent().empty(), c.local) << "goodbye";
    bool returning = false;
    for (int row = 1; row <= 23; ++row)
      returning |= f.screen.rowText(row).starts_with("Returning you to DOS ");
    EXPECT_EQ(returning, c.local);
  }
}

TEST(DoorExitLocal, NoErrorScreenWithoutADropFile) {
  ExitFixture f;
  f.local();
  f.door.commandTail = "LOCAL";
  f.door.session.dropKind = DropKind::kNone;
  EXPECT_EQ(f.leave("G"), 0) << "the hang-up mode is not taken in a local run";
  EXPECT_EQ(f.bigTextDots(), 0);
}

TEST(DoorExitErrorLog, AHandledErrorIsLoggedAtTheNextExit) {
  ExitFixture f;
  f.remoteAnsi();
  TempDir::write("QUOREL.ERR", "an earlier entry\r\n");
  f.door.pendingError = kFileNotFound;
  f.door.pendingErrorLine = 2101;
  EXPECT_EQ(f.leave("N"), 0);
  EXPECT_EQ(errorLog(),
            "an earlier entry\r\n"
            "Quorel: ERROR #  53  AT LINE  2101  ON 12-22-2026 AT 14:30:00\r\n");
}

TEST(DoorExitErrorLog, NothingIsLoggedWithoutOne) {
  ExitFixture f;
  f.remoteAnsi();
  f.leave("Y");
  EXPECT_FALSE(std::filesystem::exists(kErrorLogName));
}

TEST(DoorExitErrorLog, ALogThatCannotBeWrittenStillEndsTheDoor) {
  ExitFixture f;
  f.remoteAnsi();
  std::filesystem::create_directory(std::string(kErrorLogName));
  f.door.pendingError = kFileNotFound;
  f.leave("N");  // ProgramEnd, not a RunError thrown past main
  EXPECT_GT(f.bigTextDots(), 40) << "the sysop sees why";
}

TEST(ErrorLogEntry, NumbersDatesAndTimesInTheirFormats) {
  const LocalTime at = makeLocalTime(2027, 1, 5, 9, 4, 3);
  EXPECT_EQ(handledErrorEntry(53, 7, at),
            "Quorel: ERROR #  53  AT LINE  7  ON 01-05-2027 AT 09:04:03");
  EXPECT_EQ(fatalErrorEntry(61, 7, at),
            "Quorel: ERROR #  61  in Line 7  ON 01-05-2027 AT 09:04:03");
  EXPECT_EQ(handledErrorEntry(-2, 0, at),
            "Quorel: ERROR # -2  AT LINE  0  ON 01-05-2027 AT 09:04:03");
  EXPECT_EQ(fatalErrorEntry(5, -1, makeLocalTime(2026, 12, 31, 23, 59, 59)),
            "Quorel: ERROR #  5  in Line-1  ON 12-31-2026 AT 23:59:59");
}

TEST(Errtext, ShowsTheErrorLocallyInLargeLettersAndLogsIt) {
  ExitFixture f;
  f.remoteAnsi();
  f.cameThroughDoorSys();
  const std::string asWritten = TempDir::read("DOOR.SYS");
  f.door.SETERRLV(3);
  EXPECT_EQ(f.errtext(7, kDiskFull), 3);

  EXPECT_GT(f.bigTextDots(), 40);
  EXPECT_GE(f.screen.takeBells(), 1);
  EXPECT_TRUE(f.screenShows(20, 20, "Disk Full  Aborting......."));
  EXPECT_EQ(f.screen.at(20, 20).attr, 0x8C) << "blinking light red";
  EXPECT_EQ(f.screen.at(20, 31).attr, 0x0F) << "bright white";
  EXPECT_EQ(f.screen.cursorRow(), 21) << "the line is ended";

  EXPECT_EQ(errorLog(), "Quorel: ERROR #  61  in Line 7  ON 12-22-2026 AT 14:30:02\r\n");
  EXPECT_EQ(visible(f.link.sent()), "") << "never a word to the caller";
  EXPECT_EQ(TempDir::read("DOOR.SYS"), asWritten) << "nothing written back";
}

TEST(Errtext, WaitsTwoSecondsOrUntilTheSysopPressesAKey) {
  struct Case {
    const char* name;
    std::chrono::milliseconds keyAt;  // negative: no key
    double seconds;
  };
  const Case cases[] = {
      {"no key", -1ms, 2.0},
      {"a key after half a second", 500ms, 0.5},
      {"a key already waiting", 0ms, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitFixture f;
    f.remoteAnsi();
    if (c.keyAt >= 0ms) f.script.sysopPresses(c.keyAt, "x");
    f.script.callerSends(100ms, "\r");  // the caller's keys do not end the wait
    const LocalTime start = f.clock.now();
    f.errtext(1, kFileNotFound);
    EXPECT_NEAR(f.secondsSince(start), c.seconds, 0.001);
  }
}

TEST(Errtext, AnUnknownNumberIsAnUndefinedError) {
  ExitFixture f;
  f.local();
  f.errtext(9, 99);
  EXPECT_TRUE(f.screenShows(20, 20, "Undefined error  Aborting"));
}

}  // namespace
}  // namespace quorel
