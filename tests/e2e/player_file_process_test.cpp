// player.dat as the real program meets it on a board, under /FD on a
// pseudo-terminal: a damaged file, a FIFO in its place, and a temporary file
// left by a door killed in the middle of a save.  A damaged file must come
// through a visit byte for byte, with a copy beside it, one line for the
// caller and the error where the sysop looks (QUOREL.ERR, standard error,
// exit code 1); the FIFO must not hold the door.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "door/os/clock.h"
#include "game/amounts.h"
#include "game/contest/player_file.h"
#include "game/contest/week.h"
#include "support/door_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorel::testing::PseudoTerminal;
using quorel::testing::VtermScreen;
using namespace vexlot::testing;

// A board's node and game folders, with the caller's DOOR.SYS.
struct Board {
  TempDir dir;
  BoardFolders folders = makeBoardFolders(dir.path());
  Board() { TempDir::write(folders.node / "DOOR.SYS", boardDoorSys()); }

  fs::path game(const char* name) const { return folders.game / name; }
  std::string standardError() const { return TempDir::read(dir.path() / "vexlot.err"); }
};

// The door, started by the board for a caller on a pseudo-terminal.
struct DoorRun {
  PseudoTerminal pty{25, 80};
  Caller caller{pty};
  Child door;

  // `beforeExec` runs in the door's process before the program starts.
  explicit DoorRun(const Board& board, const std::function<void()>& beforeExec = nullptr) {
    door.start(vexlotProgram(), {"node1.cfg", "/FD"}, board.folders.game, pty.terminalFd(), -1, -1,
               board.dir.path() / "vexlot.err", beforeExec);
  }

  // Waits for `text` on row `row`, then types `keys`.
  bool answer(int row, std::string_view text, std::string_view keys,
              std::chrono::milliseconds patience = kPatience) {
    if (!caller.waitFor([&](const VtermScreen& s) { return rowHas(s, row, text); }, patience))
      return false;
    caller.type(keys);
    return true;
  }
  // Past the intro, which also waits out the terminal probe.
  bool pastTheIntro() { return answer(22, "<Any Key>", " ", kPatience + 3s); }

  std::optional<int> exitCode() {
    const std::optional<int> code = door.wait(Steady::now() + kPatience, [&] { caller.pump(); });
    caller.pump();
    return code;
  }
};

// Players of the running week, as a node saved them.
std::string playersOfTheWeek(int count) {
  ContestHeader header;
  header.nextResetDay = NEXTMONDAY(DAYNUMBER(quorel::dateOf(quorel::RealClock().now())));
  header.allTimeHigh = {"Rhonda Reels", "11-03-2025", "3,100,000", 3100000};
  std::vector<PlayerRecord> week;
  for (int i = 0; i < count; ++i) {
    const double bankroll = 1900000 - 50000 * i;
    week.push_back({"Player " + std::to_string(i + 1), "12-15-2025", COMMAS(plainDigits(bankroll)),
                    bankroll, 2});
  }
  return formatPlayerFile(header, week);
}

// The file with line `line` (from 1) replaced by `text`.
std::string withLine(const std::string& file, size_t line, const std::string& text) {
  std::vector<std::string> lines = splitLines(file);
  lines.at(line - 1) = text;
  return vexlot::testing::lines(lines);
}

struct Damage {
  const char* name;
  size_t line;
  const char* text;
  int16_t number;
  const char* named;  // on standard error
  friend void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }
};

class DamagedPlayerFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPlayerFile, ClosesTheGameAndKeepsEveryPlayer) {
  const Damage& damage = GetParam();
  Board board;
  const std::string damaged = withLine(playersOfTheWeek(20), damage.line, damage.text);
  TempDir::write(board.game("player.dat"), damaged);

  DoorRun run(board);
  ASSERT_TRUE(run.pastTheIntro()) << run.caller.dump();
  EXPECT_TRUE(run.caller.waitFor([](const VtermScreen& s) {
    return rowHas(s, 10, std::string(kClosedForRepairs));
  })) << run.caller.dump();
  const std::optional<int> code = run.exitCode();
  ASSERT_TRUE(code.has_value()) << "the door did not end\n" << run.caller.dump();
  EXPECT_EQ(*code, 1);

  EXPECT_EQ(TempDir::read(board.game("player.dat")), damaged)
      << "the other players are all still there, byte for byte";
  EXPECT_EQ(TempDir::read(board.game("player.bad")), damaged);

  const std::vector<std::string> log = splitLines(TempDir::read(board.game("QUOREL.ERR")));
  ASSERT_EQ(log.size(), 1u);
  const std::string entry =
      "Quorel: ERROR #  " + std::to_string(damage.number) + "  in Line 2101  ON ";
  EXPECT_EQ(log[0].substr(0, entry.size()), entry) << log[0];

  const std::vector<std::string> said = splitLines(board.standardError());
  ASSERT_EQ(said.size(), 1u) << board.standardError();
  EXPECT_NE(said[0].find(damage.named), std::string::npos) << said[0];
}

INSTANTIATE_TEST_SUITE_P(
    Process, DamagedPlayerFile,
    ::testing::Values(Damage{"ACountOfMinusOne", 5, " -1 ", 63, "player.dat line 5"},
                      Damage{"ACountOfFiveWithTwentyRecords", 5, " 5 ", 63, "player.dat line 5"},
                      Damage{"AResetDayThatIsNoNumber", 1, " abc ", 13, "player.dat line 1"},
                      Damage{"ARecordLineThatDoesNotParse", 12, "--- no record here ---", 13,
                             "player.dat line 13"}),
    [](const ::testing::TestParamInfo<Damage>& c) { return std::string(c.param.name); });

TEST(Process, AFifoInPlaceOfThePlayerFileDoesNotHoldTheDoor) {
  Board board;
  ASSERT_EQ(::mkfifo(board.game("player.dat").c_str(), 0644), 0);

  DoorRun run(board);
  ASSERT_TRUE(run.pastTheIntro()) << run.caller.dump();
  const std::optional<int> code = run.exitCode();
  ASSERT_TRUE(code.has_value()) << "the door waits on the FIFO\n" << run.caller.dump();
  EXPECT_EQ(*code, 1);
  EXPECT_TRUE(rowHas(run.caller.screen(), 10, std::string(kClosedForRepairs))) << run.caller.dump();
  EXPECT_TRUE(fs::is_fifo(board.game("player.dat")));
  EXPECT_FALSE(fs::exists(board.game("player.bad"))) << "nothing was read to copy";
  const std::vector<std::string> log = splitLines(TempDir::read(board.game("QUOREL.ERR")));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 35), "Quorel: ERROR #  75  in Line 2101  ");
  EXPECT_NE(board.standardError().find("player.dat is not a regular file"), std::string::npos)
      << board.standardError();
}

TEST(Process, ATemporaryLeftByADoorKilledMidSaveGoesWithTheNextSave) {
  Board board;
  // Few enough for the scoreboard's one page.
  const std::string week = playersOfTheWeek(4);
  TempDir::write(board.game("player.dat"), week);
  // What a door killed between writing and renaming leaves: a temporary of
  // the replacement's own pattern, holding part of a file.
  std::string leftover = (board.folders.game / ".player.dat.XXXXXX").string();
  const int fd = ::mkstemp(leftover.data());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, week.data(), 100), 100);
  ::close(fd);

  DoorRun run(board);
  ASSERT_TRUE(run.pastTheIntro()) << run.caller.dump();
  ASSERT_TRUE(run.answer(23, "<Any Key>", " ")) << "the jackpot screen\n" << run.caller.dump();
  ASSERT_TRUE(run.answer(20, "Play or Quit", "Q")) << run.caller.dump();
  ASSERT_TRUE(run.answer(23, "<More>", " ")) << "the scoreboard\n" << run.caller.dump();
  const std::optional<int> code = run.exitCode();
  ASSERT_TRUE(code.has_value()) << run.caller.dump();
  EXPECT_EQ(*code, 0) << board.standardError();

  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(parsePlayerFile(TempDir::read(board.game("player.dat"))).players.size(), 4u);
  for (const auto& e : fs::directory_iterator(board.folders.game))
    EXPECT_FALSE(e.path().filename().string().starts_with(".player.dat.")) << e.path();
}

TEST(Process, AFileSizeLimitFailsTheSaveAsAFullDiskAndKeepsTheOldFile) {
  Board board;
  const std::string week = playersOfTheWeek(4);
  TempDir::write(board.game("player.dat"), week);
  // Some boards and service managers limit the size of the files a door
  // writes; past it, the signal SIGXFSZ would end the door mid-save.
  const rlim_t limit = week.size() / 2;
  DoorRun run(board, [limit] {
    const rlimit fileSize{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
  });
  ASSERT_TRUE(run.pastTheIntro()) << run.caller.dump();
  ASSERT_TRUE(run.answer(23, "<Any Key>", " ")) << "the jackpot screen\n" << run.caller.dump();
  ASSERT_TRUE(run.answer(20, "Play or Quit", "Q")) << run.caller.dump();
  const std::optional<int> code = run.exitCode();
  ASSERT_TRUE(code.has_value()) << run.caller.dump();
  EXPECT_EQ(*code, 1) << "the game's error, not a signal";

  EXPECT_EQ(TempDir::read(board.game("player.dat")), week) << "the old file whole";
  for (const auto& e : fs::directory_iterator(board.folders.game))
    EXPECT_FALSE(e.path().filename().string().starts_with(".player.dat.")) << e.path();
  const std::vector<std::string> log = splitLines(TempDir::read(board.game("QUOREL.ERR")));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 35), "Quorel: ERROR #  61  in Line 2102  ");
  EXPECT_NE(board.standardError().find("player.dat"), std::string::npos) << board.standardError();
}

}  // namespace
}  // namespace vexlot
