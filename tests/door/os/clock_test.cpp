#include "door/os/clock.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace quorel {
namespace {

using namespace std::chrono_literals;

TEST(VirtualClock, MovesOnlyWhenTheDoorWaits) {
  VirtualClock clock(makeLocalTime(2026, 12, 31, 23, 59, 59, 500000));
  const LocalTime start = clock.now();
  EXPECT_EQ(clock.now(), start);
  clock.sleepUntil(start - 5s);
  EXPECT_EQ(clock.now(), start) << "a deadline in the past does not turn the clock back";
  clock.sleepUntil(start + 1s);
  EXPECT_EQ(clock.now(), start + 1s);
  EXPECT_EQ(dateOf(clock.now()), (CivilDate{2027, 1, 1})) << "past midnight into a new year";
  EXPECT_EQ(secondOfDay(clock.now()), 0);
}

TEST(Clock, TimeOfDayAndTimerTicks) {
  struct Case {
    int hour, minute, second, micro;
    int32_t secondOfDay, ticks;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},
      {0, 0, 1, 0, 1, 18},  // 18.2 ticks a second
      {0, 0, 10, 0, 10, 182},
      {12, 0, 0, 0, 43200, 786520},          // noon: half of the day's 1,573,040 ticks
      {23, 59, 59, 999999, 86399, 1573039},  // the counter never shows a full day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondOfDay);
    const LocalTime t = makeLocalTime(2026, 12, 22, c.hour, c.minute, c.second, c.micro);
    EXPECT_EQ(secondOfDay(t), c.secondOfDay);
    EXPECT_EQ(timerTicks(t), c.ticks);
  }
  const LocalTime t = makeLocalTime(2026, 12, 22, 10, 0, 0);
  EXPECT_EQ(timerTicks(afterTicks(t, 18)) - timerTicks(t), 18) << "a pause unit is 18 ticks";
  EXPECT_LT(afterTicks(t, 18) - t, 1s) << "just under a second";
  EXPECT_GT(afterTicks(t, 18) - t, 980ms);
}

TEST(RealClock, ReadsTheLocalWallClock) {
  RealClock clock;
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const LocalTime expected = makeLocalTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                           local.tm_hour, local.tm_min, local.tm_sec);
  const auto diff = clock.now() - expected;
  EXPECT_GE(diff, 0s);
  EXPECT_LT(diff, 3s);
}

}  // namespace
}  // namespace quorel
