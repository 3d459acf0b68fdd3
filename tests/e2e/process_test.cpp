// The built programs as a sysop installs them and a board runs them: vexcfg
// writes the node's configuration, then vexlot is started in its game folder
// with standard input and output on a pseudo-terminal (/FD), the way
// Synchronet, ENiGMA½, WWIV and Mystic run a Linux door, with a DOOR.SYS in
// the node's folder.  The test is the caller: it answers the terminal probe,
// plays a short visit and quits; libvterm, a terminal emulator that shares
// nothing with the door, shows what the caller saw.  Then the files the
// visit left behind are read back.
//
// With VEXLOT_SCREENSHOT_DIR set, the caller's screen is also saved there as
// machine.ans and scoreboard.ans (code page 437 with colour sequences) when
// the machine and the final scoreboard are up; scripts/screenshots.sh turns
// them into the README's pictures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "door/os/clock.h"
#include "door/terminal/cp437.h"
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

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Another node's players of this week, and the honours, as the shared
// player.dat holds them mid-week.
struct Rival {
  std::string name, bankrollText;
};
const Rival kRivals[] = {
    {"Lucky Lou", "1,250,000"},
    {"Cherry Bomb", "742,500"},
    {"Bar None", "310,000"},
    {"Penny Slots", "96,400"},
};

std::string rivalsPlayerFile(int32_t nextReset) {
  std::vector<std::string> text = {
      " " + std::to_string(nextReset),
      "\"Rhonda Reels\",\"11-03-2025\",\"3,100,000\",3100000",
      "\"Dusty Spinner\",\"1,875,000\"",
      "\"Max Payline\",\"12-01-2025\",\"2,500,000\",\"~J~^K^`R`\",10",
      " " + std::to_string(std::size(kRivals)),
  };
  for (const Rival& r : kRivals) {
    std::string digits;
    for (const char c : r.bankrollText)
      if (c != ',') digits += c;
    text.push_back("\"" + r.name + "\",\"12-15-2025\",\"" + r.bankrollText + "\"," + digits + ",2");
  }
  return lines(text);
}

// A cell's colour as a PC shows it: 0-15 in ANSI order, bold the bright one.
int colourOf(const VtermScreen::CellView& c) {
  int fg = c.fg < 0 ? 7 : c.fg;
  if (c.bold && fg < 8) fg += 8;
  return fg;
}

TEST(Process, ACallerPlaysAVisitThroughTheBoardsTerminal) {
  const std::string vexcfg = vexcfgProgram();
  const std::string vexlot = vexlotProgram();
  ASSERT_TRUE(fs::exists(vexcfg) && fs::exists(vexlot)) << "build the programs first";

  // The board: a node folder with the caller's DOOR.SYS, and the game folder
  // with the shipped screens and the week's player file so far.
  TempDir dir;
  const fs::path node = dir.path() / "node1";
  const fs::path game = dir.path() / "vexlot";
  fs::create_directories(node);
  fs::create_directories(game);
  TempDir::write(node / "DOOR.SYS", boardDoorSys());
  for (const char* screen : {"intro.ans", "jack.ans", "slot.ans", "odds.ans", "instr.ans"})
    fs::copy_file(fs::path(VEXLOT_SOURCE_DIR) / "assets" / screen, game / screen);
  const int32_t today = DAYNUMBER(quorel::dateOf(quorel::RealClock().now()));
  TempDir::write(game / "player.dat", rivalsPlayerFile(NEXTMONDAY(today)));

  // The sysop's set-up: vexcfg's nine answers, as a script would type them.
  {
    int answers[2];
    ASSERT_EQ(::pipe(answers), 0);
    const int devNull = ::open("/dev/null", O_WRONLY);
    Child cfg;
    cfg.start(vexcfg, {}, game, -1, answers[0], devNull, dir.path() / "vexcfg.err");
    ::close(answers[0]);
    ::close(devNull);
    const std::string typed = lines({"node1.cfg", (node / "DOOR.SYS").string(), "Test BBS", "Joe",
                                     "Sysop", "", "topten.ans", "topten.txt", ""},
                                    "\n");
    ASSERT_EQ(::write(answers[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ::close(answers[1]);
    ASSERT_EQ(cfg.wait(Steady::now() + kPatience, nullptr), 0)
        << TempDir::read(dir.path() / "vexcfg.err");
  }
  ASSERT_EQ(TempDir::read(game / "node1.cfg"),
            lines({(node / "DOOR.SYS").string(), "Test BBS", "Joe", "Sysop", "25", "topten.ans",
                   "topten.txt", "0"}))
      << "the eight lines vexlot reads";

  // The board runs the door for the caller.
  PseudoTerminal pty(25, 80);
  Caller caller(pty);
  Child door;
  const int startMinute = minuteOfDay();
  door.start(vexlot, {"node1.cfg", "/FD"}, game, pty.terminalFd(), -1, -1,
             dir.path() / "vexlot.err");

  ASSERT_TRUE(caller.waitFor([](const VtermScreen& s) { return rowHas(s, 22, "<Any Key>"); },
                             kPatience + 3s))
      << "the intro screen, after the terminal probe\n"
      << caller.dump();
  caller.type(" ");
  ASSERT_TRUE(caller.waitFor([](const VtermScreen& s) {
    return rowHas(s, 20, "Jackpot Paid") && rowHas(s, 23, "<Any Key>");
  })) << "the jackpot screen\n"
      << caller.dump();
  EXPECT_TRUE(rowHas(caller.screen(), 6, "Max Payline")) << "the last jackpot's winner";
  caller.type(" ");
  ASSERT_TRUE(caller.waitFor([](const VtermScreen& s) { return rowHas(s, 20, "Play or Quit"); }))
      << "the standings\n"
      << caller.dump();
  EXPECT_TRUE(rowHas(caller.screen(), 6, "Rhonda Reels")) << caller.dump();
  EXPECT_TRUE(rowHas(caller.screen(), 16, "Lucky Lou")) << "this week's leader\n" << caller.dump();
  caller.type("P");

  // The machine: turns left at row 15, column 42, the bankroll at row 20,
  // column 25, the result of the last spin centred on row 18; the bet is
  // typed at row 17, column 25.
  const auto machineWaitsWith = [](int turns) {
    return [turns](const VtermScreen& s) {
      return fieldAt(s, 15, 42) == std::to_string(turns) && s.cursorRow() == 17 &&
             s.cursorCol() == 25;
    };
  };
  ASSERT_TRUE(caller.waitFor(machineWaitsWith(25))) << "the machine with 25 turns\n"
                                                    << caller.dump();
  EXPECT_EQ(amountOf(fieldAt(caller.screen(), 20, 25)), 500000) << caller.dump();
  for (const int row : {24, 25})
    EXPECT_EQ(trimmed(caller.screen().rowText(row)), "")
        << "the sysop's status lines stay on the sysop's screen\n"
        << caller.dump();

  double bankroll = 500000;
  int spins = 0;
  bool won = false;
  // A few spins; a win among them shows its paylines in the picture.
  while (spins < 3 || (!won && spins < 8)) {
    caller.type("100\r");
    ++spins;
    ASSERT_TRUE(caller.waitFor(machineWaitsWith(25 - spins))) << "spin " << spins << " settled\n"
                                                              << caller.dump();
    const VtermScreen& s = caller.screen();
    std::smatch found;
    const std::string row18 = s.rowText(18);
    ASSERT_TRUE(std::regex_search(row18, found, std::regex("(Win|Lose) \\$[0-9,]+")))
        << "spin " << spins << ": no result\n"
        << caller.dump();
    const std::string result = found.str();
    const int resultCol = static_cast<int>(found.position()) + 1;
    if (result.starts_with("Win $")) {
      won = true;
      bankroll += amountOf(result.substr(5));
      EXPECT_EQ(colourOf(s.cell(18, resultCol)), 14) << "a win in light cyan";
    } else {
      ASSERT_EQ(result, "Lose $100") << "spin " << spins << "\n" << caller.dump();
      bankroll -= 100;
      EXPECT_EQ(colourOf(s.cell(18, resultCol)), 9) << "a loss in light red";
    }
    ASSERT_EQ(amountOf(fieldAt(s, 20, 25)), bankroll)
        << "spin " << spins << ": the bankroll moved by the result\n"
        << caller.dump();
  }
  saveScreenAsAnsiArt(caller.screen(), "machine.ans");
  const std::string bankrollText = fieldAt(caller.screen(), 20, 25);

  // Leaving: the final scoreboard, the week's players in bankroll order.
  caller.type("Q\r");
  ASSERT_TRUE(caller.waitFor([](const VtermScreen& s) {
    return rowHas(s, 1, "SCOREBOARD") && rowHas(s, 23, "<More>");
  })) << "the final scoreboard\n"
      << caller.dump();
  struct Standing {
    std::string name;
    double bankroll;
  };
  std::vector<Standing> expected = {{"Jane Caller", bankroll}};
  for (const Rival& r : kRivals) expected.push_back({r.name, amountOf(r.bankrollText)});
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Standing& a, const Standing& b) { return a.bankroll > b.bankroll; });
  for (size_t i = 0; i < expected.size(); ++i) {
    const int row = 11 + static_cast<int>(i);
    EXPECT_TRUE(rowHas(caller.screen(), row, expected[i].name)) << "place " << i + 1 << "\n"
                                                                << caller.dump();
  }
  // The machine draws for real: a rare jackpot spin takes the all-time high.
  const std::string highHolder = bankroll > 3100000 ? "Jane Caller" : "Rhonda Reels";
  EXPECT_TRUE(rowHas(caller.screen(), 4, highHolder)) << "the all-time high\n" << caller.dump();
  saveScreenAsAnsiArt(caller.screen(), "scoreboard.ans");
  caller.type(" ");

  const std::optional<int> exit = door.wait(Steady::now() + kPatience, [&] { caller.pump(); });
  caller.pump();
  ASSERT_TRUE(exit.has_value()) << "vexlot did not end\n" << caller.dump();
  EXPECT_EQ(*exit, 0) << TempDir::read(dir.path() / "vexlot.err");
  EXPECT_TRUE(rowHas(caller.screen(), 7, "Returning To Test BBS")) << caller.dump();
  EXPECT_EQ(TempDir::read(dir.path() / "vexlot.err"), "") << "nothing on standard error";
  EXPECT_FALSE(fs::exists(game / "QUOREL.ERR")) << TempDir::read(game / "QUOREL.ERR");

  // The shared player file: the caller's record among the others, sorted.
  const PlayerTable saved = parsePlayerFile(TempDir::read(game / "player.dat"));
  ASSERT_EQ(saved.players.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(saved.players[i].name, expected[i].name) << "place " << i + 1;
    EXPECT_EQ(saved.players[i].bankroll, expected[i].bankroll) << expected[i].name;
  }
  EXPECT_EQ(saved.header.allTimeHigh.name, highHolder);

  // The bulletins in the game folder, as configured: the same order.
  const std::vector<std::string> ansi = splitLines(TempDir::read(game / "topten.ans"));
  const std::vector<std::string> plain = splitLines(TempDir::read(game / "topten.txt"));
  ASSERT_EQ(ansi.size(), 24u) << "the ANSI bulletin has 24 lines";
  ASSERT_GE(plain.size(), 9 + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& a = ansi[9 + i];
    const std::string& p = plain[9 + i];
    EXPECT_NE(a.find(expected[i].name), std::string::npos) << a;
    EXPECT_EQ(p.substr(14, expected[i].name.size()), expected[i].name) << p;
  }
  const size_t myPlace =
      static_cast<size_t>(std::find_if(expected.begin(), expected.end(),
                                       [](const Standing& s) { return s.name == "Jane Caller"; }) -
                          expected.begin());
  EXPECT_TRUE(ansi[9 + myPlace].ends_with("$" + bankrollText)) << ansi[9 + myPlace];
  EXPECT_EQ(plain[9 + myPlace].substr(42), "$" + bankrollText) << plain[9 + myPlace];

  // DOOR.SYS back in the node's folder: the minutes left on line 19, the
  // rest as the board wrote it.
  const int minutesPassed = (minuteOfDay() - startMinute + 1440) % 1440;
  const std::string back = TempDir::read(node / "DOOR.SYS");
  const std::vector<std::string> was = splitLines(boardDoorSys());
  const std::vector<std::string> now = splitLines(back);
  ASSERT_EQ(now.size(), was.size()) << back;
  const auto count = [&back](std::string_view what) {
    size_t n = 0;
    for (size_t at = back.find(what); at != std::string::npos; at = back.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\r\n"), count("\n")) << "written back, with CR LF";
  const int minutesLeft = std::atoi(now[18].c_str());
  EXPECT_LE(minutesLeft, 45);
  EXPECT_GE(minutesLeft, 45 - minutesPassed) << "line 19: " << now[18];
  EXPECT_EQ(now[9], "Jane Caller");
  EXPECT_EQ(now[10], "Springfield, IL");
}

}  // namespace
}  // namespace vexlot
