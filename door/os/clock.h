// The door's time: the wall clock of the board, and the waits.
//
// Everything the door measures (the caller's minutes, the inactivity limit,
// the pauses counted in timer ticks) comes from one injected Clock.  The real
// one reads the system clock in local time and sleeps; the tests' virtual
// one (tests/support/virtual_clock.h) starts at a set date and time and
// moves only when the door waits, so a four-minute time-out takes
// microseconds to test.
//
// VEXLOT_NOW=<Unix seconds> sets the real clock for a test of the whole
// program (a week's end, a board whose clock is a day ahead): the programs
// are static, so nothing can stand in for the system's clock underneath.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/os/environment_lookup.h"

namespace quorel {

// Local wall-clock time (the board's time zone), to the microsecond.
using LocalTime = std::chrono::local_time<std::chrono::microseconds>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
  // Returns once `now()` has reached `deadline` (at once if it has already),
  // or earlier when a signal arrives: a waiter checks the time and calls again.
  virtual void sleepUntil(LocalTime deadline) = 0;
  // The same moment in UTC, for what is counted across time zones (the
  // league's weeks and sequence numbers).  A clock without a zone of its
  // own (the tests') takes its local time for UTC.
  virtual std::chrono::sys_time<std::chrono::microseconds> unixNow() {
    return std::chrono::sys_time<std::chrono::microseconds>{now().time_since_epoch()};
  }
};

// Microseconds since the Unix epoch, in UTC.
using UnixTime = std::chrono::sys_time<std::chrono::microseconds>;

// What VEXLOT_NOW asks of the clock: the Unix second it starts at, or
// nothing (not set, or set to no time: then `problem` says why, for the
// sysop, and the clock keeps the real time).
struct ClockStart {
  std::optional<int64_t> unixSeconds;
  std::string problem;
};
ClockStart clockStartFrom(const EnvironmentLookup& lookup);

class RealClock final : public Clock {
 public:
  // The system's own time.
  RealClock() = default;
  // Starts at `startUnixSeconds` now and runs on from there at the system
  // clock's pace; the board's time zone still makes the local time.
  explicit RealClock(int64_t startUnixSeconds);
  // As VEXLOT_NOW says, read once here.  A setting that is no time is said
  // through `warn` (once, as this is the one reading) and ignored.
  static RealClock fromEnvironment(const EnvironmentLookup& lookup,
                                   const std::function<void(std::string_view)>& warn);

  LocalTime now() override;
  void sleepUntil(LocalTime deadline) override;
  UnixTime unixNow() override;

 private:
  // From the system's clock to this one's; zero without VEXLOT_NOW.
  std::chrono::microseconds offset_{0};
};

// A local time from its calendar parts, for tests and the day arithmetic.
LocalTime makeLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int microsecond = 0);

struct CivilDate {
  int year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

CivilDate dateOf(LocalTime t);

// Whole seconds since midnight, 0..86399.
int32_t secondOfDay(LocalTime t);

// Seconds since midnight with their fraction, as a timer reads them.
double secondsSinceMidnight(LocalTime t);

// The PC timer runs 1,193,180 / 65,536 ticks a second and restarts at
// midnight; pauses of the door are counted in these ticks.
inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;  // 18.2065...
int32_t timerTicks(LocalTime t);

// The moment that lies `ticks` timer ticks after `t`.
LocalTime afterTicks(LocalTime t, int64_t ticks);

}  // namespace quorel
