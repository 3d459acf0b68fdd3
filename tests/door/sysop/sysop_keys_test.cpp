// The sysop's keys as GETINPUT hands them over from the local keyboard: what
// each one changes and draws, and that the caller's bytes never reach them.
#include <gtest/gtest.h>

#include <string>

#include "door/os/errors.h"
#include "door/os/sysop_shell.h"
#include "support/door_fixture.h"
#include "support/virtual_clock.h"

namespace quorel {
namespace {

using testing::DoorFixture;
using namespace std::chrono_literals;

// The extended keys as the sysop's keyboard gives them: NUL and the scan code.
std::string key(char scan) {
  return std::string(1, '\0') + scan;
}
const std::string kUp = key('H'), kDown = key('P'), kLeft = key('K'), kRight = key('M');
const std::string kHome = key('G'), kF3 = key('='), kF4 = key('>'), kF5 = key('?');
const std::string kF7 = key('A'), kF8 = key('B'), kF9 = key('C'), kF10 = key('D');
const std::string kAltX = key('-'), kAltN = key('1');

struct CountingShell final : SysopShell {
  void run() override { ++runs; }
  int runs = 0;
};

// A caller at a prompt; the sysop presses `keys` one second apart, then the
// caller ends the line.
struct KeysFixture : DoorFixture {
  KeysFixture() {
    remoteAnsi();
    door.session.dropKind = DropKind::kDoorSys;
    door.session.programName = "Vexlot";
  }
  void press(std::initializer_list<std::string> keys) {
    double at = 1;
    for (const std::string& k : keys) script.sysopPresses(Seconds(at++), k);
    script.callerSends(Seconds(at), "\r");
    door.GETINPUT({});
  }
  using Seconds = std::chrono::duration<double>;
  std::string row(int r) const { return screen.rowText(r); }
};

TEST(SysopKeys, TimeAndLevelArrows) {
  struct Case {
    const char* name;
    std::initializer_list<std::string> keys;
    int16_t timeAdjust;
    int16_t minutesRemaining;
    int32_t securityLevel;
  };
  const Case cases[] = {
      {"three up arrows give 15 minutes more", {kUp, kUp, kUp}, -15, 75, 50},
      {"a down arrow takes 5", {kDown}, 5, 55, 50},
      {"right raises the level", {kRight, kRight}, 0, 60, 52},
      {"left lowers it", {kLeft}, 0, 60, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeysFixture f;
    f.door.session.securityLevel = 50;
    f.press(c.keys);
    EXPECT_EQ(f.door.session.timeAdjust, c.timeAdjust);
    EXPECT_EQ(f.door.session.minutesRemaining, c.minutesRemaining);
    EXPECT_EQ(f.door.session.securityLevel, c.securityLevel);
    // Shown at once, not at the next half minute.
    const std::string left = std::to_string(c.minutesRemaining);
    EXPECT_EQ(f.row(25).substr(70, 3), std::string(3 - left.size(), ' ') + left);
    EXPECT_NE(f.row(25).find("Sec(0)=" + std::to_string(c.securityLevel)), std::string::npos);
  }
}

TEST(SysopKeys, GivingTimeStopsWhereTheMinutesLeftStillFit) {
  // Past 32,767 minutes the count would wrap negative and the door would
  // say the caller's time had expired.
  KeysFixture f;
  f.door.session.timeAdjust = static_cast<int16_t>(60 - 32767 + 3);
  f.press({kUp, kUp});
  EXPECT_EQ(f.door.session.timeAdjust, 60 - 32767);
  EXPECT_EQ(f.door.session.minutesRemaining, 32767);
}

TEST(SysopKeys, AltXAndAltNSwitchThePcboardSysopFlag) {
  struct Case {
    const char* name;
    DropKind kind;
    std::initializer_list<std::string> keys;
    std::string flag;
  };
  const Case cases[] = {
      {"Alt-X once on PCBOARD.SYS", DropKind::kPcboardSys, {kAltX}, "X"},
      {"Alt-X twice on PCBOARD.SYS leaves it blank", DropKind::kPcboardSys, {kAltX, kAltX}, " "},
      {"Alt-N after Alt-X on USERS.SYS", DropKind::kUsersSys, {kAltX, kAltN}, "N"},
      {"DOOR.SYS has no flag to change", DropKind::kDoorSys, {kAltX}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeysFixture f;
    f.door.session.dropKind = c.kind;
    f.door.KEYHELP();
    ASSERT_TRUE(f.door.helpShown);
    f.press(c.keys);
    EXPECT_EQ(f.door.session.sysopFlag, c.flag);
    EXPECT_FALSE(f.door.helpShown) << "the status lines were redrawn";
    EXPECT_EQ(f.row(25).substr(59, 9), "HOME=Help");
  }
}

TEST(SysopKeys, FunctionKeysSwitchTheBoardsFlagsAndShowThem) {
  struct Case {
    const char* name;
    std::string key;
    TrueFlag CallerSession::*flag;
    int col;  // of its Y or N on row 25
  };
  const Case cases[] = {
      {"F3 printer", kF3, &CallerSession::printerOn, 12},
      {"F4 page bell", kF4, &CallerSession::pageBell, 24},
      {"F7 caller alarm", kF7, &CallerSession::callerAlarm, 47},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeysFixture f;
    (f.door.session.*c.flag).value = 1;  // not -1, so not yes: becomes -1
    f.press({c.key});
    EXPECT_EQ((f.door.session.*c.flag).value, -1);
    EXPECT_TRUE(f.door.helpShown);
    EXPECT_EQ(f.screen.at(25, c.col).ch, 'Y');

    f.press({c.key});
    EXPECT_EQ((f.door.session.*c.flag).value, 0);
    EXPECT_EQ(f.screen.at(25, c.col).ch, 'N') << "still the key help, with the new value";
  }
}

TEST(SysopKeys, HomeSwitchesBetweenStatusLinesAndKeyHelp) {
  KeysFixture f;
  f.press({kHome});
  EXPECT_TRUE(f.door.helpShown);
  EXPECT_EQ(f.row(25).substr(0, 13), "  F3=Print[N]");
  f.press({kHome});
  EXPECT_FALSE(f.door.helpShown);
  EXPECT_EQ(f.row(25).substr(59, 9), "HOME=Help");
}

TEST(SysopKeys, F3WithTheLocalDisplayOffDrawsNothing) {
  KeysFixture f;
  f.door.session.localDisplay.value = 0;
  f.press({kF3});
  EXPECT_EQ(f.door.session.printerOn.value, -1);
  EXPECT_EQ(f.row(24), std::string(80, ' '));
  EXPECT_EQ(f.row(25), std::string(80, ' '));
}

TEST(SysopKeys, F8ThrowsTheCallerOut) {
  KeysFixture f;
  f.door.session.dropKind = DropKind::kChainTxt;  // nothing to write back
  f.script.sysopPresses(1s, kF8);
  EXPECT_THROW(f.door.GETINPUT({}), ProgramEnd);
  EXPECT_NE(f.link.sent().find("Thank you for using"), std::string::npos) << "with the goodbye";
}

TEST(SysopKeys, F9SwitchesTheLocalDisplayOffAndOn) {
  KeysFixture f;
  f.door.DISPTEXT("on the caller's screen", {.fg = 14, .row = 5, .col = 1});
  f.door.STATLINE();
  f.press({kF9});
  EXPECT_EQ(f.door.session.localDisplay.value, 0);
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(f.row(row), std::string(80, ' '));
    EXPECT_EQ(f.screen.at(row, 1).attr, 0x07);
  }
  f.door.DISPTEXT("not shown here", {.fg = 14, .row = 6, .col = 1});
  EXPECT_EQ(f.row(6), std::string(80, ' '));
  EXPECT_NE(f.link.sent().find("not shown here"), std::string::npos) << "the caller still sees it";

  f.press({kF9});
  EXPECT_EQ(f.door.session.localDisplay.value, -1);
  EXPECT_EQ(f.row(25).substr(59, 9), "HOME=Help");
  EXPECT_EQ(f.row(6), std::string(80, ' ')) << "the upper rows wait for the door's next output";
  EXPECT_EQ(f.screen.windowBottom(), 23);
  f.door.DISPTEXT("shown again", {.row = 7, .col = 1});
  EXPECT_EQ(f.row(7).substr(0, 11), "shown again");
}

TEST(SysopKeys, F5WithoutASysopTerminalDoesNothing) {
  // Headless, the only terminal is the caller's, and a shell there would be
  // the caller's.
  KeysFixture f;
  f.press({kF5});
  EXPECT_EQ(f.link.sent().find("exited"), std::string::npos);
  EXPECT_EQ(f.door.inputLine, "");
}

TEST(SysopKeys, F5LeavesTheCallerWaitingAndPutsTheirScreenBack) {
  // A shell that the sysop leaves after ten minutes.
  struct TenMinuteShell final : SysopShell {
    TenMinuteShell(VirtualClock& c, LocalScreen& s) : clock(c), screen(s) {}
    void run() override {
      ++runs;
      for (int row = 1; row <= 25; ++row)
        blankMeanwhile &= screen.rowText(row) == std::string(80, ' ');
      clock.advance(10min);
    }
    VirtualClock& clock;
    LocalScreen& screen;
    int runs = 0;
    bool blankMeanwhile = true;
  };
  KeysFixture f;
  TenMinuteShell shell(f.clock, f.screen);
  f.door.attachSysopShell(&shell);
  f.door.DISPTEXT("Your bet?", {.fg = 11, .row = 17, .col = 14});
  f.script.callerSends(1s, "2");
  f.script.sysopPresses(2s, kF5);
  f.script.callerSends(603s, "\r");  // the pause after the shell
  f.script.callerSends(605s, "5\r");
  f.door.GETINPUT({.echoFg = 10, .promptRow = 17, .promptCol = 24, .echo = 1});

  EXPECT_EQ(shell.runs, 1);
  EXPECT_TRUE(shell.blankMeanwhile) << "the sysop's screen is cleared for the shell";
  EXPECT_EQ(f.door.inputLine, "25");
  EXPECT_EQ(f.screen.rowText(17).substr(13, 12), "Your bet? 25");
  const std::string& sent = f.link.sent();
  const size_t away = sent.find("\x1b[1;31;40mSysop has exited to DOS ...");
  const size_t back = sent.find("\x1b[3;25f\x1b[1;36;40mI'm back. Thanks for waiting!");
  ASSERT_NE(away, std::string::npos);
  ASSERT_NE(back, std::string::npos) << "centred, in light cyan, two rows down";
  EXPECT_LT(away, back);
  EXPECT_EQ(sent.find("Keyboard timeout"), std::string::npos)
      << "the sysop's absence is not idling";
  EXPECT_EQ(f.door.session.timeAdjust, 0);
  EXPECT_EQ(f.door.session.minutesRemaining, 50) << "the shell's time is the caller's";
}

TEST(SysopKeys, TheCallersBytesNeverActAsSysopKeys) {
  // What a caller might send to look like the sysop's keyboard: NUL and a
  // scan code, the terminal sequences of arrows and function keys, and
  // Escape in chat's place.
  KeysFixture f;
  CountingShell shell;
  f.door.attachSysopShell(&shell);
  f.script.callerSends(1s, kUp + kF5 + kF8 + kF10 + kF9 + kAltX + kHome);
  f.script.callerSends(2s, "\x1b[A\x1b[15~\x1b[19~\x1b[21~\x1bOw\x1b");
  f.script.callerSends(3s, "\r");
  f.door.GETINPUT({});
  EXPECT_EQ(shell.runs, 0);
  EXPECT_EQ(f.door.session.timeAdjust, 0);
  EXPECT_EQ(f.door.session.localDisplay.value, -1);
  EXPECT_FALSE(f.door.chatActive);
  EXPECT_FALSE(f.door.helpShown);
  EXPECT_EQ(f.link.sent().find("CHAT"), std::string::npos);
}

}  // namespace
}  // namespace quorel
