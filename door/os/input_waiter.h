// Waiting for the caller or the sysop without burning a core.
//
// Between passes the door's input loop sleeps here until a byte may be
// waiting on one of the descriptors or the deadline comes: the next thing
// that is due, which may be minutes away.  The real waiter sleeps in poll();
// a test's scripted caller moves the virtual clock to its next key instead.
//
// The wait is also the pass's look at its descriptors: what poll() saw on
// each is kept in a WaitRecord, and the caller's line and the node's monitor
// read their answer there instead of polling again with a zero time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "door/os/clock.h"

namespace quorel {

// What the last poll() of a wait saw on each descriptor it slept on.
class WaitRecord {
 public:
  // The waits that have polled so far.
  uint64_t waits() const { return waits_; }
  // The events the last wait saw on `fd` (0: none), or nothing when it did
  // not poll `fd`.
  std::optional<short> seen(int fd) const;
  // When the last wait ended, on the steady clock.
  std::chrono::steady_clock::time_point endedAt() const { return endedAt_; }

  // A wait that polled `fds` and saw `events` on each, in the same order.
  void record(const std::vector<int>& fds, const std::vector<short>& events);

 private:
  uint64_t waits_ = 0;
  std::vector<std::pair<int, short>> seen_;
  std::chrono::steady_clock::time_point endedAt_{};
};

// A reader's place in a WaitRecord, so that it takes each wait's answer
// once: what a wait saw stops being true as soon as the reader reads.
class WaitAnswers {
 public:
  void follow(const WaitRecord* record) {
    record_ = record;
    skip();
  }
  bool following() const { return record_ != nullptr; }
  // A wait has polled since the last take.
  bool pending() const { return record_ != nullptr && record_->waits() != taken_; }
  // What the last wait since the last take saw on `fd`; nothing when no
  // wait has polled since, or the last did not poll `fd`.
  std::optional<short> take(int fd) {
    if (record_ == nullptr || record_->waits() == taken_) return std::nullopt;
    taken_ = record_->waits();
    return record_->seen(fd);
  }
  // Forgets the waits so far: the reader has looked for itself since.
  void skip() {
    if (record_ != nullptr) taken_ = record_->waits();
  }
  const WaitRecord* record() const { return record_; }

 private:
  const WaitRecord* record_ = nullptr;
  uint64_t taken_ = 0;
};

class InputWaiter {
 public:
  virtual ~InputWaiter() = default;
  // Returns when input may be waiting on one of `fds` (-1 entries are
  // skipped), at `deadline`, or earlier after a signal.
  virtual void waitForInput(LocalTime deadline, std::initializer_list<int> fds) = 0;
};

// Sleeps in poll() on the descriptors, measuring the deadline on `clock`,
// and keeps what each poll saw.
class PollWaiter final : public InputWaiter {
 public:
  explicit PollWaiter(Clock& clock) : clock_(clock) {}
  void waitForInput(LocalTime deadline, std::initializer_list<int> fds) override;
  const WaitRecord& record() const { return record_; }

 private:
  Clock& clock_;
  WaitRecord record_;
  std::vector<int> fds_;  // reused for each wait
  std::vector<short> events_;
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
