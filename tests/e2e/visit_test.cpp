// Whole visits, from the board's DOOR.SYS to the program's exit, on the
// virtual clock: what the caller sees on the way, and the files the visit
// leaves behind for the next caller and for the board.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "game/contest/bulletins.h"
#include "game/contest/player_file.h"
#include "support/visit_fixture.h"

namespace vexlot {
namespace {

using testing::VisitFixture;

struct Visit : VisitFixture {
  explicit Visit(quorel::LocalTime start = quorel::makeLocalTime(2026, 12, 22, 14, 30, 0))
      : VisitFixture(VEXLOT_SOURCE_DIR "/assets", start),
        startMinute(quorel::secondOfDay(start) / 60) {}

  const int startMinute;
  // Whole minutes on the clock since the door started.
  int minutesInDoor() { return quorel::secondOfDay(clock.now()) / 60 - startMinute; }
  // DOOR.SYS as the board gets it back: as it wrote it (the last call's
  // date 12/21/26 too), but for the minutes left now.
  std::vector<std::string> doorSysHandedBack(int minutesLeft) const {
    std::vector<std::string> lines = doorSys;
    lines[18] = std::to_string(minutesLeft);
    return lines;
  }
};

// A case of a table is named by its `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& c) {
  return c.param.name;
}

std::string blanks(size_t n) {
  return std::string(n, ' ');
}

// How many times the machine's screen went out to the caller.
int machineScreensShown(const VisitFixture& v) {
  int count = 0;
  for (size_t at = v.shownText().find("V E X L O T"); at != std::string::npos;
       at = v.shownText().find("V E X L O T", at + 1))
    ++count;
  return count;
}

// Bulletins from an earlier visit, which every way out of a visit writes over.
void writeOldBulletins(const VisitFixture& v) {
  VisitFixture::write(v.ansiBulletinPath, "yesterday's ANSI bulletin\r\n");
  VisitFixture::write(v.plainBulletinPath, "yesterday's plain bulletin\r\n");
}

// The week so far, before Tuesday's caller: two players on Monday, last
// week's winner, an all-time high from an earlier week, no jackpot yet.
const std::vector<std::string> kWeekSoFar = {
    " 739991 ",
    R"("Grace Hopper","12-14-2026","1,000,000",1000000)",
    R"("Alan Turing","812,500")",
    R"("Nobody","Never","0","~J~^K^`R`",10)",
    " 2 ",
    R"("Maximilian Sterling","12-21-2026","640,000",640000,1)",
    R"("Grace Hopper","12-21-2026","380,250",380250,1)",
};

// The visit the game is built for: the caller comes in from the board,
// plays the day's 25 spins, declines the make-up game and goes back.
TEST(Visit, OneWholeVisitFromDoorSysToTheBoard) {
  Visit v;
  VisitFixture::write("player.dat", VisitFixture::crlfLines(kWeekSoFar));
  v.config[7] = "2";  // make-up games a day
  // The first spin fills the machine with BAR; every other one loses.
  v.windows = {"BBB BBB BBB"};
  v.answer("<Any Key>", " ")         // 0: the intro
      .answer("<Any Key>", " ")      // 1: the jackpot screen
      .answer("Play or Quit", "P")   // 2: the standings
      .answerEach(25, "10000\r", 5)  // 3 .. 27: the day's spins
      .answer("<Any Key>", " ")      // 28: out of turns
      .answer("Play (Y/N)", "n")     // 29: the make-up offer
      .answer("<More>", " ");        // 30: the final scoreboard

  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 31u) << v.finalView().dump();
  EXPECT_EQ(v.lineMode, quorel::LineMode::kFossil);
  EXPECT_EQ(v.spins(), 25);

  const auto& seen = v.views();
  // The intro, with the key prompt where the game puts it.
  EXPECT_TRUE(seen[0].shows("the nine-cell slot machine")) << seen[0].dump();
  EXPECT_EQ(seen[0].text(22, 35, 9), "<Any Key>");
  // The jackpot screen of a week without a jackpot.
  EXPECT_EQ(seen[1].row(6), "Nobody on Never") << seen[1].dump();
  for (const int row : {9, 13, 17})
    for (const int col : {29, 38, 47}) EXPECT_EQ(seen[1].text(row, col, 3), "JKR");
  EXPECT_EQ(seen[1].text(20, 31, 17), "Jackpot Paid - $0");  // centred
  EXPECT_EQ(seen[1].text(23, 35, 9), "<Any Key>");
  // The standings as the file held them.
  EXPECT_EQ(seen[2].row(4), "All Time High Score") << seen[2].dump();
  EXPECT_EQ(seen[2].row(6), "Grace Hopper on 12-14-2026 with $1,000,000");
  EXPECT_EQ(seen[2].row(11), "Alan Turing with $812,500");
  EXPECT_EQ(seen[2].row(16), "Maximilian Sterling with $640,000");
  EXPECT_EQ(seen[2].row(20), "Play or Quit");
  // The machine: a new player's bankroll in plain digits at first ...
  EXPECT_TRUE(seen[3].shows("V E X L O T")) << seen[3].dump();
  EXPECT_EQ(seen[3].text(15, 42, 3), "25 ");
  EXPECT_EQ(seen[3].text(20, 25, 7), "500000 ");
  // ... nine BAR pay 120 times the bet ...
  for (const int row : {4, 8, 12})
    for (const int col : {29, 38, 47})
      EXPECT_EQ(seen[4].text(row, col, 3), "BAR") << seen[4].dump();
  EXPECT_EQ(seen[4].text(18, 33, 14), "Win $1,200,000");
  EXPECT_EQ(seen[4].text(15, 42, 3), "24 ");
  EXPECT_EQ(seen[4].text(20, 25, 9), "1,700,000");
  // ... and the last spin of the day loses.
  EXPECT_EQ(seen[28].text(18, 34, 12), "Lose $10,000") << seen[28].dump();
  EXPECT_EQ(seen[28].text(20, 25, 9), "1,460,000");
  EXPECT_EQ(seen[28].text(15, 35, 9), "<Any Key>");
  // Tuesday, and Monday missed: one make-up game, though two are allowed.
  EXPECT_EQ(seen[29].row(8), "You Have 1 Make-Up Game(s) Available!") << seen[29].dump();
  EXPECT_EQ(seen[29].text(10, 34, 10), "Play (Y/N)");
  // The final scoreboard: the new all-time high and the week in order.
  EXPECT_EQ(seen[30].row(1), "▓▒░  -=-= SCOREBOARD =-=-  ░▒▓") << seen[30].dump();
  EXPECT_EQ(seen[30].row(4), "Jane q Caller on 12-22-2026 with $1,460,000");
  EXPECT_EQ(seen[30].row(7), "Alan Turing with $812,500");
  EXPECT_EQ(seen[30].row(9), "- Current Scores -");
  EXPECT_EQ(seen[30].row(11), "1 -  12-22  Jane q Caller" + blanks(19) + "$1,460,000");
  EXPECT_EQ(seen[30].row(12), "2 -  12-21  Maximilian Sterling" + blanks(15) + "$640,000");
  EXPECT_EQ(seen[30].row(13), "3 -  12-21  Grace Hopper" + blanks(22) + "$380,250");
  EXPECT_EQ(seen[30].text(23, 37, 6), "<More>");
  EXPECT_EQ(v.finalView().row(7), "Returning To Tin Can BBS") << v.finalView().dump();
  EXPECT_EQ(v.shownText().find("Thank you for using"), std::string::npos) << "a quiet exit";

  // The player file, sorted, with the caller's record and the new high.
  EXPECT_EQ(VisitFixture::linesOf("player.dat"),
            (std::vector<std::string>{
                " 739991 ",
                R"("Jane q Caller","12-22-2026","1,460,000",1460000)",
                R"("Alan Turing","812,500")",
                R"("Nobody","Never","0","~J~^K^`R`",10)",
                " 3 ",
                R"("Jane q Caller","12-22-2026","1,460,000",1460000,1)",
                R"("Maximilian Sterling","12-21-2026","640,000",640000,1)",
                R"("Grace Hopper","12-21-2026","380,250",380250,1)",
            }));

  // The bulletins: the ANSI one always 24 lines, the plain one with long
  // names cut to 13 characters.
  const std::string place = "\x1b[1;31;40m";
  const std::string name = "\x1b[1;36;40m";
  const std::string amount = "\x1b[1;33m$";
  std::vector<std::string> ansi = {
      "",
      "",
      blanks(9) + "\x1b[1;35m" + blanks(27) + "TOP TEN",
      "",
      blanks(9) + "\x1b[1;31;40m" + blanks(20) + "-=-=  SCOREBOARD =-=-",
      "",
      blanks(9) + "\x1b[1;34m" + blanks(25) + "VEXLOT SLOTS",
      "\x1b[1;37;40m",
      "",
      blanks(15) + place + " 1 - " + name + "Jane q Caller" + blanks(23) + amount + "1,460,000",
      blanks(15) + place + " 2 - " + name + "Maximilian Sterling" + blanks(19) + amount + "640,000",
      blanks(15) + place + " 3 - " + name + "Grace Hopper" + blanks(26) + amount + "380,250",
  };
  ansi.resize(23);
  ansi.push_back("\x1b[0m");
  EXPECT_EQ(VisitFixture::linesOf(v.ansiBulletinPath), ansi);
  EXPECT_EQ(VisitFixture::linesOf(v.plainBulletinPath),
            (std::vector<std::string>{
                "",
                "",
                blanks(33) + "TOP TEN",
                "",
                blanks(26) + "-=-=  SCOREBOARD =-=-",
                "",
                blanks(31) + "VEXLOT SLOTS",
                "",
                "",
                blanks(14) + "Jane q Caller " + blanks(14) + "$1,460,000",
                blanks(14) + "Maximilian St " + blanks(14) + "$640,000",
                blanks(14) + "Grace Hopper  " + blanks(14) + "$380,250",
                "",
            }));

  // DOOR.SYS back to the board with the minutes the caller has left.
  EXPECT_GE(v.minutesInDoor(), 2) << "a visit this long must cost the caller minutes";
  EXPECT_EQ(VisitFixture::linesOf(v.doorSysPath), v.doorSysHandedBack(60 - v.minutesInDoor()));
}

// Players as a hand edit of the file may leave them: not in order.
const std::vector<std::string> kUnsortedWeek = {
    " 739991 ",
    R"("Grace Hopper","12-14-2026","1,000,000",1000000)",
    R"("Alan Turing","812,500")",
    R"("Nobody","Never","0","~J~^K^`R`",10)",
    " 2 ",
    R"("Grace Hopper","12-21-2026","380,250",380250,1)",
    R"("Maximilian Sterling","12-21-2026","640,000",640000,1)",
};

// Quitting before play still runs the whole exit: the file sorted and saved
// without a record for the caller, the scoreboard, the bulletins, the board.
TEST(Visit, QuitAtTheStandingsSortsAndSavesTheFileAndShowsTheScoreboard) {
  Visit v;
  VisitFixture::write("player.dat", VisitFixture::crlfLines(kUnsortedWeek));
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "q")
      .answer("<More>", " ");

  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 4u) << v.finalView().dump();
  EXPECT_EQ(machineScreensShown(v), 0);
  EXPECT_EQ(v.spins(), 0);

  const testing::CallerView& scoreboard = v.views()[3];
  EXPECT_EQ(scoreboard.row(1), "▓▒░  -=-= SCOREBOARD =-=-  ░▒▓") << scoreboard.dump();
  EXPECT_EQ(scoreboard.row(11), "1 -  12-21  Maximilian Sterling" + blanks(15) + "$640,000");
  EXPECT_EQ(scoreboard.row(12), "2 -  12-21  Grace Hopper" + blanks(22) + "$380,250");
  EXPECT_EQ(scoreboard.row(13), "");
  EXPECT_EQ(v.finalView().row(7), "Returning To Tin Can BBS");

  EXPECT_EQ(VisitFixture::linesOf("player.dat"),
            (std::vector<std::string>{
                " 739991 ",
                R"("Grace Hopper","12-14-2026","1,000,000",1000000)",
                R"("Alan Turing","812,500")",
                R"("Nobody","Never","0","~J~^K^`R`",10)",
                " 2 ",
                R"("Maximilian Sterling","12-21-2026","640,000",640000,1)",
                R"("Grace Hopper","12-21-2026","380,250",380250,1)",
            }));
  const std::vector<std::string> plain = VisitFixture::linesOf(v.plainBulletinPath);
  ASSERT_EQ(plain.size(), 12u);
  EXPECT_EQ(plain[9], blanks(14) + "Maximilian St " + blanks(14) + "$640,000");
  EXPECT_EQ(plain[10], blanks(14) + "Grace Hopper  " + blanks(14) + "$380,250");
  EXPECT_EQ(VisitFixture::linesOf(v.ansiBulletinPath).size(), 24u);
  EXPECT_EQ(VisitFixture::linesOf(v.doorSysPath), v.doorSysHandedBack(60 - v.minutesInDoor()));
}

// A returning caller the login checks turn away goes through the whole exit
// sequence; only the broke and the week's seventh game get a message.
struct Refusal {
  const char* name;
  std::string record;   // the caller's record, stored in title case
  std::string message;  // empty: none
  friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

class RefusedCaller : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedCaller, GoesThroughTheWholeExitWithoutPlaying) {
  const Refusal& refusal = GetParam();
  // Sunday, the last day of the week.
  Visit v(quorel::makeLocalTime(2026, 12, 27, 20, 0, 0));
  const std::vector<std::string> before = {
      " 739991 ",
      R"("Grace Hopper","12-14-2026","1,000,000",1000000)",
      R"("Alan Turing","812,500")",
      R"("Nobody","Never","0","~J~^K^`R`",10)",
      " 2 ",
      refusal.record,
      R"("Maximilian Sterling","12-26-2026","640,000",640000,6)",
  };
  VisitFixture::write("player.dat", VisitFixture::crlfLines(before));
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "P")
      .answer("<More>", " ");

  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 4u) << v.finalView().dump();
  EXPECT_EQ(machineScreensShown(v), 0);
  EXPECT_EQ(v.spins(), 0);

  // From the key at the standings to the scoreboard: the message, or no
  // words at all.
  const std::string afterKey = v.shownAfter(2);
  const size_t scoreboard = afterKey.find("-=-= SCOREBOARD =-=-");
  ASSERT_NE(scoreboard, std::string::npos);
  const std::string between = afterKey.substr(0, scoreboard);
  if (refusal.message.empty()) {
    EXPECT_TRUE(std::none_of(between.begin(), between.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c));
    })) << between;
  } else {
    EXPECT_NE(between.find(refusal.message), std::string::npos) << between;
  }
  EXPECT_EQ(v.finalView().row(7), "Returning To Tin Can BBS");

  // The record as it was, the file sorted.
  EXPECT_EQ(VisitFixture::linesOf("player.dat"),
            (std::vector<std::string>{before[0], before[1], before[2], before[3], before[4],
                                      before[6], before[5]}));
  EXPECT_EQ(VisitFixture::linesOf(v.plainBulletinPath).size(), 12u);
  EXPECT_EQ(VisitFixture::linesOf(v.doorSysPath), v.doorSysHandedBack(60 - v.minutesInDoor()));
}

INSTANTIATE_TEST_SUITE_P(
    Visit, RefusedCaller,
    ::testing::Values(
        Refusal{"PlayedToday", R"("Jane q Caller","12-27-2026","512,000",512000,2)", ""},
        Refusal{"Broke", R"("Jane q Caller","12-26-2026","0",0,2)", "Your Busted Till Monday!"},
        Refusal{"SevenGamesThisWeek", R"("Jane q Caller","12-26-2026","512,000",512000,7)",
                "All Out of Games For The Week!"}),
    caseName<Refusal>);

// A caller who hangs up has the visit saved, and the exit shows nothing more
// but still rewrites the bulletins for the board's next callers.
struct HangUp {
  const char* name;
  std::string turnsPerDay;
  std::string makeUpGames;
  void (*script)(VisitFixture&);
  std::vector<std::string> records;  // player.dat's after its header
  friend void PrintTo(const HangUp& h, std::ostream* os) { *os << h.name; }
};

class LostCarrier : public ::testing::TestWithParam<HangUp> {};

TEST_P(LostCarrier, SavesTheVisitAndRewritesTheBulletins) {
  const HangUp& hangUp = GetParam();
  Visit v;
  VisitFixture::write("player.dat", VisitFixture::crlfLines(kWeekSoFar));
  writeOldBulletins(v);
  v.config[4] = hangUp.turnsPerDay;
  v.config[7] = hangUp.makeUpGames;
  v.answer("<Any Key>", " ").answer("<Any Key>", " ");
  hangUp.script(v);

  ASSERT_EQ(v.run(), 0);
  EXPECT_EQ(v.sentAfterHangUp(), "") << "sent to a caller who has gone";
  EXPECT_EQ(v.screen.rowText(7).substr(1, 24), "Returning To Tin Can BBS");

  std::vector<std::string> saved = {kWeekSoFar[0], kWeekSoFar[1], kWeekSoFar[2], kWeekSoFar[3],
                                    " " + std::to_string(hangUp.records.size()) + " "};
  saved.insert(saved.end(), hangUp.records.begin(), hangUp.records.end());
  EXPECT_EQ(VisitFixture::linesOf("player.dat"), saved);
  const std::vector<PlayerRecord> week = parsePlayerFile(VisitFixture::read("player.dat")).players;
  EXPECT_EQ(VisitFixture::read(v.ansiBulletinPath), ansiBulletin(week));
  EXPECT_EQ(VisitFixture::read(v.plainBulletinPath), plainBulletin(week));
  EXPECT_EQ(VisitFixture::linesOf(v.doorSysPath), v.doorSysHandedBack(60 - v.minutesInDoor()));
}

INSTANTIATE_TEST_SUITE_P(
    Visit, LostCarrier,
    ::testing::Values(HangUp{"AtTheStandings",
                             "25",
                             "0",
                             [](VisitFixture& v) { v.hangUp("Play or Quit"); },
                             {kWeekSoFar[5], kWeekSoFar[6]}},
                      HangUp{"AtTheMachinePrompt",
                             "25",
                             "0",
                             [](VisitFixture& v) {
                               v.answer("Play or Quit", "P").answerEach(3, "100\r").hangUp("");
                             },
                             {kWeekSoFar[5], R"("Jane q Caller","12-22-2026","499,700",499700,1)",
                              kWeekSoFar[6]}},
                      HangUp{"AtTheMakeUpOffer",
                             "3",
                             "1",
                             [](VisitFixture& v) {
                               v.answer("Play or Quit", "P")
                                   .answerEach(3, "100\r")
                                   .answer("<Any Key>", " ")
                                   .hangUp("Play (Y/N)");
                             },
                             {kWeekSoFar[5], R"("Jane q Caller","12-22-2026","499,700",499700,1)",
                              kWeekSoFar[6]}},
                      // The exit had saved and was showing the final scoreboard.
                      HangUp{"AtTheFinalScoreboard",
                             "25",
                             "0",
                             [](VisitFixture& v) {
                               v.answer("Play or Quit", "P").answer("", "Q\r").hangUp("<More>");
                             },
                             {kWeekSoFar[5], R"("Jane q Caller","12-22-2026","500,000",500000,1)",
                              kWeekSoFar[6]}}),
    caseName<HangUp>);

ino_t inodeOf(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 ? st.st_ino : 0;
}

// A carrier lost at the final scoreboard leaves the save the exit had made
// before it: the file is not replaced a second time.
TEST(Visit, AHangUpAtTheFinalScoreboardSavesOnce) {
  Visit v;
  VisitFixture::write("player.dat", VisitFixture::crlfLines(kWeekSoFar));
  ino_t savedBefore = 0;
  v.atHangUp = [&] { savedBefore = inodeOf("player.dat"); };
  v.answer("<Any Key>", " ").answer("<Any Key>", " ");
  v.answer("Play or Quit", "P").answer("", "Q\r").hangUp("<More>");
  ASSERT_EQ(v.run(), 0);
  ASSERT_NE(savedBefore, 0u) << "the exit saved before its scoreboard";
  EXPECT_EQ(inodeOf("player.dat"), savedBefore) << "saved again";
}

// The door's own stops keep the visit as a lost carrier does (saved with
// the bankroll last shown, the bulletins rewritten), then end it through the
// door's exit: its message, the goodbye and DOOR.SYS.
struct DoorStop {
  const char* name;
  std::string minutesLeft;  // DOOR.SYS line 19
  void (*script)(VisitFixture&);
  std::string message;
  bool played;  // the caller reached the machine
  friend void PrintTo(const DoorStop& d, std::ostream* os) { *os << d.name; }
};

class DoorsOwnStop : public ::testing::TestWithParam<DoorStop> {};

TEST_P(DoorsOwnStop, SavesTheVisitAndRewritesTheBulletins) {
  const DoorStop& stop = GetParam();
  Visit v;
  VisitFixture::write("player.dat", VisitFixture::crlfLines(kWeekSoFar));
  writeOldBulletins(v);
  v.doorSys[18] = stop.minutesLeft;
  v.answer("<Any Key>", " ").answer("<Any Key>", " ");
  stop.script(v);

  ASSERT_EQ(v.run(), 0);
  const std::string& shown = v.shownText();
  const size_t message = shown.find(stop.message);
  ASSERT_NE(message, std::string::npos) << v.finalView().dump();
  const size_t thanks = shown.find("Thank you for using Vexlot", message);
  EXPECT_NE(thanks, std::string::npos);
  EXPECT_NE(shown.find("Please wait while Tin Can BBS reloads.", thanks), std::string::npos);
  EXPECT_EQ(shown.find("Returning To"), std::string::npos);

  const std::vector<PlayerRecord> week = parsePlayerFile(VisitFixture::read("player.dat")).players;
  const auto visit = std::find_if(week.begin(), week.end(),
                                  [](const PlayerRecord& r) { return r.name == "Jane q Caller"; });
  if (!stop.played) {
    EXPECT_EQ(visit, week.end()) << "no game was started";
  } else {
    // Every spin lost its bet of 100 (the machine's draws are a losing window).
    ASSERT_GT(v.spins(), 0);
    ASSERT_NE(visit, week.end()) << VisitFixture::read("player.dat");
    EXPECT_EQ(visit->bankroll, 500000 - 100.0 * v.spins()) << "the bankroll last shown";
    EXPECT_EQ(visit->bankroll, v.game.liveBankroll);
  }
  EXPECT_TRUE(std::is_sorted(week.begin(), week.end(), [](const auto& a, const auto& b) {
    return a.bankroll > b.bankroll;
  })) << VisitFixture::read("player.dat");
  EXPECT_EQ(VisitFixture::read(v.ansiBulletinPath), ansiBulletin(week));
  EXPECT_EQ(VisitFixture::read(v.plainBulletinPath), plainBulletin(week));
  EXPECT_EQ(VisitFixture::linesOf(v.doorSysPath),
            v.doorSysHandedBack(std::stoi(stop.minutesLeft) - v.minutesInDoor()));
}

INSTANTIATE_TEST_SUITE_P(
    Visit, DoorsOwnStop,
    ::testing::Values(
        // Four minutes: the door lets the caller go once fewer than two are left.
        DoorStop{"TimeUsedUp", "4",
                 [](VisitFixture& v) { v.answer("Play or Quit", "P").answerEach(25, "100\r", 10); },
                 "Sorry, but your time has expired!", true},
        DoorStop{"IdleAtTheMachinePrompt", "60",
                 [](VisitFixture& v) { v.answer("Play or Quit", "P").answerEach(2, "100\r"); },
                 "Keyboard timeout after 4.50 minutes . . .", true},
        // The standings give up after as long as the door does, and the
        // door's check comes first: an idle caller is logged off, not played.
        DoorStop{"SysopsF8AtTheMachinePrompt", "60",
                 [](VisitFixture& v) {
                   v.answer("Play or Quit", "P")
                       .answerEach(3, "100\r")
                       .sysopPresses("", std::string(1, '\0') + 'B');
                 },
                 "Thank you for using Vexlot", true},
        DoorStop{"IdleAtTheStandings", "60", [](VisitFixture&) {},
                 "Keyboard timeout after 4.50 minutes . . .", false}),
    caseName<DoorStop>);

// No turns a day: the machine is shown, and the day is over before a spin.
TEST(Visit, NoTurnsADayGoesStraightToTheOutOfTurnsPrompt) {
  Visit v;
  VisitFixture::write("player.dat", VisitFixture::crlfLines(kWeekSoFar));
  v.config[4] = "0";
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "P")
      .answer("<Any Key>", " ")
      .answer("<More>", " ");

  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 5u) << v.finalView().dump();
  EXPECT_EQ(v.spins(), 0);
  const testing::CallerView& outOfTurns = v.views()[3];
  EXPECT_TRUE(outOfTurns.shows("V E X L O T")) << outOfTurns.dump();
  EXPECT_EQ(outOfTurns.text(15, 35, 9), "<Any Key>");
  EXPECT_EQ(outOfTurns.text(20, 25, 7), "500000 ");
  EXPECT_EQ(v.shownText().find("Play (Y/N)"), std::string::npos);

  EXPECT_EQ(VisitFixture::linesOf("player.dat"),
            (std::vector<std::string>{
                kWeekSoFar[0], kWeekSoFar[1], kWeekSoFar[2], kWeekSoFar[3], " 3 ", kWeekSoFar[5],
                R"("Jane q Caller","12-22-2026","500,000",500000,1)", kWeekSoFar[6]}));
}

// A make-up game taken with "y": the machine again with the day's turns, the
// same bankroll and bet, one more game in the week, and no second offer
// once the allowance is spent.
TEST(Visit, AMakeUpGameAcceptedPlaysAnotherGameWithTheSameBet) {
  Visit v;
  VisitFixture::write("player.dat", VisitFixture::crlfLines(kWeekSoFar));
  v.config[4] = "3";
  v.config[7] = "2";
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "P")
      .answerEach(3, "100\r")     // 3 .. 5
      .answer("<Any Key>", " ")   // 6
      .answer("Play (Y/N)", "y")  // 7
      .answerEach(3, "\r")        // 8 .. 10: Enter alone bets the same again
      .answer("<Any Key>", " ")   // 11
      .answer("<More>", " ");     // 12

  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 13u) << v.finalView().dump();
  EXPECT_EQ(v.spins(), 6);
  EXPECT_EQ(machineScreensShown(v), 2);

  EXPECT_EQ(v.views()[7].row(8), "You Have 1 Make-Up Game(s) Available!");
  const testing::CallerView& makeUpGame = v.views()[8];
  EXPECT_EQ(makeUpGame.text(15, 42, 3), "3  ") << makeUpGame.dump();
  EXPECT_EQ(makeUpGame.text(20, 25, 7), "499,700");
  EXPECT_EQ(v.views()[11].text(20, 25, 7), "499,400") << v.views()[11].dump();
  EXPECT_EQ(v.shownAfter(11).find("Play (Y/N)"), std::string::npos);

  EXPECT_EQ(VisitFixture::linesOf("player.dat"),
            (std::vector<std::string>{
                kWeekSoFar[0], kWeekSoFar[1], kWeekSoFar[2], kWeekSoFar[3], " 3 ", kWeekSoFar[5],
                R"("Jane q Caller","12-22-2026","499,400",499400,2)", kWeekSoFar[6]}));
}

}  // namespace
}  // namespace vexlot
