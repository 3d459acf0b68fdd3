// GETINPUT and its prompts, driven by a scripted caller on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "door/os/errors.h"
#include "door/os/input_waiter.h"
#include "door/os/sysop_display.h"
#include "door/os/sysop_shell.h"
#include "support/door_fixture.h"
#include "support/text_count.h"
#include "support/virtual_clock.h"

namespace quorel {
namespace {

using vexlot::testing::timesIn;

using testing::DoorFixture;
using testing::visible;

const std::string E = "\x1b";

TEST(Getinput, LineEditing) {
  struct Case {
    const char* name;
    Input how;
    std::string typed;
    std::string line;
    size_t bells;
  };
  const Case cases[] = {
      {"Enter ends the line", {}, "bet 5\r", "bet 5", 0},
      {"backspace erases", {}, "ab\bc\r", "ac", 0},
      {"DEL erases like backspace",
       {},
       "ab\x7f"
       "c\r",
       "ac",
       0},
      {"backspace on an empty line does nothing", {}, "\b\ba\r", "a", 0},
      {"a lone line feed is an Enter", {}, "yes\n", "yes", 0},
      {"codes 128 and up are refused",
       {},
       "a\x80\xff"
       "b\r",
       "ab",
       0},
      {"the fourth character rings the bell", {.maxLength = 3}, "abcd\r", "abc", 1},
      {"auto return at max length", {.maxLength = 1, .autoReturn = 1}, "xy", "x", 0},
      {"markup typed by the caller is plain text", {.echo = 1}, "~a~\r", "~a~", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.script.callerSends(std::chrono::seconds(1), c.typed);
    f.door.GETINPUT(c.how);
    EXPECT_EQ(f.door.inputLine, c.line);
    EXPECT_EQ(timesIn(f.link.sent(), "\a"), c.bells);
    EXPECT_TRUE(f.link.sent().ends_with("\r\n")) << "the line is ended";
  }
}

TEST(Getinput, EchoAndBackspaceReachBothScreens) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.cursorRow = 5;
  f.door.cursorCol = 10;
  f.script.callerSends(std::chrono::seconds(1), "ab\b");
  f.script.callerSends(std::chrono::seconds(2), "\r");
  f.door.GETINPUT({.echoFg = 14, .echo = 1});
  const std::string& sent = f.link.sent();
  EXPECT_NE(sent.find(E + "[5;10f" + E + "[1;33;40ma" + E + "[0m"), std::string::npos);
  EXPECT_NE(sent.find("\b \b"), std::string::npos);
  EXPECT_EQ(f.screen.rowText(5).substr(9, 3), "a  ") << "erased locally too";
  EXPECT_EQ(f.screen.at(5, 10).attr, 0x0E);
}

TEST(Getinput, EnterSequencesAreOneEnterEach) {
  // CR LF and CR NUL are one Enter, and the LF must not end the next line.
  DoorFixture f;
  f.remoteAnsi();
  f.script.callerSends(std::chrono::seconds(1), "one\r\ntwo\r");
  f.script.callerSends(std::chrono::seconds(2), std::string("three\r\0four\r", 12));
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) {
    f.door.GETINPUT({});
    lines.push_back(f.door.inputLine);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST(Getinput, TheLineEndCanBeKept) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.keepLine = true;
  f.script.callerSends(std::chrono::seconds(1), "x");
  f.door.GETINPUT({.maxLength = 1, .autoReturn = 1});
  EXPECT_FALSE(f.link.sent().ends_with("\r\n"));
  EXPECT_FALSE(f.door.keepLine) << "kept for one call only";
}

TEST(Getinput, SourcesOfKeys) {
  {
    SCOPED_TRACE("through the BBS's driver a star from the caller is dropped");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.fossilMode.value = 1;
    f.script.callerSends(std::chrono::seconds(1), "a*b\r");
    f.door.GETINPUT({});
    EXPECT_EQ(f.door.inputLine, "ab");
  }
  {
    SCOPED_TRACE("the sysop's key wins when both come in one pass");
    DoorFixture f;
    f.remoteAnsi();
    f.script.sysopPresses(std::chrono::seconds(1), "s");
    f.script.callerSends(std::chrono::seconds(1), "c");
    f.script.callerSends(std::chrono::seconds(2), "\r");
    f.door.GETINPUT({});
    EXPECT_EQ(f.door.inputLine, "s");
  }
  {
    SCOPED_TRACE("local play takes the sysop's keys");
    DoorFixture f;
    f.local();
    for (const char* key : {"4", "2", "\b", "0", "\r"})
      f.script.sysopPresses(std::chrono::seconds(1), key);
    f.door.GETINPUT({.echo = 1});
    EXPECT_EQ(f.door.inputLine, "40");
    EXPECT_EQ(f.link.sent(), "") << "nothing goes to the line";
  }
}

TEST(Getinput, WordWrapAndBackspacingOverIt) {
  std::string words;
  for (int i = 0; i < 12; ++i) words += "hello ";
  words += "worldly";  // the 79th character reaches column 80
  {
    SCOPED_TRACE("the last word moves to the next row");
    DoorFixture f;
    f.remoteAnsi();
    f.door.cursorRow = 3;
    f.door.cursorCol = 1;
    f.script.callerSends(std::chrono::seconds(1), words + " ok\r");
    f.door.GETINPUT({.echoFg = 10, .echo = 1});
    EXPECT_EQ(f.door.inputLine, words + " ok");
    EXPECT_EQ(f.screen.rowText(3), words.substr(0, 72) + std::string(8, ' '));
    EXPECT_EQ(f.screen.rowText(4).substr(0, 11), "worldly ok ");
  }
  {
    SCOPED_TRACE("backspacing over the start of the row brings the row above back");
    DoorFixture f;
    f.remoteAnsi();
    f.door.cursorRow = 3;
    f.door.cursorCol = 1;
    f.script.callerSends(std::chrono::seconds(1), words + std::string(8, '\b') + "!\r");
    f.door.GETINPUT({.echoFg = 10, .echo = 1});
    EXPECT_EQ(f.door.inputLine, words.substr(0, 71) + "!");
    EXPECT_EQ(f.screen.rowText(3).substr(70, 3), "o! ");
  }
  {
    SCOPED_TRACE("past twenty wrapped rows the text goes on unwrapped");
    DoorFixture f;
    f.remoteAnsi();
    f.door.cursorRow = 1;
    f.door.cursorCol = 1;
    std::string lots;
    for (int i = 0; i < 22; ++i) lots += words.substr(0, 72);
    f.script.callerSends(std::chrono::seconds(1), lots + "\r");
    f.door.GETINPUT({.echo = 1});
    EXPECT_EQ(f.door.inputLine, lots);
  }
}

TEST(Getinput, TimeOutAndInactivity) {
  {
    SCOPED_TRACE("a time-out of 30 returns -1 after 31 seconds, keys or not");
    DoorFixture f;
    f.remoteAnsi();
    const LocalTime start = f.clock.now();
    f.script.callerSends(std::chrono::seconds(10), "a");
    f.door.GETINPUT({.timeout = 30});
    EXPECT_EQ(f.door.inputLine, "-1");
    EXPECT_DOUBLE_EQ(f.secondsSince(start), 31.0);
  }
  struct Case {
    const char* name;
    int16_t limit;
    double keyAt;
    LocalTime start;
    double exitAfter;  // the message, then three pauses
    std::string message;
  };
  const LocalTime afternoon = makeLocalTime(2026, 12, 22, 14, 30, 0);
  const Case cases[] = {
      {"270 idle seconds", 270, 0, afternoon, 271, "Keyboard timeout after 4.50 minutes . . ."},
      {"a limit of 30 counts as 300", 30, 0, afternoon, 301,
       "Keyboard timeout after 5.0 minutes . . ."},
      {"a key restarts the idle time", 270, 100, afternoon, 371, "4.50 minutes"},
      {"idle across midnight", 270, 0, makeLocalTime(2026, 12, 31, 23, 58, 0), 271, "4.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f(c.start);
    f.remoteAnsi();
    f.door.inactivityLimit = c.limit;
    if (c.keyAt > 0) f.script.callerSends(std::chrono::duration<double>(c.keyAt), "k");
    double messageAt = 0;
    f.link.onSend = [&](std::string_view bytes) {
      if (bytes.find("Keyboard timeout") != std::string_view::npos)
        messageAt = f.secondsSince(c.start);
    };
    EXPECT_THROW(f.door.GETINPUT({}), ProgramEnd);
    EXPECT_DOUBLE_EQ(messageAt, c.exitAfter);
    EXPECT_NE(f.link.sent().find(c.message), std::string::npos);
    const double after = f.secondsSince(c.start) - c.exitAfter;
    EXPECT_TRUE(after > 2.9 && after < 3.0) << after << " s: three pauses after the message";
  }
}

TEST(Getinput, TimeExpiresAtOneMinuteLeftNotAtTwo) {
  DoorFixture f;
  f.remoteAnsi();
  const LocalTime start = f.clock.now();  // 14:30:00
  f.door.session.minutesLeft = 3;
  f.door.session.minutesRemaining = 3;
  // The accounting runs with the status refresh, on every half minute.
  EXPECT_THROW(f.door.GETINPUT({}), ProgramEnd);
  EXPECT_EQ(f.door.session.minutesRemaining, 1);
  EXPECT_DOUBLE_EQ(f.secondsSince(start), 121.0) << "2 left at 14:31 goes on; 1 left at 14:32 ends";
  EXPECT_NE(f.link.sent().find("Sorry, but your time has expired!"), std::string::npos);
}

TEST(Getinput, LineRefreshWindows) {
  // The refresh pauses the door for two units at 50 idle seconds: a key
  // typed then is read only after it.  The line is never closed for it.
  struct Case {
    const char* name;
    bool caller;
    const char* speed;
    double returnsAfter;  // 0: later than the refresh's pause
  };
  const Case cases[] = {
      {"a caller's line is refreshed at 50 idle seconds", true, "38400", 0},
      {"local play with LOCAL speed never", false, "LOCAL", 50.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.localMode.value = c.caller ? 0 : 1;
    f.door.session.connectSpeed = c.speed;
    f.door.session.exitOnCarrierLoss = 0;
    const LocalTime start = f.clock.now();
    f.script.callerSends(std::chrono::milliseconds(50500), "k");
    f.script.sysopPresses(std::chrono::milliseconds(50500), c.caller ? "" : "k");
    f.door.GETINPUT({.maxLength = 1, .timeout = 60, .autoReturn = 1});
    EXPECT_EQ(f.door.inputLine, "k");
    if (c.returnsAfter > 0) {
      EXPECT_NEAR(f.secondsSince(start), c.returnsAfter, 0.03);
    } else {
      EXPECT_GT(f.secondsSince(start), 51.9) << "held by the refresh's two pauses";
    }
    EXPECT_EQ(f.link.closes(), 0);
    EXPECT_EQ(f.link.opens(), 0);
    EXPECT_TRUE(f.door.carrierEventOn());
  }
}

TEST(Getinput, LostCarrier) {
  {
    SCOPED_TRACE("when the game goes on, the input returns at once with what was typed");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.exitOnCarrierLoss = 0;
    const LocalTime start = f.clock.now();
    f.script.callerSends(std::chrono::seconds(1), "ab");
    f.script.callerHangsUp(std::chrono::seconds(5));
    f.door.GETINPUT({.echo = 1});
    EXPECT_EQ(f.door.inputLine, "ab");
    EXPECT_DOUBLE_EQ(f.secondsSince(start), 5.0);
    EXPECT_EQ(f.door.session.carrierLost.value, 1);
    EXPECT_EQ(f.door.session.localMode.value, 1);
    EXPECT_FALSE(f.link.isOpen());
    f.link.take();
    f.door.DISPTEXT("Saving your game", {.fg = 7, .row = 1, .col = 1});
    EXPECT_EQ(f.link.sent(), "") << "later output skips the line";
    EXPECT_EQ(f.screen.rowText(1).substr(0, 16), "Saving your game");
  }
  {
    SCOPED_TRACE("otherwise the door ends, telling the sysop");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.exitOnCarrierLoss = 1;
    f.door.session.bbsName = "Night Owl";
    f.script.callerHangsUp(std::chrono::seconds(2));
    EXPECT_THROW(f.door.GETINPUT({}), ProgramEnd);
    EXPECT_EQ(f.screen.rowText(10).substr(19, 26), "Carrier lost ... Loading N");
  }
  {
    SCOPED_TRACE("a loss noticed while sending reaches the door at its next step");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.exitOnCarrierLoss = 0;
    f.link.dropCarrier();
    f.door.setCarrierEvent(false);
    f.door.DISPTEXT("one", {.fg = 7});
    EXPECT_EQ(f.door.session.carrierLost.value, 0) << "the event is off";
    f.door.setCarrierEvent(true);
    f.door.DISPTEXT("two", {.fg = 7});
    EXPECT_EQ(f.door.session.carrierLost.value, 1);
  }
}

TEST(Getinput, LocalPlayEndsWhenTheSysopsTerminalGoes) {
  {
    SCOPED_TRACE("the game goes on to save, at once");
    DoorFixture f;
    f.local();
    f.door.session.exitOnCarrierLoss = 0;
    f.keyboard.close();
    const LocalTime start = f.clock.now();
    f.door.GETINPUT({.echo = 1});
    EXPECT_LT(f.secondsSince(start), 1.0) << "no second's sleep first";
    EXPECT_EQ(f.door.session.carrierLost.value, 1);
    f.door.GETINPUT({});
    EXPECT_EQ(f.door.session.carrierLost.value, 1) << "noticed once; later prompts return";
  }
  {
    SCOPED_TRACE("before the game has started, the door ends");
    DoorFixture f;
    f.local();
    f.door.session.exitOnCarrierLoss = 1;
    f.keyboard.close();
    EXPECT_THROW(f.door.GETINPUT({}), ProgramEnd);
  }
  {
    SCOPED_TRACE("a pause is cut short");
    DoorFixture f;
    f.local();
    f.door.session.exitOnCarrierLoss = 0;
    f.keyboard.close();
    const LocalTime start = f.clock.now();
    f.door.WAITSECS(3);
    EXPECT_EQ(f.secondsSince(start), 0.0);
    EXPECT_EQ(f.door.session.carrierLost.value, 1);
  }
}

TEST(Getinput, AHeldEscapeEndsTheChatWithoutWaitingForTheNextSecond) {
  // The sysop's terminal holds a lone Escape a moment, in case more of a
  // key's sequence follows; the input loop must wake for it.
  struct HeldEscape final : SysopKeyboard {
    explicit HeldEscape(VirtualClock& c)
        : clock(c), decided(c.now() + std::chrono::milliseconds(50)) {}
    std::string readKey() override {
      if (given || clock.now() < decided) return {};
      given = true;
      return "\x1b";
    }
    std::optional<std::chrono::microseconds> keyDecidedIn() const override {
      if (given) return std::nullopt;
      return std::max(std::chrono::microseconds::zero(),
                      std::chrono::duration_cast<std::chrono::microseconds>(decided - clock.now()));
    }
    VirtualClock& clock;
    LocalTime decided;
    bool given = false;
  };
  DoorFixture f;
  f.local();
  HeldEscape keyboard(f.clock);
  f.door.attachSysopKeyboard(&keyboard);
  f.door.chatActive = true;
  const LocalTime start = f.clock.now();
  f.door.GETINPUT({.echo = 1});
  EXPECT_EQ(f.door.inputLine, "\x1b");
  EXPECT_LT(f.secondsSince(start), 0.1);
}

// The sysop's terminal, watched from the door's every wait: the input
// loop's and the probe's sleeps, the pauses of WAITSECS and the shell's
// hand-over.  At each it notes whether the last frame shown was the screen
// as it stood, and how many frames were drawn since the wait before.
struct WaitWitness final : SysopDisplay, InputWaiter, Clock, SysopShell {
  WaitWitness(VirtualClock& clock, InputWaiter& script, LocalScreen& screen)
      : clock_(clock), script_(script), screen_(screen) {}

  void present(LocalScreen& screen) override {
    shown = screen.cells();
    ++framesSinceWait_;
  }
  void waitForInput(LocalTime deadline, std::initializer_list<int> fds) override {
    look();
    script_.waitForInput(deadline, fds);
  }
  LocalTime now() override { return clock_.now(); }
  void sleepUntil(LocalTime deadline) override {
    look();
    clock_.sleepUntil(deadline);
  }
  void run() override { look(); }

  LocalScreen::Cells shown{};
  int waits = 0;
  int unseen = 0;  // waits at which the sysop saw an older screen
  int mostFrames = 0;

 private:
  void look() {
    ++waits;
    if (shown != screen_.cells()) ++unseen;
    mostFrames = std::max(mostFrames, framesSinceWait_);
    framesSinceWait_ = 0;
  }
  VirtualClock& clock_;
  InputWaiter& script_;
  LocalScreen& screen_;
  int framesSinceWait_ = 0;
};

TEST(Getinput, TheSysopSeesEachScreenTheDoorWaitsOnDrawnOnce) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.session.programName = "Vexlot";
  WaitWitness witness(f.clock, f.script, f.screen);
  Door door{{.clock = witness, .screen = f.screen, .waiter = &witness}};
  door.session = f.door.session;
  door.inactivityLimit = f.door.inactivityLimit;
  door.attachLink(f.link);
  door.attachSysopKeyboard(&f.keyboard);
  door.attachSysopDisplay(&witness);
  door.attachSysopShell(&witness);

  // A screen of many writes, a pause, then a prompt that a chat and a shell
  // break into, and the sysop's F8 at the next.
  door.CLRSCR(0);
  for (int16_t row = 1; row <= 20; ++row)
    door.DISPTEXT("row " + std::to_string(row), {.fg = 7, .row = row, .col = 1});
  door.WAITSECS(1);
  const std::string kF5 = std::string(1, '\0') + '?', kF8 = std::string(1, '\0') + 'B',
                    kF10 = std::string(1, '\0') + 'D';
  f.script.callerSends(std::chrono::seconds(1), "4");
  f.script.sysopPresses(std::chrono::seconds(2), kF10);
  f.script.callerSends(std::chrono::seconds(3), "hello\r");
  f.script.sysopPresses(std::chrono::seconds(4), E);
  f.script.callerSends(std::chrono::seconds(5), "\r");  // the pause after the chat
  f.script.sysopPresses(std::chrono::seconds(6), kF5);
  f.script.callerSends(std::chrono::seconds(7), "\r");  // the pause after the shell
  f.script.callerSends(std::chrono::seconds(8), "2\r");
  door.GETINPUT({.echoFg = 10, .promptRow = 21, .promptCol = 1, .echo = 1});
  ASSERT_EQ(door.inputLine, "42");
  f.script.sysopPresses(std::chrono::seconds(1), kF8);
  EXPECT_THROW(door.GETINPUT({}), ProgramEnd);

  EXPECT_GT(witness.waits, 10);
  EXPECT_EQ(witness.unseen, 0) << "a wait with the sysop looking at an older screen";
  EXPECT_EQ(witness.mostFrames, 1) << "output between two waits is drawn together";
  EXPECT_EQ(witness.shown, f.screen.cells()) << "the door's last screen, as it left";
}

// A door on the fixture's line and keyboard whose every wait is logged: the
// moment it ended, in seconds from the start.
struct WakeFixture : DoorFixture {
  struct Log final : InputWaiter {
    Log(VirtualClock& clock, InputWaiter& script) : clock_(clock), script_(script) {}
    void waitForInput(LocalTime deadline, std::initializer_list<int> fds) override {
      if (beforeEach) beforeEach();
      script_.waitForInput(deadline, fds);
      wakes.push_back(std::chrono::duration<double>(clock_.now() - start_).count());
    }
    std::vector<double> wakes;
    std::function<void()> beforeEach;

   private:
    VirtualClock& clock_;
    InputWaiter& script_;
    LocalTime start_ = clock_.now();
  };
  struct NoOneLooking final : SysopDisplay {
    void present(LocalScreen&) override {}
  };

  explicit WakeFixture(LocalTime start) : DoorFixture(start) {}
  // The door as the fixture set it up, built on the log.
  Door& logged() {
    watched.session = door.session;
    watched.inactivityLimit = door.inactivityLimit;
    watched.attachLink(link);
    watched.attachSysopKeyboard(&keyboard);
    return watched;
  }

  Log log{clock, script};
  NoOneLooking display;
  Door watched{{.clock = clock, .screen = screen, .waiter = &log}};
};

TEST(Getinput, AnIdlePromptWakesOnlyWhenSomethingIsDue) {
  // Unseen status lines wake nobody on the half minute; the time accounting
  // behind them does on the minute.  Each refresh draws the time of day on
  // row 25, so the last one drawn shows there.
  enum class Seat { kCaller, kCallerKeyAt20, kLocalSeen, kLocalDisplayOff };
  struct Case {
    const char* name;
    Seat seat;
    LocalTime start;
    int32_t timeout;
    std::vector<double> wakes;
    std::string clockShown;
  };
  const LocalTime afternoon = makeLocalTime(2026, 12, 22, 14, 30, 0);
  const LocalTime beforeMidnight = makeLocalTime(2026, 12, 31, 23, 59, 30);
  const Case cases[] = {
      {"a caller: the line refresh's windows and the minute",
       Seat::kCaller,
       afternoon,
       130,
       {50, 52, 54, 60, 110, 112, 114, 120, 131},
       "14:32"},
      {"the windows count from the last key",
       Seat::kCallerKeyAt20,
       afternoon,
       100,
       {20, 60, 70, 72, 74, 101},
       "14:31"},
      {"across midnight", Seat::kCaller, beforeMidnight, 60, {30, 50, 52, 54, 61}, "00:00"},
      {"local play seen: the status lines each half minute",
       Seat::kLocalSeen,
       afternoon,
       100,
       {30, 60, 90, 101},
       "14:31"},
      {"local play with the local display off",
       Seat::kLocalDisplayOff,
       afternoon,
       100,
       {60, 101},
       "     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WakeFixture f(c.start);
    if (c.seat == Seat::kCaller || c.seat == Seat::kCallerKeyAt20) {
      f.remoteAnsi();
    } else {
      f.local();
    }
    if (c.seat == Seat::kLocalDisplayOff) f.door.session.localDisplay.value = 0;
    Door& door = f.logged();
    if (c.seat == Seat::kLocalSeen || c.seat == Seat::kLocalDisplayOff)
      door.attachSysopDisplay(&f.display);
    if (c.seat == Seat::kCallerKeyAt20) f.script.callerSends(std::chrono::seconds(20), "k");
    door.GETINPUT({.timeout = c.timeout});
    EXPECT_EQ(door.inputLine, "-1");
    EXPECT_EQ(f.log.wakes, c.wakes);
    EXPECT_EQ(f.screen.rowText(25).substr(74, 5), c.clockShown);
  }
}

// A caller's line that waits on a descriptor, as the real ones do, and
// counts their looks: a call that finds nothing read in yet is a poll() of
// the descriptor, which reads in whatever has come.  A line that knows its
// carrier is lost has no descriptor left and looks no more.
class LookCountingLine final : public Link {
 public:
  explicit LookCountingLine(FakeLink& line) : line_(&line) {}
  int16_t COMOPEN() override { return line_->COMOPEN(); }
  void COMCLOSE() override { line_->COMCLOSE(); }
  void COMPURGE() override {
    readIn_.clear();
    line_->COMPURGE();
  }
  bool COMREADY() override {
    fill();
    return !lost() && !readIn_.empty();
  }
  uint8_t COMREAD() override {
    if (!COMREADY()) return 0;
    const uint8_t byte = readIn_.front();
    readIn_.pop_front();
    ++bytes;
    return byte;
  }
  bool COMNOCARR() override {
    fill();
    return lost();
  }
  void COMDTR(bool up) override { line_->COMDTR(up); }
  void COMSEND(std::string_view sent) override { line_->COMSEND(sent); }
  int pollFd() const override { return lost() ? -1 : 99; }

  int looks = 0;
  int bytes = 0;

 private:
  bool lost() const { return line_->COMNOCARR(); }
  void fill() {
    if (lost() || !readIn_.empty()) return;
    ++looks;
    while (line_->COMREADY()) readIn_.push_back(line_->COMREAD());
  }
  FakeLink* line_;
  std::deque<uint8_t> readIn_;
};

TEST(Getinput, EachPassLooksAtTheLineOnce) {
  // Between two waits the loop runs a pass for each key it reads and one
  // that finds nothing and sleeps: no more looks than that.
  using Secs = std::chrono::duration<double>;
  using testing::ScriptedCaller;
  struct Case {
    const char* name;
    void (*script)(ScriptedCaller&);
    Input how;
    std::string line;
    double returnsAt;
  };
  const Case cases[] = {
      {"keys a second apart",
       [](ScriptedCaller& s) {
         s.callerSends(Secs(1), "a").callerSends(Secs(2), "b").callerSends(Secs(3), "\r");
       },
       {},
       "ab",
       3},
      {"a paste in one read",
       [](ScriptedCaller& s) { s.callerSends(Secs(1), "abc\r"); },
       {},
       "abc",
       1},
      {"idle to a time-out before the line refresh",
       [](ScriptedCaller&) {},
       {.timeout = 40},
       "-1",
       41},
      {"an arrow's bytes split across reads",
       [](ScriptedCaller& s) { s.callerSends(Secs(1), "\x1b").callerSends(Secs(1.02), "[Ax\r"); },
       {},
       "x",
       1.02},
      {"a hang-up, with the game going on",
       [](ScriptedCaller& s) { s.callerSends(Secs(1), "a").callerHangsUp(Secs(5)); },
       {},
       "a",
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WakeFixture f(makeLocalTime(2026, 12, 22, 14, 30, 0));
    f.remoteAnsi();
    f.door.session.exitOnCarrierLoss = 0;
    LookCountingLine line(f.link);
    Door& door = f.logged();
    door.attachLink(line);
    int looks = 0, bytes = 0;
    const auto endInterval = [&] {
      EXPECT_LE(line.looks - looks, line.bytes - bytes + 1) << "after wait " << f.log.wakes.size();
      looks = line.looks;
      bytes = line.bytes;
    };
    f.log.beforeEach = endInterval;
    c.script(f.script);
    door.GETINPUT(c.how);
    endInterval();
    EXPECT_EQ(door.inputLine, c.line);
    EXPECT_NEAR(f.secondsSince(makeLocalTime(2026, 12, 22, 14, 30, 0)), c.returnsAt, 1e-6);
  }
}

TEST(Detectgr, ProbesTheCallersTerminal) {
  {
    SCOPED_TRACE("local play is ANSI and sends nothing");
    DoorFixture f;
    f.local();
    f.door.session.ansiMode.value = 0;
    f.door.DETECTGR();
    EXPECT_EQ(f.door.session.ansiMode.value, -1);
    EXPECT_EQ(f.link.sent(), "");
  }
  {
    SCOPED_TRACE("an answer that comes in pieces is read whole and none of it is left");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.ansiMode.value = 0;
    f.door.encodingFromCommandLine = true;  // the ANSI question alone
    f.link.onSend = [&](std::string_view bytes) {
      if (bytes == "\x1b[6n") {
        f.script.callerSends(std::chrono::milliseconds(200), "\x1b[24;");
        f.script.callerSends(std::chrono::milliseconds(400), "80R");
      }
    };
    const LocalTime start = f.clock.now();
    f.door.DETECTGR();
    EXPECT_EQ(f.door.session.ansiMode.value, -1);
    EXPECT_FALSE(f.link.COMREADY());
    EXPECT_LT(f.secondsSince(start), 1.0 + 0.5) << "no waiting once the answer is in";
    f.script.callerSends(std::chrono::seconds(1), "\r");
    f.door.GETINPUT({});
    EXPECT_EQ(f.door.inputLine, "") << "no part of the answer reached the game as keys";
  }
  {
    SCOPED_TRACE("a RIP terminal");
    DoorFixture f;
    f.remoteAnsi();
    f.link.onSend = [&](std::string_view bytes) {
      if (bytes == "\x1b[!") f.script.callerSends(std::chrono::milliseconds(100), "RIPSCRIP015400");
    };
    f.door.DETECTGR();
    EXPECT_EQ(f.door.session.ripMode.value, 1);
  }
  {
    SCOPED_TRACE("a terminal that never answers costs five pauses and leaves ANSI as it was");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.ansiMode.value = 0;
    const LocalTime start = f.clock.now();
    f.door.DETECTGR();
    EXPECT_EQ(f.door.session.ansiMode.value, 0);
    EXPECT_EQ(visible(f.link.sent()), visible(E + "[!" + E + "[6n" + E + "[6n"));
    EXPECT_NEAR(f.secondsSince(start), 5 * 18 / kTicksPerSecond, 0.06);
  }
}

TEST(Keycode, LowByteFirstCharacterHighByteSecond) {
  DoorFixture f;
  EXPECT_EQ(f.door.KEYCODE("A"), 65);
  EXPECT_EQ(f.door.KEYCODE(std::string("\0H", 2)), 18432) << "up arrow";
  EXPECT_EQ(f.door.KEYCODE(std::string("\0D", 2)), 17408) << "F10";
  EXPECT_EQ(f.door.KEYCODE("\x1b"), 27);
}

}  // namespace
}  // namespace quorel
