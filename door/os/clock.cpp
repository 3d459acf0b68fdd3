#include "door/os/clock.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace quorel {

using std::chrono::days;
using std::chrono::duration_cast;
using std::chrono::floor;
using std::chrono::microseconds;
using std::chrono::seconds;

namespace {

// The last second of 9999: past it the calendar's four-digit years end.
constexpr int64_t kLastUnixSecond = 253402300799;

UnixTime systemUnixTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return UnixTime{seconds{ts.tv_sec} + microseconds{ts.tv_nsec / 1000}};
}

}  // namespace

ClockStart clockStartFrom(const EnvironmentLookup& lookup) {
  const char* text = lookup ? lookup("VEXLOT_NOW") : nullptr;
  if (text == nullptr || *text == '\0') return {};
  const std::string setting = std::string("VEXLOT_NOW=") + text;
  const std::string_view digits(text);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos)
    return {
        std::nullopt,
        setting + " is not a time in Unix seconds (digits only); the clock keeps the real time"};
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size() ||
      value > static_cast<uint64_t>(kLastUnixSecond))
    return {std::nullopt, setting + " is past the year 9999; the clock keeps the real time"};
  return {static_cast<int64_t>(value), ""};
}

RealClock::RealClock(int64_t startUnixSeconds)
    : offset_(UnixTime{seconds{startUnixSeconds}} - systemUnixTime()) {}

RealClock RealClock::fromEnvironment(const EnvironmentLookup& lookup,
                                     const std::function<void(std::string_view)>& warn) {
  const ClockStart start = clockStartFrom(lookup);
  if (!start.problem.empty() && warn) warn(start.problem);
  return start.unixSeconds ? RealClock(*start.unixSeconds) : RealClock();
}

UnixTime RealClock::unixNow() {
  return systemUnixTime() + offset_;
}

LocalTime RealClock::now() {
  const UnixTime at = unixNow();
  const seconds whole = floor<seconds>(at.time_since_epoch());
  tm local{};
  const time_t secs = static_cast<time_t>(whole.count());
  localtime_r(&secs, &local);
  // The local calendar fields carry the zone and daylight saving in them.
  return makeLocalTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec,
                       static_cast<int>((at.time_since_epoch() - whole).count()));
}

void RealClock::sleepUntil(LocalTime deadline) {
  auto left = deadline - now();
  if (left <= microseconds::zero()) return;
  // A clock set back by hours must not freeze the door: no wait is longer
  // than the longest pause the door asks for.
  if (left > std::chrono::hours(1)) left = std::chrono::hours(1);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(left.count() / 1000000);
  ts.tv_nsec = static_cast<long>((left.count() % 1000000) * 1000);
  // A signal (a hang-up, a resize) ends the sleep early; whoever waits looks
  // at its flags and the clock, and calls again.
  nanosleep(&ts, nullptr);
}

LocalTime makeLocalTime(int year, int month, int day, int hour, int minute, int second,
                        int microsecond) {
  using namespace std::chrono;
  const local_days date{year_month_day{std::chrono::year{year},
                                       std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}}};
  return LocalTime{date} + hours{hour} + minutes{minute} + seconds{second} +
         microseconds{microsecond};
}

CivilDate dateOf(LocalTime t) {
  const std::chrono::year_month_day ymd{floor<days>(t)};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day())};
}

int32_t secondOfDay(LocalTime t) {
  return static_cast<int32_t>(duration_cast<seconds>(t - floor<days>(t)).count());
}

double secondsSinceMidnight(LocalTime t) {
  return static_cast<double>((t - floor<days>(t)).count()) / 1e6;
}

int32_t timerTicks(LocalTime t) {
  // The counter turns over at 1,573,040 ticks (0x1800B0), a hair past the
  // day's last whole tick.
  constexpr int32_t kTicksPerDay = 0x1800B0;
  const auto ticks = static_cast<int32_t>(std::floor(secondsSinceMidnight(t) * kTicksPerSecond));
  return ticks < kTicksPerDay ? ticks : kTicksPerDay - 1;
}

LocalTime afterTicks(LocalTime t, int64_t ticks) {
  const double us = std::ceil(static_cast<double>(ticks) * 1e6 / kTicksPerSecond);
  return t + microseconds{static_cast<int64_t>(us)};
}

}  // namespace quorel
