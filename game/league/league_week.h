// The league's week: the ISO week a board's contest week is, when it begins
// and when the hub closes it.  Times are Unix milliseconds, UTC.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexlot {

struct WeekId {
  int32_t year = 0;  // the ISO week-numbering year
  int32_t week = 0;  // 1 to 52 or 53
  friend auto operator<=>(const WeekId&, const WeekId&) = default;
};

// "2027-W01": four digits, "-W", two digits, a week the year has.
std::string weekIdText(WeekId week);
std::optional<WeekId> parseWeekId(std::string_view text);

// The ISO week holding a game day number (game/contest/week.h).
WeekId weekOfDay(int32_t dayNumber);

// The week player.dat holds, from its reset day (the Monday that ends the
// week): the week of the day before it, so that a hand-edited reset that
// is no Monday still names the week it closes.  Nothing for a reset day
// that is no finite number or lies outside the years 1 to 9999.
std::optional<WeekId> weekOfResetDay(double nextResetDay);

// Monday 00:00 UTC of the week, and of the week after it.
int64_t weekStartMs(WeekId week);
int64_t nextWeekStartMs(WeekId week);

// The hub takes a week's snapshots from its start until the start of the
// next week plus the grace time; from then on the week is closed.
bool weekBegun(WeekId week, int64_t nowMs);
bool weekClosed(WeekId week, int64_t nowMs, int64_t graceMs);

inline constexpr int64_t kMsPerHour = 3600 * 1000;

}  // namespace vexlot
