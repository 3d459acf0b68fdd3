/*
 * Converts between the game's day numbers, ISO weeks and Unix milliseconds, going through
 * std::chrono's sys_days. A day number becomes a date by its distance from 1 January 1970; a week
 * becomes its Monday, counted from the Monday of week 1, and the start, begun and closed tests
 * build on that Monday.
 */
#include "game/league/league_week.h"

#include <chrono>
#include <cmath>

#include "game/contest/week.h"

namespace vexlot {

namespace {

using namespace std::chrono;

constexpr int64_t kMsPerDay = 24 * kMsPerHour;

// The game's day numbers counted from the Unix epoch.
int32_t epochDayNumber() {
  return DAYNUMBER(quorel::CivilDate{1970, 1, 1});
}

sys_days daysOf(int32_t dayNumber) {
  return sys_days{days{dayNumber - epochDayNumber()}};
}

// Monday of ISO week 1: the week holding 4 January.
sys_days firstMonday(int32_t isoYear) {
  const sys_days jan4 = year{isoYear} / January / 4;
  const weekday wd{jan4};
  return jan4 - days{(wd.iso_encoding() - 1)};
}

// The distance between two first Mondays: 2026 runs from 29 December 2025 to 4 January 2027, 371
// days, so it has 53 weeks.
int32_t weeksIn(int32_t isoYear) {
  return static_cast<int32_t>((firstMonday(isoYear + 1) - firstMonday(isoYear)).count() / 7);
}

sys_days mondayOf(WeekId w) {
  return firstMonday(w.year) + days{7 * (w.week - 1)};
}

}  // namespace

std::string weekIdText(WeekId w) {
  std::string year = std::to_string(w.year);
  while (year.size() < 4) year.insert(year.begin(), '0');
  return year + "-W" + (w.week < 10 ? "0" : "") + std::to_string(w.week);
}

std::optional<WeekId> parseWeekId(std::string_view text) {
  if (text.size() != 8 || text[4] != '-' || text[5] != 'W') return std::nullopt;
  int32_t year = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    year = year * 10 + (text[i] - '0');
  }
  if (text[6] < '0' || text[6] > '9' || text[7] < '0' || text[7] > '9') return std::nullopt;
  const int32_t week = (text[6] - '0') * 10 + (text[7] - '0');
  // Week 53 passes only in a year that has it: "2026-W53" parses, "2027-W53" does not.
  if (year < 1 || week < 1 || week > weeksIn(year)) return std::nullopt;
  return WeekId{year, week};
}

WeekId weekOfDay(int32_t dayNumber) {
  const sys_days day = daysOf(dayNumber);
  // The ISO year is the one of the week's Thursday.
  const sys_days thursday = day - days{weekday{day}.iso_encoding() - 1} + days{3};
  const int32_t isoYear = static_cast<int32_t>(int{year_month_day{thursday}.year()});
  // For Friday 1 January 2027 the Thursday is 31 December 2026, 367 days after the first Monday of
  // 2026: 367 / 7 + 1 gives week 53 of 2026.
  return {isoYear, static_cast<int32_t>((thursday - firstMonday(isoYear)).count() / 7 + 1)};
}

std::optional<WeekId> weekOfResetDay(double nextResetDay) {
  // NaN compares false with both bounds below and would reach the integer cast, so it is turned
  // away first.
  if (!std::isfinite(nextResetDay)) return std::nullopt;
  const double day = std::floor(nextResetDay) - 1;
  // Days of the years 1 to 9999, whose weeks have four-digit ids.
  const double first = DAYNUMBER(quorel::CivilDate{1, 1, 8});
  const double last = DAYNUMBER(quorel::CivilDate{9999, 12, 24});
  if (day < first || day > last) return std::nullopt;
  return weekOfDay(static_cast<int32_t>(day));
}

int64_t weekStartMs(WeekId w) {
  return static_cast<int64_t>(mondayOf(w).time_since_epoch().count()) * kMsPerDay;
}

int64_t nextWeekStartMs(WeekId w) {
  return weekStartMs(w) + 7 * kMsPerDay;
}

bool weekBegun(WeekId week, int64_t nowMs) {
  return nowMs >= weekStartMs(week);
}

bool weekClosed(WeekId week, int64_t nowMs, int64_t graceMs) {
  return nowMs >= nextWeekStartMs(week) + graceMs;
}

}  // namespace vexlot
