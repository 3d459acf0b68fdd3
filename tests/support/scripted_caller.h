// A caller and a sysop who act at set moments of the virtual clock: "at
// +3 s the caller sends P".  As the door's input waiter it moves the clock
// straight to the next thing that happens, so a four-minute wait takes no
// time at all.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "door/os/clock.h"
#include "door/os/input_waiter.h"
#include "door/os/sysop_keyboard.h"
#include "support/fake_link.h"
#include "support/virtual_clock.h"

namespace quorel::testing {

// The sysop's keys, one key string at a time.
class FakeKeyboard final : public SysopKeyboard {
 public:
  std::string readKey() override {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  void press(std::string key) { keys_.push_back(std::move(key)); }
  bool empty() const { return keys_.empty(); }
  // The terminal goes away: its window closed, its input ended.
  void close() { closed_ = true; }
  bool ended() const override { return closed_; }

 private:
  std::deque<std::string> keys_;
  bool closed_ = false;
};

class ScriptedCaller final : public InputWaiter {
 public:
  using Seconds = std::chrono::duration<double>;

  ScriptedCaller(VirtualClock& clock, FakeLink& link, FakeKeyboard& keyboard)
      : clock_(clock), link_(link), keyboard_(keyboard) {}

  // Each moment counts from now on the virtual clock.
  ScriptedCaller& callerSends(Seconds after, std::string bytes);
  ScriptedCaller& sysopPresses(Seconds after, std::string key);
  ScriptedCaller& callerHangsUp(Seconds after);

  void waitForInput(LocalTime deadline, std::initializer_list<int> fds) override;

  // A door that never stops waiting would run the virtual clock on for
  // ever; past this much virtual time the script gives up.
  std::chrono::hours limit{48};

 private:
  enum class Kind { kCaller, kSysop, kHangUp };
  struct Event {
    LocalTime at;
    Kind kind;
    std::string bytes;
  };
  ScriptedCaller& add(Seconds after, Kind kind, std::string bytes);
  void deliverDue();

  VirtualClock& clock_;
  FakeLink& link_;
  FakeKeyboard& keyboard_;
  std::vector<Event> events_;  // in time order
  LocalTime start_ = clock_.now();
};

}  // namespace quorel::testing
