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

#include "door/platform/clock.h"
#include "door/platform/cp437.h"
#include "game/player_file.h"
#include "game/week.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorel::testing::PseudoTerminal;
using quorel::testing::VtermScreen;
using testing::TempDir;
using Steady = std::chrono::steady_clock;

// Waits for what should come at once; the first screen also waits out the
// RIP probe, which no answer ends early.
constexpr auto kPatience = 5s;

std::string lines(const std::vector<std::string>& each, std::string_view end = "\r\n") {
  std::string text;
  for (const std::string& line : each) text += line + std::string(end);
  return text;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// "1,250,000" as a number.
double amountOf(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (c != ',') digits += c;
  return digits.empty() ? -1 : std::stod(digits);
}

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The DOOR.SYS a board writes in the node's folder for this caller: the
// 52-line form with bare LF line ends, as Synchronet writes it for a native
// door.  The door writes it back with CR LF.
std::string doorSys() {
  return "COM1:\n38400\n8\n1\n38400\n"  // 1-5: port .. node .. locked speed
         "Y\nY\nY\nY\n"                 // 6-9
         "Jane Caller\nSpringfield, IL\n555-555-0100\n555-555-0100\nSECRET\n"  // 10-14
         "20\n5\n12/19/25\n2700\n45\nGR\n24\nN\n"                // 15-22: minutes left on 19
         "ABCD\n0\n12/31/99\n7\nZ\n0\n0\n0\n999999\n01/01/80\n"  // 23-32
         "/bbs/node1/\n/bbs/data/\nJoe Sysop\nJane\n00:00\n"     // 33-37
         "Y\nY\nY\n7\n0\n12/19/25\n09:15\n21:40\n"               // 38-45
         "9999\n0\n0\n0\n\n0\n0\n";                              // 46-52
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

// A program of the build, started with its standard input and output where
// the test says; killed if the test ends before it does.
class Child {
 public:
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // `terminal`: the pseudo-terminal that becomes the program's controlling
  // terminal and its standard input and output; -1 for `inFd`/`outFd`.
  void start(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
             int terminal, int inFd, int outFd, const fs::path& errFile) {
    // A board's door gets little of its environment; the sanitizers' settings
    // go along for a sanitized build.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    for (const char* name : {"TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ != 0) return;
    // The child: nothing here may return into the test.
    if (::chdir(cwd.c_str()) != 0) std::_Exit(126);
    if (terminal >= 0) {
      ::setsid();
      ::ioctl(terminal, TIOCSCTTY, 0);
      inFd = outFd = terminal;
    }
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(err, 2);
    // Nothing else of the test's: a pipe end left open here would never end.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    std::_Exit(127);
  }

  // The exit status once the program has ended, polling until `deadline`;
  // nothing if it is still running then.  `meanwhile` runs between polls.
  std::optional<int> wait(Steady::time_point deadline, const std::function<void()>& meanwhile) {
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Steady::now() >= deadline) return std::nullopt;
      if (meanwhile) {
        meanwhile();
      } else {
        ::usleep(10000);
      }
    }
  }

 private:
  pid_t pid_ = -1;
};

// The caller's end of the line: what the door sends is rendered, and the
// terminal's answer to the cursor-position request is sent back as a
// terminal of 24 rows would send it.
class Caller {
 public:
  explicit Caller(PseudoTerminal& pty) : pty_(pty) {}

  // Reads what has come (up to a short quiet spell) into the screen.
  void pump() {
    const std::string got = pty_.drain(15ms);
    if (got.empty()) return;
    stream_ += got;
    screen_.feed(quorel::testing::cp437ForVterm(got));
    for (size_t at; (at = stream_.find("\x1b[6n", probed_)) != std::string::npos;) {
      probed_ = at + 4;
      pty_.type("\x1b[24;80R");
    }
  }

  // Pumps until `shown` holds for the screen, at most `patience`.
  bool waitFor(const std::function<bool(const VtermScreen&)>& shown,
               std::chrono::milliseconds patience = kPatience) {
    const auto deadline = Steady::now() + patience;
    for (;;) {
      pump();
      if (shown(screen_)) return true;
      if (Steady::now() >= deadline) return false;
    }
  }

  void type(std::string_view keys) { pty_.type(keys); }

  const VtermScreen& screen() const { return screen_; }
  const std::string& stream() const { return stream_; }

  // The screen as text, for a failure message.
  std::string dump() const {
    std::string text;
    for (int r = 1; r <= screen_.rows(); ++r) {
      char number[16];
      std::snprintf(number, sizeof number, "%2d|", r);
      text += number + screen_.rowText(r) + "\n";
    }
    return text;
  }

 private:
  PseudoTerminal& pty_;
  VtermScreen screen_{25, 80};
  std::string stream_;
  size_t probed_ = 0;
};

bool rowHas(const VtermScreen& s, int row, std::string_view text) {
  return s.rowText(row).find(text) != std::string::npos;
}

// The characters from `col` up to the next blank.
std::string fieldAt(const VtermScreen& s, int row, int col) {
  std::string text;
  for (int c = col; c <= s.cols(); ++c) {
    const char32_t ch = s.cell(row, c).ch;
    if (ch == U' ') break;
    text += quorel::testing::utf8(ch);
  }
  return text;
}

// A cell's colour as a PC shows it: 0-15 in ANSI order, bold the bright one.
int colourOf(const VtermScreen::CellView& c) {
  int fg = c.fg < 0 ? 7 : c.fg;
  if (c.bold && fg < 8) fg += 8;
  return fg;
}

// The screen as an ANSI art file: each cell's character in code page 437,
// its colours as SGR sequences, every row placed by a cursor position.
std::string asAnsiArt(const VtermScreen& s) {
  std::string art = "\x1b[0m\x1b[2J";
  std::string last;
  for (int r = 1; r <= s.rows(); ++r) {
    art += "\x1b[" + std::to_string(r) + ";1H";
    for (int c = 1; c <= s.cols(); ++c) {
      const VtermScreen::CellView cell = s.cell(r, c);
      int fg = colourOf(cell);
      int bg = cell.bg < 0 ? 0 : cell.bg & 7;
      if (cell.reverse) std::swap(fg, bg);
      std::string sgr = "\x1b[0;";
      if (fg >= 8) sgr += "1;";
      if (cell.blink) sgr += "5;";
      sgr += std::to_string(30 + (fg & 7)) + ";" + std::to_string(40 + (bg & 7)) + "m";
      if (sgr != last) art += last = sgr;
      art += static_cast<char>(quorel::unicodeToCp437(cell.ch).value_or('?'));
    }
  }
  return art + "\x1b[0m";
}

void saveScreenshot(const VtermScreen& s, const char* name) {
  const char* dir = std::getenv("VEXLOT_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  std::ofstream(fs::path(dir) / name, std::ios::binary) << asAnsiArt(s);
}

int minuteOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local.tm_hour * 60 + local.tm_min;
}

TEST(Process, ACallerPlaysAVisitThroughTheBoardsTerminal) {
  const std::string vexcfg = VEXLOT_BINARY_DIR "/vexcfg";
  const std::string vexlot = VEXLOT_BINARY_DIR "/vexlot";
  ASSERT_TRUE(fs::exists(vexcfg) && fs::exists(vexlot)) << "build the programs first";

  // The board: a node folder with the caller's DOOR.SYS, and the game folder
  // with the shipped screens and the week's player file so far.
  TempDir dir;
  const fs::path node = dir.path() / "node1";
  const fs::path game = dir.path() / "vexlot";
  fs::create_directories(node);
  fs::create_directories(game);
  TempDir::write(node / "DOOR.SYS", doorSys());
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
  saveScreenshot(caller.screen(), "machine.ans");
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
  saveScreenshot(caller.screen(), "scoreboard.ans");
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
  const std::vector<std::string> was = splitLines(doorSys());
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
