// DETECTGR against terminals that answer its two questions, in turn and
// late or not at all: what it learns, how long it takes, what it asks.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/door_fixture.h"

namespace quorel {
namespace {

using testing::DoorFixture;
using testing::visible;

// The door's pause: 18 timer ticks.  A wait of pauses starts at the tick
// under way, so it ends up to a tick early.
const double kPause = 18 / kTicksPerSecond;
const double kTick = 1 / kTicksPerSecond;

const std::string kRipQuestion = "\x1b[!";
const std::string kCursorQuestion = "\x1b[6n";

// A caller's terminal: each question it answers is answered that long after
// it was sent.
struct Terminal {
  std::optional<double> ripAfter = {};     // with "RIPSCRIP015400"
  std::optional<double> cursorAfter = {};  // with a cursor report
  int cursorFrom = 1;                      // the first cursor request it answers
};

TEST(Detectgr, OneRoundTripForAnAnsweringTerminal) {
  struct Case {
    const char* name;
    Terminal terminal;
    int16_t ripMode, ansiMode;
    double seconds, within;
    int cursorQuestions;
  };
  const Case cases[] = {
      {"ANSI, answering at once", {.cursorAfter = 0.02}, 0, -1, 0.02, 0, 1},
      {"RIP, answering both in turn", {.ripAfter = 0.02, .cursorAfter = 0.03}, 1, -1, 0.03, 0, 1},
      {"ANSI, half a second late", {.cursorAfter = 0.5}, 0, -1, 0.5, 0, 1},
      {"RIP, half a second late", {.ripAfter = 0.5, .cursorAfter = 0.51}, 1, -1, 0.51, 0, 1},
      {"silent: a pause for RIP, two for the cursor, two more asked again",
       {},
       0,
       0,
       5 * kPause,
       kTick,
       2},
      {"RIP with no cursor report: no longer than asking one after the other",
       {.ripAfter = 0.1},
       1,
       0,
       0.1 + 4 * kPause,
       2 * kTick,
       2},
      {"ANSI answering only when asked again",
       {.cursorAfter = 0.02, .cursorFrom = 2},
       0,
       -1,
       3 * kPause + 0.02,
       kTick,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.ansiMode.value = 0;
    int cursorAsked = 0;
    f.link.onSend = [&](std::string_view bytes) {
      if (bytes == kRipQuestion && c.terminal.ripAfter)
        f.script.callerSends(std::chrono::duration<double>(*c.terminal.ripAfter), "RIPSCRIP015400");
      if (bytes == kCursorQuestion && ++cursorAsked >= c.terminal.cursorFrom &&
          c.terminal.cursorAfter)
        f.script.callerSends(std::chrono::duration<double>(*c.terminal.cursorAfter), "\x1b[24;80R");
    };
    const LocalTime start = f.clock.now();
    f.door.DETECTGR();
    EXPECT_EQ(f.door.session.ripMode.value, c.ripMode);
    EXPECT_EQ(f.door.session.ansiMode.value, c.ansiMode);
    EXPECT_NEAR(f.secondsSince(start), c.seconds, c.within + 1e-6);
    std::string asked = kRipQuestion;
    for (int i = 0; i < c.cursorQuestions; ++i) asked += kCursorQuestion;
    EXPECT_EQ(visible(f.link.sent()), visible(asked)) << "the questions, in their order";
    EXPECT_FALSE(f.link.COMREADY()) << "nothing of the answers is left for the game";
  }
}

}  // namespace
}  // namespace quorel
