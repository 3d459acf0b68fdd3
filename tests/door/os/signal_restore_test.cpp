// The registry of what the signal handlers put back.  What an ending signal
// does to real terminals is tested with them (sysop_terminal_test.cpp,
// link_pty_test.cpp); here, which handlers are in place for whom.
#include "door/os/signal_restore.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <iterator>

namespace quorel {
namespace {

// Stand-ins for the caller's line and the sysop's terminal, which count what
// the handlers ask of them.
struct LineStandIn final : SignalRestorable {
  int ends = 0;
  void restoreBeforeEnd() override { ++ends; }
};

struct TerminalStandIn final : JobControlRestorable {
  int ends = 0, stops = 0, continues = 0, resizes = 0;
  void restoreBeforeEnd() override { ++ends; }
  void restoreBeforeStop() override { ++stops; }
  void continued() override { ++continues; }
  void resized() override { ++resizes; }
};

using Handler = void (*)(int);

Handler handlerOf(int sig) {
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

// The caller's line alone (the board's driver, no sysop's terminal) leaves
// job control as it was: the board's terminal is not the door's to give
// back on a stop.
TEST(SignalRestore, JobControlIsHandledOnlyWhileAnEntryFollowsIt) {
  // A fault stands for the ending signals: it is never ignored, as an
  // interrupt may be in a background job.
  const int jobControl[] = {SIGTSTP, SIGCONT, SIGWINCH};
  const Handler faultBefore = handlerOf(SIGFPE);
  Handler before[std::size(jobControl)];
  for (size_t i = 0; i < std::size(jobControl); ++i) before[i] = handlerOf(jobControl[i]);
  auto expectJobControl = [&](bool handled) {
    for (size_t i = 0; i < std::size(jobControl); ++i) {
      SCOPED_TRACE(::strsignal(jobControl[i]));
      EXPECT_EQ(handlerOf(jobControl[i]) != before[i], handled);
    }
  };

  LineStandIn line;
  ASSERT_TRUE(registerSignalRestore(line));
  EXPECT_NE(handlerOf(SIGFPE), faultBefore);
  expectJobControl(false);

  TerminalStandIn terminal, another;
  ASSERT_TRUE(registerJobControlRestore(terminal));
  expectJobControl(true);
  EXPECT_FALSE(registerJobControlRestore(another)) << "one entry follows job control";
  ::raise(SIGWINCH);
  ::raise(SIGCONT);
  EXPECT_EQ(terminal.resizes, 1);
  EXPECT_EQ(terminal.continues, 1);
  EXPECT_EQ(another.resizes + another.continues, 0);

  restoreAllBeforeEnd();
  EXPECT_EQ(line.ends, 1);
  EXPECT_EQ(terminal.ends, 1);
  EXPECT_EQ(another.ends, 0);

  unregisterSignalRestore(terminal);
  expectJobControl(false);
  EXPECT_NE(handlerOf(SIGFPE), faultBefore) << "still there for the line";
  unregisterSignalRestore(line);
  EXPECT_EQ(handlerOf(SIGFPE), faultBefore);
  restoreAllBeforeEnd();
  EXPECT_EQ(line.ends + terminal.ends, 2) << "nothing left registered";
}

}  // namespace
}  // namespace quorel
