// The tests' clock: it starts at a set date and time and moves only when
// the door waits or the test moves it, so a four-minute time-out takes
// microseconds to test.
#pragma once

#include <chrono>

#include "door/os/clock.h"

namespace quorel {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(LocalTime start) : now_(start) {}
  LocalTime now() override { return now_; }
  void sleepUntil(LocalTime deadline) override {
    if (deadline > now_) now_ = deadline;
  }
  void advance(std::chrono::microseconds by) { now_ += by; }
  void set(LocalTime to) { now_ = to; }

 private:
  LocalTime now_;
};

}  // namespace quorel
