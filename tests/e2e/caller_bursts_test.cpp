// The door's output reaches the caller before every wait.  A real line holds
// what the door sends until it is flushed, so a wait without a flush in
// front of it would leave the caller looking at an old screen (a prompt not
// shown, a flash seen only after its pause).  On the virtual clock, which
// moves only while the door waits, nothing may be held while it moves: in a
// whole visit and at each kind of wait.  And a caller who hangs up while
// bytes are held is noticed at that wait, not at the end of it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "door/os/errors.h"
#include "door/os/sysop_shell.h"
#include "support/door_fixture.h"
#include "support/temp_dir.h"
#include "support/visit_fixture.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;
using testing::DoorFixture;

const std::string kF5 = std::string(1, '\0') + '?';

TEST(CallerBursts, AWholeVisitHoldsNothingWhileTheDoorWaits) {
  vexlot::testing::VisitFixture v(VEXLOT_SOURCE_DIR "/assets");
  // Wins, whose paylines are marked with bells, and a refused bet, whose
  // blinking text stands for two seconds.
  v.windows = {"BBB BBB BBB", "777 FSP $$$", "J7$ FJB SSS"};
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "P")
      .answerEach(3, "1000\r", 3)
      .answer("", "99999999\r")
      .answerEach(2, "1000\r", 3)
      .answer("", "Q\r")
      .answer("<More>", " ");
  v.link.timeHolds(v.clock);
  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.spins(), 5);

  EXPECT_EQ(v.link.longestHold(), 0us) << "output held while the door waited";
  EXPECT_EQ(v.link.held(), "") << "all of it sent by the exit";
  // Flushed at the waits, not after each piece: the point of holding.
  EXPECT_LT(v.link.bursts() * 5, v.link.sends())
      << v.link.bursts() << " bursts for " << v.link.sends() << " sends";
}

// A shell that the sysop leaves after ten minutes.
struct TenMinuteShell final : SysopShell {
  explicit TenMinuteShell(VirtualClock& c) : clock(c) {}
  void run() override { clock.advance(10min); }
  VirtualClock& clock;
};

TEST(CallerBursts, EveryKindOfWaitSendsWhatTheDoorHeldFirst) {
  struct Case {
    const char* name;
    std::function<void(DoorFixture&)> run;
  };
  const Case cases[] = {
      {"the input loop",
       [](DoorFixture& f) {
         f.script.callerSends(5s, "7\r");
         f.door.GETINPUT({.maxLength = 3, .prompt = "Bet? ", .echo = 1});
       }},
      {"a pause after a blinking text",
       [](DoorFixture& f) {
         f.door.DISPTEXT(" - Invalid Bet! -", {.fg = 12, .blink = 1, .row = 17, .col = 25});
         f.door.WAITSECS(2);
       }},
      {"the terminal probe, unanswered", [](DoorFixture& f) { f.door.DETECTGR(); }},
      {"the sysop's shell",
       [](DoorFixture& f) {
         TenMinuteShell shell(f.clock);
         f.door.attachSysopShell(&shell);
         f.script.sysopPresses(1s, kF5);
         f.script.callerSends(603s, "\r");  // the pause after the shell
         f.script.callerSends(605s, "5\r");
         f.door.GETINPUT({.prompt = "Bet? ", .echo = 1});
         f.door.attachSysopShell(nullptr);
       }},
      {"a run-time error's stop",
       [](DoorFixture& f) {
         const vexlot::testing::TempDir dir;  // where QUOREL.ERR goes
         f.door.DISPTEXT("Saving your game", {.fg = 11});
         EXPECT_THROW(f.door.ERRTEXT(1, 53), ProgramEnd);
       }},
      {"the hang-up at the exit",
       [](DoorFixture& f) {
         const vexlot::testing::TempDir dir;
         EXPECT_THROW(f.door.DOOREXIT(kExitHangingUp), ProgramEnd);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.link.timeHolds(f.clock);
    const LocalTime start = f.clock.now();
    c.run(f);
    ASSERT_GT(f.secondsSince(start), 0) << "the case waited";
    EXPECT_EQ(f.link.longestHold(), 0us) << "output held while the door waited";
  }
}

TEST(CallerBursts, AHangUpFoundWhileSendingIsNoticedAtTheWait) {
  struct Case {
    const char* name;
    std::function<void(Door&)> run;
  };
  const Case cases[] = {
      // However long the wait would have been, it is not slept.
      {"the input loop", [](Door& d) { d.GETINPUT({.timeout = 60, .prompt = "Bet? "}); }},
      {"a pause",
       [](Door& d) {
         d.DISPTEXT("Spinning", {.fg = 11});
         d.WAITSECS(5);
       }},
      {"the terminal probe", [](Door& d) { d.DETECTGR(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.link.dropCarrierWhileSending();
    const LocalTime start = f.clock.now();
    c.run(f.door);
    EXPECT_EQ(f.door.session.carrierLost.value, 1) << "the loss was handled";
    EXPECT_EQ(f.secondsSince(start), 0) << "the door slept through the loss";
  }
}

}  // namespace
}  // namespace quorel
