// The contest's calendar: day numbers, the weekly reset, the login refusals
// and the make-up offer.
#include "game/contest/week.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "door/os/errors.h"
#include "game/contest/player_file.h"
#include "game/game.h"
#include "support/door_fixture.h"
#include "support/prompt_screens.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using quorel::makeLocalTime;
using std::chrono::seconds;
using testing::TempDir;
using testing::trimmedRow;

// This is 7 * 105713. The tests write other days as offsets from it, so kMonday + 3 is Thursday 31
// December and kMonday + 7 the Monday after.
constexpr int32_t kMonday = 739991;  // 28 December 2026

TEST(Daynumber, MondayTheFirstOfJanuary2024) {
  EXPECT_EQ(DAYNUMBER({2024, 1, 1}), 738899);
  EXPECT_EQ(738899 % 7, 0);
}

TEST(Daynumber, EveryMondayIsAMultipleOfSevenAndFilesOfTheOldCountStillAgree) {
  // The count files have been written with, for every date it counts right.
  const auto oldCount = [](int y, unsigned m, unsigned d) {
    // Eleven lengths are enough, as December's is not needed to count the days before a month.
    // Every fourth year is taken as a leap year, which holds from 1901 to 2099.
    const int lengths[] = {31, y % 4 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    int before = 0;
    for (unsigned i = 1; i < m; ++i) before += lengths[i - 1];
    // For 1 January 2024: 738760 - 365 + 505 + 0 + 1 - 2 = 738899, the number in the test above.
    return 365 * y - 365 + (y - 1) / 4 + before + static_cast<int>(d) - 2;
  };
  using namespace std::chrono;
  // One less than the first day's number, so that the step of exactly one also holds on the first
  // turn of the loop.
  int32_t previous = DAYNUMBER({1901, 1, 1}) - 1;
  // The range runs past 2100, which is divisible by four but no leap year, so a count with the
  // simple four-year rule would fail the step check there.
  for (sys_days day = year{1901} / 1 / 1; day <= sys_days{year{2150} / 12 / 31}; day += days{1}) {
    const year_month_day ymd{day};
    const quorel::CivilDate date{int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day())};
    const int32_t n = DAYNUMBER(date);
    ASSERT_EQ(n, previous + 1) << date.year << "-" << date.month << "-" << date.day;
    previous = n;
    ASSERT_EQ(n % 7, static_cast<int32_t>(weekday{day}.iso_encoding()) - 1)
        << "Monday 0 .. Sunday 6";
    // oldCount gives 2100 a 29 February, so the two counts part after that date; the comparison
    // stops at the end of 2099.
    if (date.year < 2100) {
      ASSERT_EQ(n, oldCount(date.year, date.month, date.day));
    }
  }
}

TEST(Nextmonday, TheMondayAfterToday) {
  struct Case {
    const char* name;
    int32_t today;
    int32_t next;
  };
  // The first two cases are the ends of the span that leads to kMonday: six days before and one
  // day before. The Monday itself already belongs to the next week, so the result lies a full
  // seven days ahead.
  const Case cases[] = {
      {"a Tuesday", kMonday - 6, kMonday},
      {"a Sunday", kMonday - 1, kMonday},
      {"a Monday: a week later", kMonday, kMonday + 7},
  };
  for (const auto& c : cases) EXPECT_EQ(NEXTMONDAY(c.today), c.next) << c.name;
}

// A game in a directory of its own, started at `start`.
struct WeekFixture : quorel::testing::DoorFixture {
  // Declared before the game, so the temporary folder is in place when the game is built and
  // removed after the game is gone.
  TempDir dir;
  Game game{door};
  explicit WeekFixture(quorel::LocalTime start = makeLocalTime(2026, 12, 28, 8, 0, 0))
      : DoorFixture(start) {
    remoteAnsi();
    // Sets the game's idea of today from the fixture's clock. The checks work from that stored
    // day, so it has to be set before them, and a test may overwrite game.today afterwards.
    DAYNUMBER(game);
  }
};

ContestHeader headerEndingOn(int32_t monday) {
  ContestHeader h;
  // The one field that varies. The all-time high and the last jackpot are fixed, so that the tests
  // can see them survive a reset.
  h.nextResetDay = monday;
  h.allTimeHigh = {"Bo Diddley", "11-02-2026", "2,000,000", 2000000};
  h.lastWeekWinner = {"Cy Young", "750,000"};
  h.lastJackpot = {"Bo Diddley", "11-02-2026", "1,200,000", "$$$", 14};
  return h;
}

const std::vector<PlayerRecord> kWeek = {
    {"Bo Diddley", "12-27-2026", "90,000", 90000, 3},
    {"Ada Lovelace", "12-26-2026", "1,000", 1000, 2},
};

TEST(Weekcheck, TheFirstStartOnTheClosingMondayResetsTheWeek) {
  struct Case {
    const char* name;
    std::vector<PlayerRecord> players;
    int32_t nextResetDay;  // in the file
    WeekWinner winner;
    int32_t nextReset;  // after the check
  };
  // In the last case four closing Mondays have passed, yet a single reset is expected. Resetting
  // once for each week missed would find no players the second time and lose Bo Diddley as the
  // winner.
  const Case cases[] = {
      {"the leader becomes last week's winner",
       kWeek,
       kMonday,
       {"Bo Diddley", "90,000"},
       kMonday + 7},
      {"a week without players has an empty winner", {}, kMonday, {"", ""}, kMonday + 7},
      {"after weeks away the next reset is the coming Monday",
       kWeek,
       kMonday - 21,
       {"Bo Diddley", "90,000"},
       kMonday + 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WeekFixture f;
    TempDir::write("player.dat", formatPlayerFile(headerEndingOn(c.nextResetDay), c.players));
    WEEKCHECK(f.game);
    // Built from the same header with two changes, the reset day and the winner. Comparing the
    // whole file then shows that the records are gone and the other honours are kept.
    ContestHeader expected = headerEndingOn(c.nextReset);
    expected.lastWeekWinner = c.winner;
    EXPECT_EQ(TempDir::read("player.dat"), formatPlayerFile(expected, {}));
  }
}

TEST(Weekcheck, TheResetKeepsLastWeeksFileForTheSysop) {
  WeekFixture f;
  // An older copy is already there, so the test also covers replacing it; without it a copy that
  // refuses to overwrite would pass.
  TempDir::write("player.lastweek", "the week before last");
  const std::string week = formatPlayerFile(headerEndingOn(kMonday), kWeek);
  TempDir::write("player.dat", week);
  WEEKCHECK(f.game);
  EXPECT_EQ(TempDir::read("player.lastweek"), week) << "byte for byte, over the older copy";
  EXPECT_EQ(parsePlayerFile(TempDir::read("player.dat")).players.size(), 0u);
}

TEST(Weekcheck, NoResetWithoutACopyOfTheWeek) {
  WeekFixture f;
  // A folder under the copy's name makes the copy fail. The reset has to stop at that point, which
  // means that the copy must be made before player.dat is rewritten.
  std::filesystem::create_directory("player.lastweek");
  const std::string week = formatPlayerFile(headerEndingOn(kMonday), kWeek);
  TempDir::write("player.dat", week);
  EXPECT_THROW(WEEKCHECK(f.game), quorel::RunError);
  EXPECT_EQ(TempDir::read("player.dat"), week) << "the week's records are not dropped";
}

TEST(Weekcheck, BeforeTheClosingMondayNothingChanges) {
  // One second before midnight, the last moment that still belongs to the week.
  WeekFixture f(makeLocalTime(2026, 12, 27, 23, 59, 59));  // the Sunday before
  const std::string file = formatPlayerFile(headerEndingOn(kMonday), kWeek);
  TempDir::write("player.dat", file);
  WEEKCHECK(f.game);
  EXPECT_EQ(TempDir::read("player.dat"), file);
  EXPECT_FALSE(std::filesystem::exists("player.lastweek"));
}

TEST(Weekcheck, AMissingFileIsCreated) {
  WeekFixture f;  // on a Monday: the file's week ends a week later
  WEEKCHECK(f.game);
  // Read back from disk, so the check has to have written a complete file and not just filled in
  // the table in memory.
  LOADPLAYERS(f.game);
  EXPECT_EQ(f.game.contest.nextResetDay, kMonday + 7);
  EXPECT_EQ(f.game.playerCount(), 0);
}

// The visit's start reads the file once, in the check; what it loads must be
// what a read of the file after the check would give.
TEST(Weekcheck, TheLoadTakesWhatTheCheckLeftOnDisk) {
  struct Case {
    const char* name;
    bool fileThere;
    int32_t nextResetDay;  // in the file
  };
  const Case cases[] = {
      {"mid-week: the table the check read", true, kMonday + 7},
      {"on the closing Monday: the new week, not the one the check read", true, kMonday},
      {"no file: the new one", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WeekFixture f;
    if (c.fileThere) {
      TempDir::write("player.dat", formatPlayerFile(headerEndingOn(c.nextResetDay), kWeek));
    }
    // The table that WEEKCHECK returns is handed straight to LOADPLAYERS; on a reset it has to be
    // the new week's, or the visit would go on with records that are no longer in the file.
    LOADPLAYERS(f.game, WEEKCHECK(f.game));
    // A second game on the same door reads the file by itself and serves as the yardstick for the
    // first.
    Game afterwards{f.door};
    DAYNUMBER(afterwards);
    LOADPLAYERS(afterwards);
    EXPECT_EQ(f.game.contest, afterwards.contest);
    EXPECT_EQ(f.game.contestAsRead, afterwards.contestAsRead);
    EXPECT_EQ(f.game.players, afterwards.players);
    // Loading picks no record for the caller; finding one is left to a later step.
    EXPECT_EQ(f.game.currentPlayer, 0);
    EXPECT_FALSE(f.game.hasRecord);
  }
}

TEST(Loginchecks, ThreeRefusalsAndTheirMessages) {
  struct Case {
    const char* name;
    PlayerRecord record;
    std::string message;  // empty: none
    uint8_t attr;
  };
  // The records also fix the order of the checks. The first is busted and out of games as well,
  // but having played today comes first and stays silent; the second has seven games too, yet the
  // busted message is the one shown.
  const Case cases[] = {
      {"played today: no word", {"Ada", "12-24-2026", "0", 0, 7}, "", 0},
      {"busted", {"Ada", "12-23-2026", "0", 0, 7}, "Your Busted Till Monday!", 0x0D},
      {"seven games", {"Ada", "12-23-2026", "5", 5, 7}, "All Out of Games For The Week!", 0x0A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WeekFixture f(makeLocalTime(2026, 12, 24, 20, 0, 0));
    // The record says Ada, so the name has to be matched without regard to case.
    f.door.session.userName = "ADA";
    f.game.players = {c.record};
    const auto start = f.clock.now();

    EXPECT_EQ(FINDPLAYER(f.game), Step::kLeaveGame);
    EXPECT_EQ(f.game.players[0], c.record) << "a refused caller's record stays as it was";
    if (c.message.empty()) {
      EXPECT_EQ(f.link.sent(), "");
      EXPECT_EQ(f.secondsSince(start), 0);
      continue;
    }
    EXPECT_EQ(trimmedRow(f.screen, 10), c.message);
    // rowText counts from 0 and the screen from 1. A message of 24 characters has to start in
    // column (80 - 24) / 2 = 28.
    const int col = static_cast<int>(f.screen.rowText(10).find(c.message)) + 1;
    EXPECT_EQ(col, static_cast<int>(80 - c.message.size()) / 2) << "centred";
    EXPECT_EQ(f.screen.at(10, col).attr, c.attr);
    EXPECT_NE(f.link.sent().find(c.message), std::string::npos);
    EXPECT_GT(f.secondsSince(start), 1.5) << "two pauses, just under a second each";
    EXPECT_LT(f.secondsSince(start), 2.0);
  }
}

TEST(Loginchecks, APlayerWhoMayPlayIsLetIn) {
  WeekFixture f(makeLocalTime(2026, 12, 24, 20, 0, 0));
  f.door.session.userName = "ADA";
  f.game.players = {{"Ada", "12-23-2026", "5", 5, 6}};
  EXPECT_EQ(FINDPLAYER(f.game), Step::kStartVisit);
  // FINDPLAYER itself counts the game that is about to start. Six games played is thus the highest
  // number that still gets in, and it becomes seven.
  EXPECT_EQ(f.game.players[0].gamesThisWeek, 7);
  EXPECT_EQ(f.link.sent(), "");
}

// A player in the middle of a visit, out of turns on Thursday 31 December
// 2026, three days into the week that ends on Monday 4 January.
struct OfferFixture : WeekFixture {
  OfferFixture(int16_t gamesThisWeek, float allowance)
      : WeekFixture(makeLocalTime(2026, 12, 31, 21, 0, 0)) {
    // The week began on kMonday, so Thursday is its fourth day and a player may have had four
    // games by now.
    game.contest.nextResetDay = kMonday + 7;
    game.players = {{"Ada", "12-31-2026", "5,000", 5000, gamesThisWeek}};
    game.currentPlayer = 0;
    game.hasRecord = true;
    game.makeUpAllowance = allowance;
    // Longer than the prompt's own time-out, which is what ends the wait.
    door.inactivityLimit = 600;
  }
};

TEST(Makeupoffer, ThursdayCounts) {
  struct Case {
    const char* name;
    int16_t games;
    float allowance;
    int shown;  // 0: no offer
  };
  // The offer is the smaller of the allowance and the days so far less the games played. In the
  // first case 4 - 1 = 3 is below the allowance of 5; in the second the allowance of 2 is the
  // limit.
  const Case cases[] = {
      {"first game on Thursday: three days to make up", 1, 5, 3},
      {"the allowance is the limit", 1, 2, 2},
      {"a game already made up", 2, 5, 2},
      {"no day missed", 4, 5, 0},
      {"no allowance, the default", 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OfferFixture f(c.games, c.allowance);
    testing::PromptScreens prompts(f.link, f.screen, "Play (Y/N)");
    // Sent in the cases without an offer too, where MAKEUPOFFER has to leave without putting a
    // question to the caller.
    f.script.callerSends(seconds(1), "Y");
    const Step next = MAKEUPOFFER(f.game);
    if (c.shown == 0) {
      EXPECT_EQ(next, Step::kLeaveGame);
      EXPECT_EQ(f.link.sent(), "");
      EXPECT_EQ(f.game.players[0].gamesThisWeek, c.games);
      continue;
    }
    ASSERT_EQ(prompts.screens().size(), 1u);
    const quorel::LocalScreen& s = prompts.screens()[0];
    const std::string line = "You Have " + std::to_string(c.shown) + " Make-Up Game(s) Available!";
    EXPECT_EQ(trimmedRow(s, 8), line);
    // The first Y of the row is that of You, and "You Have " is nine characters long, so the
    // number stands at col + 9.
    const int col = static_cast<int>(s.rowText(8).find('Y')) + 1;
    EXPECT_EQ(s.at(8, col).attr, 0x0E) << "in yellow";
    EXPECT_EQ(s.at(8, col + 9).attr, 0x0C) << "the number in bright red";
    EXPECT_EQ(testing::textAt(s, 10, 34, 10), "Play (Y/N)");
    EXPECT_EQ(s.at(10, 34).attr, 0x0A);

    EXPECT_EQ(next, Step::kStartGame);
    EXPECT_EQ(f.game.players[0].gamesThisWeek, c.games + 1);
    // What remains counts from the number shown and not from the old allowance: with an allowance
    // of 5 and three on offer, taking one leaves 2.
    EXPECT_EQ(f.game.makeUpAllowance, static_cast<float>(c.shown - 1));
  }
}

TEST(Makeupoffer, TheAnswer) {
  struct Case {
    const char* name;
    const char* keys;  // nullptr: no answer
    bool hangUp;
    Step next;
  };
  const Case cases[] = {
      {"Y", "Y", false, Step::kStartGame},
      {"y in lower case", "y", false, Step::kStartGame},
      {"N", "N", false, Step::kLeaveGame},
      {"any other key", "x", false, Step::kLeaveGame},
      {"the time-out", nullptr, false, Step::kLeaveGame},
      {"a hang-up", nullptr, true, Step::kLeaveGame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One game played and an allowance of 2, so two games are on offer in each case.
    OfferFixture f(1, 2);
    if (c.keys != nullptr) f.script.callerSends(seconds(1), c.keys);
    if (c.hangUp) f.script.callerHangsUp(seconds(1));
    EXPECT_EQ(MAKEUPOFFER(f.game), c.next);
    const bool taken = c.next == Step::kStartGame;
    EXPECT_EQ(f.game.players[0].gamesThisWeek, taken ? 2 : 1);
    // Declining, the time-out and a hang-up cost nothing: the count of games and the allowance
    // stay as they were.
    EXPECT_EQ(f.game.makeUpAllowance, taken ? 1 : 2);
  }
}

TEST(Makeupoffer, AKeyTypedBeforeTheOfferDoesNotAnswerIt) {
  // A key typed before the offer appears must not answer it.
  OfferFixture f(1, 2);
  // The key is in the input before MAKEUPOFFER starts. Had it been kept, the result would be
  // kStartGame.
  f.link.receive("Y");
  EXPECT_EQ(MAKEUPOFFER(f.game), Step::kLeaveGame) << "discarded, then the prompt times out";
}

TEST(Makeupoffer, NothingIsOfferedWhenTheCountMakesNoSense) {
  struct Case {
    const char* name;
    int32_t today;
    int32_t games;
    int32_t available;
  };
  const int32_t monday = kMonday;
  // The days run from the Monday seven days before the reset and count today, held between 0 and
  // 7. Thursday gives 4 - 1 = 3; two days before that Monday gives 0; kMonday + 8 would be the
  // ninth day but counts as the seventh, so 7 - 1 = 6 remain.
  const Case cases[] = {
      {"Thursday, first game", monday + 3, 1, 3},
      {"Sunday, every day played", monday + 6, 7, 0},
      {"the clock set back before the week's Monday", monday - 2, 1, 0},
      {"more games than days", monday + 1, 5, 0},
      {"a visit started after the week's Sunday still has seven days", monday + 8, 1, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(makeUpGamesAvailable(c.today, monday + 7, c.games), c.available) << c.name;
}

TEST(Makeupoffer, ClockSetBackOffersNothing) {
  OfferFixture f(1, 3);
  // Overwrites the day the fixture took from its clock. The allowance of 3 would permit an offer,
  // so the refusal has to come from the date.
  f.game.today = kMonday - 1;  // the Sunday before the week began
  EXPECT_EQ(MAKEUPOFFER(f.game), Step::kLeaveGame);
  EXPECT_EQ(f.link.sent(), "");
}

}  // namespace
}  // namespace vexlot
