// Waiting for the caller or the sysop without burning a core.
//
// Between passes the door's input loop sleeps here until a byte may be
// waiting on one of the descriptors or the deadline comes: the next thing
// that is due, which may be minutes away.  The real waiter sleeps in poll();
// a test's scripted caller moves the virtual clock to its next key instead.
#pragma once

#include <initializer_list>

#include "door/platform/clock.h"

namespace quorel {

class InputWaiter {
 public:
  virtual ~InputWaiter() = default;
  // Returns when input may be waiting on one of `fds` (-1 entries are
  // skipped), at `deadline`, or earlier after a signal.
  virtual void waitForInput(LocalTime deadline, std::initializer_list<int> fds) = 0;
};

// Sleeps in poll() on the descriptors, measuring the deadline on `clock`.
class PollWaiter final : public InputWaiter {
 public:
  explicit PollWaiter(Clock& clock) : clock_(clock) {}
  void waitForInput(LocalTime deadline, std::initializer_list<int> fds) override;

 private:
  Clock& clock_;
};

// Nothing to wait on: only the clock moves (a virtual clock jumps).
class ClockWaiter final : public InputWaiter {
 public:
  explicit ClockWaiter(Clock& clock) : clock_(clock) {}
  void waitForInput(LocalTime deadline, std::initializer_list<int>) override {
    clock_.sleepUntil(deadline);
  }

 private:
  Clock& clock_;
};

}  // namespace quorel
