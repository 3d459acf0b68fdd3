// player.dat: its text both ways, the caller's record, the sort and the
// all-time high, the save that merges with other nodes, and a damaged file
// that nothing writes over.
#include "game/contest/player_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "door/os/errors.h"
#include "game/amounts.h"
#include "game/contest/week.h"
#include "game/game.h"
#include "tests/support/disk_full.h"
#include "support/door_fixture.h"
#include "support/folder_watch.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using quorel::makeLocalTime;
using testing::TempDir;

// Tuesday 22 December 2026 is day 739985; the week ends on Monday 739991.
constexpr int32_t kTuesday = 739985;
constexpr int32_t kNextMonday = 739991;

// A game in a directory of its own, on Tuesday 22 December 2026.
struct PlayerFileFixture : quorel::testing::DoorFixture {
  TempDir dir;
  Game game{door};
  PlayerFileFixture() {
    remoteAnsi();
    door.session.userName = "ADA LOVELACE";
    DAYNUMBER(game);
  }
};

PlayerRecord player(std::string name, double bankroll, std::string text,
                    std::string date = "12-21-2026", int16_t games = 1) {
  return {std::move(name), std::move(date), std::move(text), bankroll, games};
}

// A file of this week with its honours taken, as a node would have saved it.
ContestHeader weekHeader() {
  ContestHeader h;
  h.nextResetDay = kNextMonday;
  h.allTimeHigh = {"Bo Diddley", "11-02-2026", "2,000,000", 2000000};
  h.lastWeekWinner = {"Cy Young", "750,000"};
  h.lastJackpot = {"Bo Diddley", "11-02-2026", "1,200,000", "$$$", 14};
  return h;
}

const std::string kNewFile =
    " 739991 \r\n"
    "\"Nobody\",\"Never\",\"0\",0\r\n"
    "\"Nobody\",\"0\"\r\n"
    "\"Nobody\",\"Never\",\"0\",\"~J~^K^`R`\",10\r\n"
    " 0 \r\n";

TEST(NewPlayerFile, AMissingFileIsCreatedAsFiveLinesAndRead) {
  PlayerFileFixture f;
  LOADPLAYERS(f.game);
  EXPECT_EQ(TempDir::read("player.dat"), kNewFile);
  EXPECT_EQ(f.game.contest.nextResetDay, kNextMonday);
  EXPECT_EQ(f.game.contest.allTimeHigh.name, "Nobody");
  EXPECT_EQ(f.game.contest.lastJackpot.date, "Never");
  EXPECT_EQ(f.game.playerCount(), 0);
}

// A board's first visit: the week's look under the lock finds no
// player.dat in any letter case, and the new file is written where it
// looked, without looking again.
TEST(NewPlayerFile, AMissingFileListsTheFolderOnce) {
  PlayerFileFixture f;
  TempDir::write(kPlayerLockName, "");  // the lock file's own look is not player.dat's
  quorel::testing::FolderWatch watch(f.dir.path());
  WEEKCHECK(f.game);
  EXPECT_EQ(watch.listings(), 1);
  EXPECT_EQ(TempDir::read("player.dat"), kNewFile);
}

TEST(NewPlayerFile, LeavesAFileThatAnotherNodeHasJustWritten) {
  PlayerFileFixture f;
  TempDir::write("player.dat", "written by the other node");
  NEWPLAYERFILE(f.game);
  EXPECT_EQ(TempDir::read("player.dat"), "written by the other node");
}

TEST(PlayerFileText, AWrittenFileReadsBackToTheSameTable) {
  ContestHeader h = weekHeader();
  h.lastJackpot.symbolText = "~J~^K^R";
  const std::vector<PlayerRecord> players = {
      player("Smith, John", 1234.5, "1,234.5", "12-22-2026", 7),
      player("", 0, "0"),  // empty texts and a zero
      player("Rich", 1.5e17, "1.5E+17"),
      player("Tiny", 0.00001, "1E-05"),
      player("In Debt", -250, "-250"),
      // Past the largest double: a win on a hand-edited bankroll of 9E+999.
      player("Beyond", std::numeric_limits<double>::infinity(), "inf"),
  };
  const PlayerTable back = parsePlayerFile(formatPlayerFile(h, players));
  EXPECT_EQ(back.header, h);
  EXPECT_EQ(back.players, players);
}

TEST(PlayerFileText, FieldsAreQuotedOrBareAsTheirKindSays) {
  EXPECT_EQ(
      formatPlayerFile(weekHeader(), {player("Ada Lovelace", 1000, "1,000", "12-22-2026", 2)}),
      " 739991 \r\n"
      "\"Bo Diddley\",\"11-02-2026\",\"2,000,000\",2000000\r\n"
      "\"Cy Young\",\"750,000\"\r\n"
      "\"Bo Diddley\",\"11-02-2026\",\"1,200,000\",\"$$$\",14\r\n"
      " 1 \r\n"
      "\"Ada Lovelace\",\"12-22-2026\",\"1,000\",1000,2\r\n");
}

TEST(PlayerFileText, AFileWrittenByHandReads) {
  // LF line ends, blanks around bare fields and before quotes, bare texts,
  // a record broken over two lines, a double-precision exponent, text after
  // a closing quote, no line end at the very end.
  const std::string text =
      "   739991   \n"
      "  \"Bo Diddley\" , \"11-02-2026\",\"2,000,000\",  2000000  \n"
      "Cy Young,  750  \n"
      "\"Nobody\",\"Never\",\"0\",\"~J~^K^`R`\",10\n"
      " 3 \n"
      "\"Ada Lovelace\",\"12-22-2026\",\"1,000\",1000,2\n"
      "\"Bo Diddley\",\"12-21-2026\"\n"
      "\"5E+16\",5D+16,1\n"
      "\"Cy Young\"junk,12-20-2026,\"5\",5,3";
  const PlayerTable t = parsePlayerFile(text);
  EXPECT_EQ(t.header.nextResetDay, kNextMonday);
  EXPECT_EQ(t.header.allTimeHigh, (HighScore{"Bo Diddley", "11-02-2026", "2,000,000", 2000000}));
  EXPECT_EQ(t.header.lastWeekWinner, (WeekWinner{"Cy Young", "750"}));
  EXPECT_EQ(t.header.lastJackpot, JackpotRecord{});
  ASSERT_EQ(t.players.size(), 3u);
  EXPECT_EQ(t.players[0], player("Ada Lovelace", 1000, "1,000", "12-22-2026", 2));
  EXPECT_EQ(t.players[1], player("Bo Diddley", 5e16, "5E+16", "12-21-2026", 1));
  EXPECT_EQ(t.players[2], player("Cy Young", 5, "5", "12-20-2026", 3));
}

TEST(PlayerFileText, NumberFields) {
  struct Case {
    const char* field;
    std::optional<double> value;  // nothing: the field holds no number
  };
  const Case cases[] = {
      {"500000", 500000},
      {" 12.5 ", 12.5},
      {"-3", -3},
      {"+7", 7},
      {"\"250\"", 250},
      {"12.", 12},
      {".5", 0.5},
      {"1.5E+17", 1.5e17},
      {"2d3", 2000},
      {"-INF", -std::numeric_limits<double>::infinity()},
      {"9E+999", 1.7976931348623157e308},
      {"9E-999", 0},
      // Read as 12, 0 and 0 once, which let a damaged file pass as good.
      {"12abc", std::nullopt},
      {"x12", std::nullopt},
      {"", std::nullopt},
      {"\"1,000\"", std::nullopt},
      {"2E", std::nullopt},
      {"1E5x", std::nullopt},
      {".", std::nullopt},
      {"nan", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // The field stands where the all-time high's amount goes.
    const std::string text = std::string(" 1 \r\n\"a\",\"b\",\"c\",") + c.field +
                             "\r\n\"d\",\"e\"\r\n\"f\",\"g\",\"h\",\"i\",1\r\n 0 \r\n";
    try {
      const double amount = parsePlayerFile(text).header.allTimeHigh.amount;
      EXPECT_EQ(c.value, amount);
    } catch (const quorel::RunError& e) {
      EXPECT_EQ(c.value, std::nullopt) << e.what();
      EXPECT_EQ(e.number(), kNotANumber);
      EXPECT_EQ(e.detail().substr(0, 18), "player.dat line 2:");
    }
  }
}

// Twenty players of this week, as a node saved them: the file the damaged
// cases start from.
std::vector<PlayerRecord> twentyPlayers() {
  std::vector<PlayerRecord> week;
  for (int i = 0; i < 20; ++i) {
    const double bankroll = 900000 - 10000 * i;
    week.push_back(player("Player " + std::to_string(i + 1), bankroll,
                          COMMAS(plainDigits(bankroll)), "12-21-2026", 1));
  }
  return week;
}

// The file's lines, without their CR LF.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Damage that once read as a smaller or a reset week, so that the next save
// dropped players: line `line` (from 1) of a good file of twenty players
// becomes `text`.
struct Damage {
  const char* name;
  size_t line;
  const char* text;
  int16_t number;
  size_t reportedLine;
};
const Damage kDamages[] = {
    {"a count of -1", 5, " -1 ", kCountDisagrees, 5},
    {"a count of 5 with 20 records", 5, " 5 ", kCountDisagrees, 5},
    {"a count of 21 with 20 records", 5, " 21 ", quorel::kInputPastEnd, 5},
    {"a reset day that is no number", 1, " abc ", kNotANumber, 1},
    // Read as a name, the record runs on into the next line, where a bankroll
    // should be and a date stands.
    {"a record line that does not parse", 12, "this is no record", kNotANumber, 13},
    {"a record without its games", 12, R"("Player 7","12-21-2026","840,000",840000)", kNotANumber,
     13},
};

std::string damagedFile(const Damage& d) {
  std::vector<std::string> lines = linesOf(formatPlayerFile(weekHeader(), twentyPlayers()));
  lines.at(d.line - 1) = d.text;
  return joined(lines);
}

TEST(PlayerFileText, AFileThatIsNotWholeAndWellFormedDoesNotRead) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    try {
      const PlayerTable t = parsePlayerFile(damagedFile(d));
      ADD_FAILURE() << "read, with " << t.players.size() << " players";
    } catch (const quorel::RunError& e) {
      EXPECT_EQ(e.number(), d.number) << e.what();
      EXPECT_EQ(e.location(), kPlayerFileReadLocation);
      const std::string where = "player.dat line " + std::to_string(d.reportedLine) + ": ";
      EXPECT_EQ(e.detail().substr(0, where.size()), where) << e.detail();
    }
  }
}

TEST(PlayerFileText, EveryRecordPresentIsRead) {
  // Blank lines after the last record are no record.
  const std::string good = formatPlayerFile(weekHeader(), twentyPlayers());
  EXPECT_EQ(parsePlayerFile(good + "\r\n  \r\n").players, twentyPlayers());
}

TEST(PlayerFileText, AFileThatEndsEarlyIsInputPastEnd) {
  const std::string header =
      " 1 \r\n\"a\",\"b\",\"c\",0\r\n\"d\",\"e\"\r\n\"f\",\"g\",\"h\",\"i\",1\r\n";
  const char* const cases[] = {
      "",
      " 1 \r\n\"a\",\"b\"\r\n",
      // Two records announced, one there (and a blank last line).
      " 2 \r\n\"Ada\",\"12-22-2026\",\"1\",1,1\r\n   ",
      // A count far beyond the text must not be taken as a size.
      " 1E+15 \r\n\"Ada\",\"12-22-2026\",\"1\",1,1\r\n",
  };
  for (const char* rest : cases) {
    const std::string text = std::string(rest).empty() ? "" : header + rest;
    SCOPED_TRACE(text);
    try {
      parsePlayerFile(text);
      ADD_FAILURE() << "read without an error";
    } catch (const quorel::RunError& e) {
      EXPECT_EQ(e.number(), quorel::kInputPastEnd);
    }
  }
}

TEST(Titlecase, WorkedNames) {
  struct Case {
    const char* userName;
    const char* stored;
  };
  const Case cases[] = {
      {"JOHN SMITH", "John Smith"},
      {"MARY ANN VAN DYKE", "Mary ann van Dyke"},
      {"SYSOP", "Sysop"},
      {"JEAN-LUC PICARD", "Jean-luc Picard"},
      {"JOHN ", "John "},  // nothing after the last blank to raise
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TITLECASE(c.userName), c.stored) << c.userName;
}

TEST(NewPlayerName, NamesThatWouldBreakTheFileOrTheBulletinsAreMended) {
  struct Case {
    const char* userName;
    const char* stored;
  };
  const Case cases[] = {
      {"JO \"THE KID\" SMITH", "Jo 'the kid' Smith"},
      {"\"A\",\"B\",1", "'a','b',1"},
      {"EVIL\x1b[2J NAME", "Evil [2j Name"},
      {"TAB\tBELL\a", "Tab Bell"},
      {"  JOHN SMITH  ", "John Smith"},
      {"", "Unknown"},
      {" \x7f ", "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(newPlayerName(c.userName), c.stored) << c.userName;
}

TEST(Findplayer, ANewCallerGetsTheStartBankrollAndTheFirstGameOfTheWeek) {
  PlayerFileFixture f;
  f.door.session.userName = "JO \"THE KID\" SMITH";
  LOADPLAYERS(f.game);
  EXPECT_EQ(FINDPLAYER(f.game), Step::kStartVisit);
  ASSERT_EQ(f.game.playerCount(), 1);
  EXPECT_EQ(f.game.currentPlayer, 0);
  EXPECT_EQ(f.game.players[0], player("Jo 'the kid' Smith", 500000, "500,000", "12-22-2026", 1));
  EXPECT_EQ(f.game.liveBankrollText, "500000") << "the start-up text stays until the first spin";

  // The mended name is found again on the next day, not made a second time.
  SORTPLAYERS(f.game);
  SAVEPLAYERS(f.game);
  f.clock.set(makeLocalTime(2026, 12, 23, 9, 0, 0));
  Game nextDay{f.door};
  LOADPLAYERS(nextDay);
  EXPECT_EQ(FINDPLAYER(nextDay), Step::kStartVisit);
  EXPECT_EQ(nextDay.playerCount(), 1);
  EXPECT_EQ(nextDay.currentRecord().gamesThisWeek, 2);
}

TEST(Findplayer, AReturningCallerIsFoundWhateverTheLetterCase) {
  PlayerFileFixture f;
  f.game.players = {player("Bo Diddley", 90000, "90,000"),
                    player("ada lovelace", 1234.5, "1,234.5", "12-20-2026", 2)};
  EXPECT_EQ(FINDPLAYER(f.game), Step::kStartVisit);
  EXPECT_EQ(f.game.playerCount(), 2);
  EXPECT_EQ(f.game.currentPlayer, 1);
  EXPECT_EQ(f.game.players[1], player("ada lovelace", 1234.5, "1,234.5", "12-22-2026", 3))
      << "the stored name keeps its letters";
  EXPECT_EQ(f.game.liveBankroll, 1234.5);
  EXPECT_EQ(f.game.liveBankrollText, "1,234.5");
}

TEST(Sortplayers, HighestFirstEqualBankrollsKeepTheirOrderAndTheCallerKeepsTheRecord) {
  PlayerFileFixture f;
  f.game.players = {player("A", 10, "10"), player("B", 30, "30"), player("C", 10, "10"),
                    player("D", 30, "30"), player("E", 20, "20"), player("F", 10, "10")};
  f.game.currentPlayer = 2;  // C
  f.game.hasRecord = true;
  SORTPLAYERS(f.game);
  std::string order;
  for (const auto& p : f.game.players) order += p.name;
  EXPECT_EQ(order, "BDEACF");
  EXPECT_EQ(f.game.currentRecord().name, "C");
}

TEST(Sortplayers, TheAllTimeHighTakesOnlyStrictlyMoreDatedTheDayOfTheSort) {
  struct Case {
    const char* name;
    double leaderBankroll;
    bool taken;
  };
  const Case cases[] = {
      {"equal is not enough", 2000000, false},
      {"one dollar more", 2000001, true},
      {"less", 1999999, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerFileFixture f;
    f.clock.set(makeLocalTime(2026, 12, 24, 23, 59, 0));
    f.game.contest = weekHeader();
    f.game.players = {player("Low", 5, "5"), player("Top", c.leaderBankroll, "text", "12-20-2026")};
    SORTPLAYERS(f.game);
    const HighScore expected = c.taken ? HighScore{"Top", "12-24-2026", "text", c.leaderBankroll}
                                       : weekHeader().allTimeHigh;
    EXPECT_EQ(f.game.contest.allTimeHigh, expected);
  }
}

TEST(Saveplayers, ASaveAndALoadRoundTrip) {
  PlayerFileFixture f;
  LOADPLAYERS(f.game);
  f.game.contest = weekHeader();
  f.game.players = {player("Bo Diddley", 90000, "90,000"), player("Cy", 0.5, ".5")};
  SAVEPLAYERS(f.game);
  Game again{f.door};
  LOADPLAYERS(again);
  EXPECT_EQ(again.contest, f.game.contest);
  EXPECT_EQ(again.players, f.game.players);
}

// Another node's visit, saved while this one was playing.
void otherNodeSaves(quorel::testing::DoorFixture& fx, const char* userName, double bankroll) {
  Game other{fx.door};
  const std::string ownName = fx.door.session.userName;
  fx.door.session.userName = userName;
  LOADPLAYERS(other);
  FINDPLAYER(other);
  other.currentRecord().bankroll = bankroll;
  SORTPLAYERS(other);
  SAVEPLAYERS(other);
  fx.door.session.userName = ownName;
}

TEST(Saveplayers, AVisitSavedMeanwhileByAnotherNodeIsKept) {
  PlayerFileFixture f;
  TempDir::write("player.dat",
                 formatPlayerFile(weekHeader(), {player("Ada Lovelace", 1000, "1,000")}));
  LOADPLAYERS(f.game);
  FINDPLAYER(f.game);

  otherNodeSaves(f, "BO DIDDLEY", 3000000);  // beats the all-time high on the other node
  f.clock.advance(std::chrono::hours(1));

  f.game.currentRecord().bankroll = 50;
  f.game.currentRecord().bankrollText = "50";
  f.game.contest.lastJackpot = {"Ada Lovelace", "12-22-2026", "400,000", "777", 9};
  SORTPLAYERS(f.game);
  SAVEPLAYERS(f.game);

  const PlayerTable saved = parsePlayerFile(TempDir::read("player.dat"));
  ASSERT_EQ(saved.players.size(), 2u);
  EXPECT_EQ(saved.players[0].name, "Bo Diddley");
  EXPECT_EQ(saved.players[1], player("Ada Lovelace", 50, "50", "12-22-2026", 2))
      << "this visit's record replaces its old one";
  EXPECT_EQ(saved.header.allTimeHigh.amount, 3000000) << "the other node's record stands";
  EXPECT_EQ(saved.header.lastJackpot.amountText, "400,000") << "this visit's jackpot is kept";
  EXPECT_EQ(f.game.players, saved.players) << "the scoreboard after the save shows both";
  EXPECT_EQ(f.game.currentRecord().name, "Ada Lovelace");
}

TEST(Saveplayers, AVisitFromAWeekAnotherNodeHasClosedStaysOutOfTheNewWeek) {
  struct Case {
    const char* name;
    double bankroll;
    WeekWinner winner;
  };
  const Case cases[] = {
      {"ahead of the winner the reset found", 800000, {"Ada Lovelace", "800,000"}},
      {"behind it", 700000, {"Cy Young", "750,000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerFileFixture f;
    TempDir::write("player.dat",
                   formatPlayerFile(weekHeader(), {player("Cy Young", 750000, "750,000")}));
    LOADPLAYERS(f.game);
    FINDPLAYER(f.game);
    f.game.currentRecord().bankroll = c.bankroll;
    f.game.currentRecord().bankrollText = COMMAS(plainDigits(c.bankroll));
    f.game.contest.lastJackpot = {"Ada Lovelace", "12-22-2026", "400,000", "777", 9};

    // Monday: another node starts and closes the week.
    f.clock.set(makeLocalTime(2026, 12, 28, 0, 5, 0));
    Game monday{f.door};
    DAYNUMBER(monday);
    WEEKCHECK(monday);
    otherNodeSaves(f, "DEE NEWWEEK", 600000);

    SORTPLAYERS(f.game);
    SAVEPLAYERS(f.game);
    const PlayerTable saved = parsePlayerFile(TempDir::read("player.dat"));
    EXPECT_EQ(saved.header.nextResetDay, kNextMonday + 7);
    ASSERT_EQ(saved.players.size(), 1u);
    EXPECT_EQ(saved.players[0].name, "Dee Newweek");
    EXPECT_EQ(saved.header.lastWeekWinner, c.winner);
    EXPECT_EQ(saved.header.lastJackpot.amountText, "400,000");
    EXPECT_FALSE(f.game.hasRecord);
  }
}

TEST(Saveplayers, AFailedWriteLeavesTheOldFileUntouched) {
  PlayerFileFixture f;
  std::vector<PlayerRecord> week;
  for (int i = 0; i < 100; ++i)
    week.push_back(player("Player " + std::to_string(i), 1000 - i, "x"));
  const std::string old = formatPlayerFile(weekHeader(), week);
  TempDir::write("player.dat", old);

  // A child whose files may not grow past the old file's size: the new one,
  // a record longer, fills the disk halfway.  The signal is ignored so that
  // the write fails with an error instead.
  EXPECT_EQ(testing::errorNumberWhenFilesStopAt(old.size(),
                                                [&f] {
                                                  LOADPLAYERS(f.game);
                                                  FINDPLAYER(f.game);
                                                  SAVEPLAYERS(f.game);
                                                }),
            quorel::kDiskFull);
  EXPECT_EQ(TempDir::read("player.dat"), old);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path()))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"player.dat", "player.lck"}))
      << "no temporary file left behind";
}

// The start of a visit on a damaged file: the weekly check and the load,
// on the closing Monday, when a file read as an empty or a smaller week
// would be reset or saved smaller.
TEST(DamagedPlayerFile, StopsTheGameAtTheStartWithTheFileAsItWasAndACopy) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    PlayerFileFixture f;
    f.clock.set(makeLocalTime(2026, 12, 28, 9, 0, 0));
    DAYNUMBER(f.game);
    TempDir::write("player.bad", "an older damaged file");
    const std::string damaged = damagedFile(d);
    TempDir::write("player.dat", damaged);
    try {
      WEEKCHECK(f.game);
      LOADPLAYERS(f.game);
      ADD_FAILURE() << "the game started, with " << f.game.playerCount() << " players";
    } catch (const quorel::RunError& e) {
      EXPECT_EQ(e.number(), d.number);
    }
    EXPECT_EQ(TempDir::read("player.dat"), damaged) << "byte for byte";
    EXPECT_EQ(TempDir::read("player.bad"), damaged) << "the copy, over the older one";
    EXPECT_FALSE(std::filesystem::exists("player.lastweek")) << "no reset";
    EXPECT_NE(f.link.sent().find(kClosedForRepairs), std::string::npos) << f.link.sent();
  }
}

// Something under the name that is no file: nothing is created over it, and
// there is no text to copy.
TEST(DamagedPlayerFile, WhatIsNoFileStopsTheGameAndStays) {
  struct Case {
    const char* name;
    void (*make)();
    std::filesystem::file_type type;
  };
  const Case cases[] = {
      {"a link to nothing", [] { std::filesystem::create_symlink("gone.dat", "player.dat"); },
       std::filesystem::file_type::symlink},
      {"a directory", [] { std::filesystem::create_directory("player.dat"); },
       std::filesystem::file_type::directory},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("player.dat", 0644), 0); },
       std::filesystem::file_type::fifo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerFileFixture f;
    c.make();
    try {
      LOADPLAYERS(f.game, WEEKCHECK(f.game));
      ADD_FAILURE() << "the game started";
    } catch (const quorel::RunError& e) {
      EXPECT_EQ(e.number(), quorel::kPathFileAccessError) << e.what();
    }
    EXPECT_EQ(std::filesystem::symlink_status("player.dat").type(), c.type);
    EXPECT_FALSE(std::filesystem::exists("gone.dat")) << "nothing written through the link";
    EXPECT_FALSE(std::filesystem::exists("player.bad"));
    EXPECT_NE(f.link.sent().find(kClosedForRepairs), std::string::npos);
  }
}

// A file that another node or the sysop damaged while this visit played.
TEST(DamagedPlayerFile, TheSaveDoesNotWriteOverIt) {
  struct Case {
    const char* name;
    void (*damage)();
    int16_t number;
  };
  const Case cases[] = {
      {"a count of -1", [] { TempDir::write("player.dat", damagedFile(kDamages[0])); },
       kCountDisagrees},
      // Taken once for a missing file and replaced by the visit's table.
      {"a FIFO in its place",
       [] {
         std::filesystem::remove("player.dat");
         ASSERT_EQ(::mkfifo("player.dat", 0644), 0);
       },
       quorel::kPathFileAccessError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerFileFixture f;
    TempDir::write("player.dat", formatPlayerFile(weekHeader(), twentyPlayers()));
    LOADPLAYERS(f.game);
    FINDPLAYER(f.game);
    c.damage();
    const auto before = std::filesystem::status("player.dat").type();
    const std::string bytes =
        before == std::filesystem::file_type::regular ? TempDir::read("player.dat") : std::string();
    try {
      SORTPLAYERS(f.game);
      SAVEPLAYERS(f.game);
      ADD_FAILURE() << "saved";
    } catch (const quorel::RunError& e) {
      EXPECT_EQ(e.number(), c.number) << e.what();
    }
    EXPECT_EQ(std::filesystem::status("player.dat").type(), before);
    if (!bytes.empty()) {
      EXPECT_EQ(TempDir::read("player.dat"), bytes);
    }
    EXPECT_NE(f.link.sent().find(kClosedForRepairs), std::string::npos);
  }
}

// A door killed between writing its temporary file and renaming it leaves
// the temporary behind; the next write under the lock clears it, and only it.
TEST(Saveplayers, EveryWriteOfTheFileRemovesLeftoverTemporaries) {
  struct Case {
    const char* name;
    void (*write)(Game&);
  };
  const Case cases[] = {
      {"a save",
       [](Game& g) {
         LOADPLAYERS(g);
         FINDPLAYER(g);
         SORTPLAYERS(g);
         SAVEPLAYERS(g);
       }},
      {"the weekly reset",
       [](Game& g) {
         g.today = kNextMonday;
         WEEKCHECK(g);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerFileFixture f;
    TempDir::write("player.dat", formatPlayerFile(weekHeader(), twentyPlayers()));
    TempDir::write(".player.dat.Xq3Z9a", "half a file");
    TempDir::write(".player.dat.mine", "a sysop's own file");
    c.write(f.game);
    EXPECT_FALSE(std::filesystem::exists(".player.dat.Xq3Z9a"));
    EXPECT_TRUE(std::filesystem::exists(".player.dat.mine"));
  }
  // A door killed while it made the first file leaves no player.dat.
  for (const bool lockHeld : {false, true}) {
    SCOPED_TRACE(lockHeld ? "a new file, the lock held" : "a new file");
    PlayerFileFixture f;
    TempDir::write(".player.dat.Xq3Z9a", "half a file");
    TempDir::write(".player.dat.mine", "a sysop's own file");
    if (lockHeld) {
      WEEKCHECK(f.game);
    } else {
      LOADPLAYERS(f.game);
    }
    EXPECT_FALSE(std::filesystem::exists(".player.dat.Xq3Z9a"));
    EXPECT_TRUE(std::filesystem::exists(".player.dat.mine"));
    EXPECT_EQ(TempDir::read("player.dat"), kNewFile);
  }
}

}  // namespace
}  // namespace vexlot
