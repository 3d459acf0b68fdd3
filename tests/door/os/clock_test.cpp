/*
 * Checks where the door's time comes from and how it is converted: a virtual clock that moves only
 * when something waits on it, and a real one that follows the system's time or runs on from a
 * given Unix second. That second can come from an environment setting, which the tests supply
 * through a lookup of their own, so the process's environment is left alone. Real clocks are
 * compared within bounds, because time passes between two readings.
 */
#include "door/os/clock.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace quorel {
namespace {

using namespace std::chrono_literals;

TEST(VirtualClock, MovesOnlyWhenTheDoorWaits) {
  // The start is half a second before midnight, so one second of waiting ends at 00:00:00.5 in the
  // new year. The second of the day is then 0, as the fraction is dropped.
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
  // Ticks are the day's 1,573,040 spread over 86,400 seconds and rounded down: 10 seconds make
  // 182.06, so 182. The last microsecond of the day comes to just under 1,573,040 and so gives
  // 1573039.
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
  // 18 ticks at about 18.2065 a second last some 0.989 seconds, which is why the bounds are 980 ms
  // and one second.
  EXPECT_LT(afterTicks(t, 18) - t, 1s) << "just under a second";
  EXPECT_GT(afterTicks(t, 18) - t, 980ms);
}

TEST(RealClock, ReadsTheLocalWallClock) {
  RealClock clock;
  // The system time is read before the clock and has no fraction, so the difference can't be
  // negative unless the time is set back.
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const LocalTime expected = makeLocalTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                           local.tm_hour, local.tm_min, local.tm_sec);
  const auto diff = clock.now() - expected;
  EXPECT_GE(diff, 0s);
  EXPECT_LT(diff, 3s);
}

// The local calendar of a Unix second, as the board's time zone has it.
LocalTime localTimeOf(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  tm local{};
  localtime_r(&t, &local);
  return makeLocalTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec);
}

// A name that is not in the map gives nullptr, as getenv() does. The pointer returned leads into
// the map the lookup holds, so it is good only while that lookup lives.
EnvironmentLookup lookupOf(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  };
}

// Monday 7 January 2030, 12:00 UTC: the same Monday in every zone within
// eleven hours of UTC.
constexpr int64_t kAMonday = 1894017600;

std::chrono::microseconds systemMicros() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return std::chrono::seconds{ts.tv_sec} + std::chrono::microseconds{ts.tv_nsec / 1000};
}

TEST(RealClock, StartsWhereItIsSetAndRunsOnFromThere) {
  // This reading comes before the clock is made and the second one after the clock is read. The
  // time the clock has run must therefore lie between zero and the difference of the two.
  const auto before = systemMicros();
  RealClock clock(kAMonday);
  const LocalTime first = clock.now();
  EXPECT_GE(first - localTimeOf(kAMonday), 0s);
  EXPECT_LT(first - localTimeOf(kAMonday), 2s);
  EXPECT_EQ(dateOf(first), (CivilDate{2030, 1, 7}));

  // It has run on exactly as the system's clock has since it was made.
  const auto ranOn = clock.unixNow().time_since_epoch() - std::chrono::seconds{kAMonday};
  const auto systemRan = systemMicros() - before;
  EXPECT_GE(ranOn, 0us);
  EXPECT_LE(ranOn, systemRan);
  EXPECT_GE(clock.now(), first);
}

TEST(ClockStart, ReadsVexlotNowAsUnixSeconds) {
  struct Case {
    const char* value;  // nullptr: not set
    std::optional<int64_t> start;
    bool said;
  };
  // An empty value counts as not set and raises no complaint. Otherwise the whole text must be
  // digits: a sign, a space or an exponent is refused, and so is a number past the last second of
  // the year 9999.
  const Case cases[] = {
      {nullptr, std::nullopt, false},
      {"", std::nullopt, false},
      {"1894017600", 1894017600, false},
      {"0", 0, false},
      {"253402300799", 253402300799, false},  // 31 December 9999, 23:59:59
      {"253402300800", std::nullopt, true},
      {"99999999999999999999999", std::nullopt, true},
      {"-5", std::nullopt, true},
      {" 1894017600", std::nullopt, true},
      {"1894017600 ", std::nullopt, true},
      {"1.8e9", std::nullopt, true},
      {"monday", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(not set)");
    // Another setting is always present, so the lookup is never empty and the value has to be
    // asked for by its own name.
    std::map<std::string, std::string> env{{"VEXLOT_SEED", "7"}};
    if (c.value) env["VEXLOT_NOW"] = c.value;
    const ClockStart start = clockStartFrom(lookupOf(env));
    EXPECT_EQ(start.unixSeconds, c.start);
    EXPECT_EQ(!start.problem.empty(), c.said) << start.problem;
    if (c.said) {
      EXPECT_NE(start.problem.find("VEXLOT_NOW="), std::string::npos) << start.problem;
    }
  }
  EXPECT_FALSE(clockStartFrom(nullptr).unixSeconds) << "no lookup at all: the real time";
}

TEST(RealClock, FromTheEnvironmentSaysOnceWhatItIgnores) {
  std::vector<std::string> said;
  // One list collects the warnings of all three clocks below, so the counts add up: none after the
  // first, one after the second, and still one at the end.
  const auto warn = [&](std::string_view line) { said.emplace_back(line); };

  RealClock set = RealClock::fromEnvironment(lookupOf({{"VEXLOT_NOW", "1894017600"}}), warn);
  EXPECT_TRUE(said.empty());
  EXPECT_LT(set.now() - localTimeOf(kAMonday), 2s);
  EXPECT_GE(set.now() - localTimeOf(kAMonday), 0s);

  RealClock malformed = RealClock::fromEnvironment(lookupOf({{"VEXLOT_NOW", "next monday"}}), warn);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("VEXLOT_NOW=next monday"), std::string::npos) << said[0];
  const auto real = malformed.now() - localTimeOf(time(nullptr));
  // The system time may be read just after the clock. If a second turns over between the two, the
  // difference is slightly below zero.
  EXPECT_GE(real, -1s) << "the real time";
  EXPECT_LT(real, 3s);
  for (int i = 0; i < 3; ++i) malformed.now();
  EXPECT_EQ(said.size(), 1u) << "the setting is read once, at the start";

  RealClock unset = RealClock::fromEnvironment(lookupOf({}), warn);
  EXPECT_EQ(said.size(), 1u);
  EXPECT_LT(unset.now() - localTimeOf(time(nullptr)), 3s);
}

}  // namespace
}  // namespace quorel
