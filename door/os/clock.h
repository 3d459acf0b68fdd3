// The door's time: the wall clock of the board, and the waits.
//
// Everything the door measures (the caller's minutes, the inactivity limit,
// the pauses counted in timer ticks) comes from one injected Clock.  The real
// one reads the system clock in local time and sleeps; the tests' virtual
// one (tests/support/virtual_clock.h) starts at a set date and time and
// moves only when the door waits, so a four-minute time-out takes
// microseconds to test.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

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
};

class RealClock final : public Clock {
 public:
  LocalTime now() override;
  void sleepUntil(LocalTime deadline) override;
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
