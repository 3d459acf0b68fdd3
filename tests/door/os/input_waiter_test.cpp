// PollWaiter keeps what each poll saw, for the looks after the wait.
#include "door/os/input_waiter.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/virtual_clock.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;

// Both ends close when the scope ends. They stay -1 if pipe() fails, so the destructor then closes
// no descriptor of someone else's.
struct Pipe {
  Pipe() {
    if (::pipe(fds) != 0) ADD_FAILURE() << "pipe";
  }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

TEST(PollWaiter, KeepsWhatEachWaitSawAndEachAnswerIsTakenOnce) {
  VirtualClock clock(LocalTime{} + 24h * 10000);
  PollWaiter waiter(clock);
  Pipe ready, quiet;
  ASSERT_EQ(::write(ready.fds[1], "k", 1), 1);
  WaitAnswers answers;
  answers.follow(&waiter.record());
  EXPECT_FALSE(answers.take(ready.fds[0])) << "no wait yet";

  // The byte written above makes one pipe readable while the other stays empty, so one wait covers
  // ready, quiet and the -1 entry.
  waiter.waitForInput(clock.now() + 1h, {ready.fds[0], -1, quiet.fds[0]});
  EXPECT_EQ(waiter.record().waits(), 1u);
  // Zero means polled with nothing to report; an empty answer, as for -1, means not polled at all.
  EXPECT_EQ(waiter.record().seen(quiet.fds[0]), short{0});
  EXPECT_FALSE(waiter.record().seen(-1));
  const auto seen = answers.take(ready.fds[0]);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(*seen & POLLIN);
  EXPECT_FALSE(answers.take(ready.fds[0])) << "taken once";

  // A wait whose deadline has passed polls nothing, and says nothing.
  waiter.waitForInput(clock.now(), {ready.fds[0]});
  EXPECT_EQ(waiter.record().waits(), 1u);
  EXPECT_FALSE(answers.take(ready.fds[0]));

  waiter.waitForInput(clock.now() + 1h, {ready.fds[0]});
  answers.skip();
  EXPECT_FALSE(answers.take(ready.fds[0])) << "skipped: the reader looked for itself";
  // The third wait listed only the ready pipe, so the zero that the first wait recorded for the
  // quiet one is gone.
  EXPECT_FALSE(waiter.record().seen(quiet.fds[0])) << "not polled by the last wait";
}

}  // namespace
}  // namespace quorel
