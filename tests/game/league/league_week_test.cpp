// The league's week: ISO week ids from the game's day numbers and
// player.dat's reset day, and when the hub's week begins and closes.
#include "game/league/league_week.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/contest/week.h"

namespace vexlot {
namespace {

int32_t day(int year, unsigned month, unsigned d) {
  return DAYNUMBER(quorel::CivilDate{year, month, d});
}

TEST(LeagueWeek, ADayIsInTheIsoWeekOfItsThursday) {
  struct Case {
    int32_t day;
    const char* week;
  };
  const Case cases[] = {
      {day(2024, 1, 1), "2024-W01"},    // a Monday on 1 January
      {day(2026, 12, 28), "2026-W53"},  // 2026 has 53 weeks (it begins on a Thursday)
      {day(2027, 1, 3), "2026-W53"},    // a Sunday of January still in last year's week
      {day(2027, 1, 4), "2027-W01"},
      {day(2027, 1, 10), "2027-W01"},
      {day(2024, 12, 30), "2025-W01"},  // a Monday of December in next year's first week
      {day(2021, 1, 3), "2020-W53"},
      {day(2100, 3, 1), "2100-W09"},    // past 2100, which has no 29 February
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.week);
    EXPECT_EQ(weekIdText(weekOfDay(c.day)), c.week);
  }
}

TEST(LeagueWeek, TheResetDayNamesTheWeekItCloses) {
  struct Case {
    double reset;
    std::optional<WeekId> week;
  };
  const Case cases[] = {
      {double(day(2027, 1, 11)), WeekId{2027, 1}},   // the Monday after 2027-W01
      {double(day(2027, 1, 4)), WeekId{2026, 53}},
      {day(2027, 1, 11) + 0.5, WeekId{2027, 1}},     // a fraction is dropped
      {double(day(2027, 1, 13)), WeekId{2027, 2}},   // a hand-edited Wednesday: the week of Tuesday
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {0, std::nullopt},                             // before the year 1
      {1e12, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reset);
    EXPECT_EQ(weekOfResetDay(c.reset), c.week);
  }
}

TEST(LeagueWeek, WeekIdsReadOnlyInTheirOneSpelling) {
  struct Case {
    const char* text;
    std::optional<WeekId> week;
  };
  const Case cases[] = {
      {"2027-W01", WeekId{2027, 1}},
      {"2026-W53", WeekId{2026, 53}},
      {"2027-W53", std::nullopt},  // 2027 has 52 weeks
      {"2027-W00", std::nullopt},
      {"2027-W1", std::nullopt},
      {"2027W01", std::nullopt},
      {"2027-w01", std::nullopt},
      {"0000-W01", std::nullopt},
      {"2027-W01 ", std::nullopt},
      {"+027-W01", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto week = parseWeekId(c.text);
    EXPECT_EQ(week, c.week);
    if (week) {
      EXPECT_EQ(weekIdText(*week), c.text);
    }
  }
}

TEST(LeagueWeek, TheWeekBeginsMondayAtMidnightUtcAndClosesAfterTheGrace) {
  const WeekId w{2027, 1};
  // Monday 4 January 2027 00:00 UTC and Monday 11 January.
  const int64_t start = 1799020800000;
  const int64_t next = start + 7 * 24 * kMsPerHour;
  EXPECT_EQ(weekStartMs(w), start);
  EXPECT_EQ(nextWeekStartMs(w), next);
  EXPECT_EQ(weekStartMs({2026, 53}) + 7 * 24 * kMsPerHour, start);
  const int64_t grace = 72 * kMsPerHour;
  struct Case {
    const char* when;
    int64_t now;
    bool begun;
    bool closed;
  };
  const Case cases[] = {
      {"a millisecond before the week", start - 1, false, false},
      {"its first millisecond", start, true, false},
      {"the next week's start", next, true, false},
      {"a millisecond before the grace ends", next + grace - 1, true, false},
      {"the grace's end", next + grace, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    EXPECT_EQ(weekBegun(w, c.now), c.begun);
    EXPECT_EQ(weekClosed(w, c.now, grace), c.closed);
  }
  EXPECT_TRUE(weekClosed(w, next, 0));
}

}  // namespace
}  // namespace vexlot
