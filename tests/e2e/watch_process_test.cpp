// `vexlot watch` against a real headless door: the door started by a board
// under /FD on one pseudo-terminal (the caller's), the watcher on another
// (the sysop's UTF-8 terminal), both rendered by libvterm.  The watcher must
// see what the caller sees, its keys must act as the console's sysop keys,
// and the node's socket must go with the door however the door goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "door/monitor/node_monitor.h"
#include "door/os/descriptor.h"
#include "door/terminal/local_screen.h"
#include "game/tools/watch_command.h"
#include "support/door_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorel::testing::PseudoTerminal;
using quorel::testing::sameModes;
using quorel::testing::VtermScreen;
using namespace vexlot::testing;

const std::string kUp = "\x1b[A";
const std::string kF5 = "\x1b[15~";
const std::string kF8 = "\x1b[19~";
const std::string kF10 = "\x1b[21~";
const std::string kCtrlBracket = "\x1d";

// The board's node and game folders with the caller's DOOR.SYS.
struct Board {
  TempDir dir;
  BoardFolders folders = makeBoardFolders(dir.path());
  Board() { TempDir::write(folders.node / "DOOR.SYS", boardDoorSys()); }
  fs::path socket() const { return folders.game / "vexlot-node1.sock"; }
};

// The door on the caller's pseudo-terminal.
struct DoorRun {
  PseudoTerminal pty{25, 80};
  Caller caller{pty};
  Child door;
  // `barrier`: the read end of a pipe the door waits on before it starts.
  explicit DoorRun(const Board& board, int barrier = -1,
                   const std::string& errName = "vexlot.err") {
    constexpr int kBarrierFd = 9;
    std::function<void()> wait;
    if (barrier >= 0) {
      door.passDescriptor(barrier, kBarrierFd);
      wait = [] {
        char byte;
        if (::read(kBarrierFd, &byte, 1) != 1) std::_Exit(124);
        ::close(kBarrierFd);
      };
    }
    door.start(vexlotProgram(), {"node1.cfg", "/FD"}, board.folders.game, pty.terminalFd(), -1, -1,
               board.dir.path() / errName, wait);
  }
  bool shows(int row, std::string_view text, std::chrono::milliseconds patience = kPatience) {
    return caller.waitFor([&](const VtermScreen& s) { return rowHas(s, row, text); }, patience);
  }
};

// `vexlot watch ...` on the sysop's own terminal, a UTF-8 one.
struct Watcher {
  PseudoTerminal pty{25, 80};
  VtermScreen screen{25, 80};
  std::string stream;
  termios found = pty.modes();
  Child child;
  fs::path err;

  Watcher(const fs::path& cwd, const std::vector<std::string>& args, const fs::path& errFile)
      : err(errFile) {
    child.start(vexlotProgram(), args, cwd, pty.terminalFd(), -1, -1, errFile);
  }
  // What has come, read until a quiet spell of `quiet`.
  void pump(std::chrono::milliseconds quiet = 15ms) {
    const std::string got = pty.drain(quiet);
    stream += got;
    screen.feed(got);
  }
  void type(std::string_view keys) { pty.type(keys); }
  bool waitFor(const std::function<bool()>& shown, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = Steady::now() + patience;
    for (;;) {
      pump();
      if (shown()) return true;
      if (Steady::now() >= deadline) return false;
    }
  }
  std::optional<int> exitCode() {
    const std::optional<int> code = child.wait(Steady::now() + kPatience, [&] { pump(); });
    pump();
    return code;
  }
  std::string dump() const {
    std::string text;
    for (int r = 1; r <= screen.rows(); ++r) text += screen.rowText(r) + "|\n";
    return text;
  }
};

// A cell as a PC shows it: the character, the colours 0-15 and 0-7.
struct Shown {
  char32_t ch;
  int fg, bg;
  friend bool operator==(const Shown&, const Shown&) = default;
};
Shown shownAt(const VtermScreen& s, int row, int col) {
  const VtermScreen::CellView c = s.cell(row, col);
  int fg = c.fg < 0 ? 7 : c.fg;
  if (c.bold && fg < 8) fg += 8;
  int bg = c.bg < 0 ? 0 : c.bg;
  if (c.reverse) std::swap(fg, bg);
  // A blank shows no foreground.
  if (c.ch == U' ') fg = 0;
  return {c.ch, fg, bg};
}

// Where the watcher's rows 1-23 first differ from the caller's; empty when
// they are the same, cell for cell.
std::string firstDifference(const VtermScreen& caller, const VtermScreen& watcher) {
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 80; ++c)
      if (!(shownAt(caller, r, c) == shownAt(watcher, r, c)))
        return "row " + std::to_string(r) + " column " + std::to_string(c) +
               "\ncaller:  " + caller.rowText(r) + "\nwatcher: " + watcher.rowText(r);
  return "";
}

bool sameUpperRows(DoorRun& run, Watcher& watcher) {
  return watcher.waitFor([&] {
    run.caller.pump();
    return firstDifference(run.caller.screen(), watcher.screen).empty();
  });
}

bool waitForFile(const fs::path& path, bool present) {
  const auto deadline = Steady::now() + kPatience;
  while (fs::exists(path) != present) {
    if (Steady::now() >= deadline) return false;
    ::usleep(10000);
  }
  return true;
}

// A program that runs to its end with its output in a file: what it
// printed, and its exit code.
struct Ran {
  int code = -1;
  std::string out, err;
};
Ran runToEnd(const fs::path& cwd, const std::vector<std::string>& args, const fs::path& scratch,
             const std::function<void()>& beforeExec = nullptr,
             const std::function<void()>& meanwhile = nullptr) {
  const int devNull = ::open("/dev/null", O_RDONLY);
  const fs::path outPath = scratch / "run.out";
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Ran ran;
  {
    Child child;
    child.start(vexlotProgram(), args, cwd, -1, devNull, out, scratch / "run.err", beforeExec);
    ::close(devNull);
    ::close(out);
    ran.code = child.wait(Steady::now() + kPatience, meanwhile).value_or(-1);
  }
  ran.out = TempDir::read(outPath);
  ran.err = TempDir::read(scratch / "run.err");
  return ran;
}

// The machine waiting for a bet with `turns` turns left.
std::function<bool(const VtermScreen&)> machineWaitsWith(int turns) {
  return [turns](const VtermScreen& s) {
    return fieldAt(s, 15, 42) == std::to_string(turns) && s.cursorRow() == 17 &&
           s.cursorCol() == 25;
  };
}

TEST(WatchProcess, TheWatcherSeesTheCallersScreenAndTypesTheSysopKeys) {
  Board board;
  DoorRun run(board);
  const int startMinute = minuteOfDay();
  ASSERT_TRUE(run.shows(22, "<Any Key>", kPatience + 3s)) << run.caller.dump();
  ASSERT_TRUE(waitForFile(board.socket(), true)) << "the node listens once the line is open";
  EXPECT_EQ(fs::status(board.socket()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // Listed before a game: no bankroll yet.
  {
    const Ran list = runToEnd(board.folders.game, {"watch"}, board.dir.path());
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_TRUE(std::regex_search(list.out, std::regex("\n +1  Jane Caller +4[45] +- +0:0")))
        << list.out;
  }

  Watcher watcher(board.folders.game, {"watch", "1"}, board.dir.path() / "watch.err");
  ASSERT_TRUE(sameUpperRows(run, watcher))
      << "the intro\n"
      << firstDifference(run.caller.screen(), watcher.screen) << "\n"
      << watcher.dump();
  EXPECT_TRUE(watcher.waitFor([&] {
    return watcher.screen.rowText(24).starts_with("1 ") &&
           rowHas(watcher.screen, 24, "Jane Caller");
  })) << "the status lines: the node and the caller\n"
      << watcher.dump();
  // The detach hint is in the window's title and hides none of the node's
  // status lines: the minutes left show from the first frame.
  EXPECT_NE(watcher.stream.find("\x1b]2;vexlot watch 1: Ctrl-] detaches\x07"), std::string::npos);
  // (Within a second: a hint over row 25 would hide it for three.)
  EXPECT_TRUE(watcher.waitFor(
      [&] {
        return rowHas(watcher.screen, 25, "HOME=Help") &&
               std::regex_match(fieldAt(watcher.screen, 25, 72), std::regex("4[45]"));
      },
      1s))
      << watcher.dump();
  EXPECT_FALSE(rowHas(watcher.screen, 25, "Ctrl-]")) << watcher.dump();
  EXPECT_TRUE(watcher.screen.altScreen());

  run.caller.type(" ");
  ASSERT_TRUE(run.shows(23, "<Any Key>")) << run.caller.dump();
  run.caller.type(" ");
  ASSERT_TRUE(run.shows(20, "Play or Quit")) << run.caller.dump();
  run.caller.type("P");
  ASSERT_TRUE(run.caller.waitFor(machineWaitsWith(25))) << run.caller.dump();
  for (int spin = 1; spin <= 3; ++spin) {
    run.caller.type("100\r");
    ASSERT_TRUE(run.caller.waitFor(machineWaitsWith(25 - spin))) << run.caller.dump();
  }
  ASSERT_TRUE(sameUpperRows(run, watcher)) << "the machine after three spins\n"
                                           << firstDifference(run.caller.screen(), watcher.screen);
  if (std::getenv("VEXLOT_SCREENSHOT_DIR") != nullptr) {
    // The picture in docs/sysop.md: the sysop's view.
    saveScreenAsAnsiArt(watcher.screen, "watch.ans");
  }

  // Listed in the game: the bankroll the caller sees.
  {
    const Ran list = runToEnd(board.dir.path(), {"watch", "--folder", board.folders.game.string()},
                              board.dir.path());
    EXPECT_EQ(list.code, 0) << list.err;
    const std::string bankroll = fieldAt(run.caller.screen(), 20, 25);
    EXPECT_TRUE(std::regex_search(list.out, std::regex("Jane Caller +4[45] +" + bankroll + " ")))
        << bankroll << "\n"
        << list.out;
  }

  // Three Up arrows: 15 minutes more.
  watcher.type(kUp + kUp + kUp);
  // Half a bet typed, then the sysop's chat over it.
  run.caller.type("25");
  ASSERT_TRUE(run.caller.waitFor([](const VtermScreen& s) { return s.cursorCol() == 27; }));
  watcher.type(kF10);
  ASSERT_TRUE(run.shows(1, "Sysop CHAT active")) << run.caller.dump();
  watcher.type("Hello from the sysop\r");
  ASSERT_TRUE(run.shows(3, "Hello from the sysop")) << run.caller.dump();
  ASSERT_TRUE(sameUpperRows(run, watcher)) << "the chat\n"
                                           << firstDifference(run.caller.screen(), watcher.screen);
  watcher.type("\x1b");
  ASSERT_TRUE(run.shows(23, "Press (ENTER) to Continue")) << run.caller.dump();
  run.caller.type("\r");
  ASSERT_TRUE(run.caller.waitFor([](const VtermScreen& s) {
    return fieldAt(s, 15, 42) == "22" && s.cursorRow() == 17 && s.cursorCol() == 27;
  })) << "back at the prompt\n"
      << run.caller.dump();
  EXPECT_EQ(fieldAt(run.caller.screen(), 17, 25), "25") << "the half-typed bet is still there";
  run.caller.type("0\r");
  ASSERT_TRUE(run.caller.waitFor(machineWaitsWith(21))) << run.caller.dump();
  EXPECT_TRUE(
      std::regex_search(run.caller.screen().rowText(18), std::regex("Lose \\$250|Win \\$[0-9,]+")))
      << "the bet of 250 was spun\n"
      << run.caller.dump();

  run.caller.type("Q\r");
  ASSERT_TRUE(run.caller.waitFor([](const VtermScreen& s) {
    return rowHas(s, 1, "SCOREBOARD") && rowHas(s, 23, "<More>");
  })) << run.caller.dump();
  ASSERT_TRUE(sameUpperRows(run, watcher)) << "the scoreboard\n"
                                           << firstDifference(run.caller.screen(), watcher.screen);
  run.caller.type(" ");

  const std::optional<int> code = run.door.wait(Steady::now() + kPatience, [&] {
    run.caller.pump();
    watcher.pump();
  });
  ASSERT_TRUE(code.has_value()) << run.caller.dump();
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(watcher.exitCode(), 0) << TempDir::read(watcher.err);
  EXPECT_NE(watcher.stream.find("Node 1: the visit has ended."), std::string::npos)
      << watcher.dump();
  EXPECT_FALSE(watcher.screen.altScreen());
  EXPECT_TRUE(sameModes(watcher.pty.modes(), watcher.found)) << "the sysop's terminal given back";
  EXPECT_FALSE(fs::exists(board.socket()));
  EXPECT_FALSE(fs::exists(board.folders.game / "QUOREL.ERR"))
      << TempDir::read(board.folders.game / "QUOREL.ERR");

  const int minutesPassed = (minuteOfDay() - startMinute + 1440) % 1440;
  const std::vector<std::string> back = splitLines(TempDir::read(board.folders.node / "DOOR.SYS"));
  ASSERT_GE(back.size(), 19u);
  const int minutesLeft = std::atoi(back[18].c_str());
  // The chat's minute is given back too.
  EXPECT_LE(minutesLeft, 45 + 15 + 1) << "line 19: " << back[18];
  EXPECT_GE(minutesLeft, 45 + 15 - minutesPassed) << "line 19: " << back[18];
}

// Two watchers at once; one leaves with Ctrl-], the other stays; F5 opens
// no shell on a terminal that is the caller's.
TEST(WatchProcess, AWatcherDetachesAndTheDoorGoesOn) {
  Board board;
  DoorRun run(board);
  ASSERT_TRUE(run.shows(22, "<Any Key>", kPatience + 3s)) << run.caller.dump();
  ASSERT_TRUE(waitForFile(board.socket(), true));
  Watcher first(board.folders.game, {"watch", "1"}, board.dir.path() / "first.err");
  Watcher second(board.folders.game, {"watch", "1"}, board.dir.path() / "second.err");
  ASSERT_TRUE(sameUpperRows(run, first)) << first.dump();
  ASSERT_TRUE(sameUpperRows(run, second)) << second.dump();

  first.type(kCtrlBracket);
  EXPECT_EQ(first.exitCode(), 0) << TempDir::read(first.err);
  EXPECT_TRUE(sameModes(first.pty.modes(), first.found));
  EXPECT_FALSE(first.screen.altScreen());

  second.type(kF5);
  EXPECT_TRUE(second.waitFor([&] { return rowHas(second.screen, 25, "F5: no shell here"); }))
      << second.dump();
  // The notice goes after its few seconds; the status lines come back.
  EXPECT_TRUE(
      second.waitFor([&] { return !rowHas(second.screen, 25, "F5: no shell here"); }, kPatience))
      << second.dump();

  run.caller.type(" ");
  ASSERT_TRUE(run.shows(23, "<Any Key>")) << run.caller.dump();
  ASSERT_TRUE(sameUpperRows(run, second)) << "the door went on for the watcher still there\n"
                                          << firstDifference(run.caller.screen(), second.screen);
  EXPECT_TRUE(fs::exists(board.socket()));

  second.type(kCtrlBracket);
  EXPECT_EQ(second.exitCode(), 0);
  run.caller.type(" ");
  ASSERT_TRUE(run.shows(20, "Play or Quit")) << "the door is not held by its watchers leaving";
}

// A board that starts two doors with one node number: the second cannot
// take the node's socket, says so once in QUOREL.ERR and plays unwatched;
// the first stays the node's.
TEST(WatchProcess, ASecondDoorOnTheSameNodeRunsUnwatched) {
  Board board;
  DoorRun first(board);
  ASSERT_TRUE(first.shows(22, "<Any Key>", kPatience + 3s)) << first.caller.dump();
  ASSERT_TRUE(waitForFile(board.socket(), true));
  DoorRun second(board);
  ASSERT_TRUE(second.shows(22, "<Any Key>", kPatience + 3s)) << second.caller.dump();

  const std::vector<std::string> log = splitLines(TempDir::read(board.folders.game / "QUOREL.ERR"));
  ASSERT_EQ(log.size(), 1u) << TempDir::read(board.folders.game / "QUOREL.ERR");
  EXPECT_TRUE(log[0].starts_with("Vexlot monitor: vexlot-node1.sock is taken by a live door ON "))
      << log[0];
  for (const int row : {24, 25})
    EXPECT_FALSE(rowHas(second.caller.screen(), row, "Jane Caller"))
        << "nothing on the caller's screen";

  second.caller.type(" ");
  Watcher watcher(board.folders.game, {"watch", "1"}, board.dir.path() / "watch.err");
  ASSERT_TRUE(sameUpperRows(first, watcher)) << "the first door's intro\n" << watcher.dump();
}

// However the visit ends, the node's socket goes with it and the watcher is
// told.
struct Ending {
  const char* name;
  std::function<void(DoorRun&, Watcher&)> end;
  bool damagedPlayerFile;
  int exitCode;
  bool writtenBack;  // DOOR.SYS written back with CR LF
  friend void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }
};

class WatchedVisitEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(WatchedVisitEnds, TheSocketGoesWithTheDoor) {
  const Ending& ending = GetParam();
  Board board;
  if (ending.damagedPlayerFile)
    TempDir::write(board.folders.game / "player.dat", "not a player file\r\n");
  DoorRun run(board);
  ASSERT_TRUE(run.shows(22, "<Any Key>", kPatience + 3s)) << run.caller.dump();
  ASSERT_TRUE(waitForFile(board.socket(), true));
  Watcher watcher(board.folders.game, {"watch", "1"}, board.dir.path() / "watch.err");
  ASSERT_TRUE(sameUpperRows(run, watcher)) << watcher.dump();

  ending.end(run, watcher);
  const std::optional<int> code = run.door.wait(Steady::now() + kPatience, [&] {
    run.caller.pump();
    watcher.pump();
  });
  ASSERT_TRUE(code.has_value()) << "the door did not end\n" << run.caller.dump();
  EXPECT_EQ(*code, ending.exitCode) << TempDir::read(board.dir.path() / "vexlot.err");
  EXPECT_FALSE(fs::exists(board.socket()));
  EXPECT_EQ(watcher.exitCode(), 0) << TempDir::read(watcher.err);
  EXPECT_NE(watcher.stream.find("Node 1: the visit has ended."), std::string::npos)
      << watcher.dump();
  EXPECT_TRUE(sameModes(watcher.pty.modes(), watcher.found));
  const std::string back = TempDir::read(board.folders.node / "DOOR.SYS");
  EXPECT_EQ(back.find("\r\n") != std::string::npos, ending.writtenBack) << back;
}

INSTANTIATE_TEST_SUITE_P(
    Endings, WatchedVisitEnds,
    ::testing::Values(
        Ending{"F8", [](DoorRun&, Watcher& w) { w.type(kF8); }, false, 0, true},
        Ending{"HangUp", [](DoorRun& r, Watcher&) { r.pty.closeOtherEnd(); }, false, 0, true},
        Ending{"Sigterm", [](DoorRun& r, Watcher&) { r.door.signal(SIGTERM); }, false, 0, true},
        Ending{"DamagedPlayerFile", [](DoorRun& r, Watcher&) { r.caller.type(" "); }, true, 1,
               false}),
    [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

// A socket file nobody listens on: what a door killed with SIGKILL leaves.
void staleSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(WatchCommand, SaysWhatIsWrongWithoutALiveNode) {
  TempDir dir;
  const fs::path folder = dir.path() / "game";
  fs::create_directories(folder);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool stale;
    int code;
    const char* says;  // on standard output, or else on standard error
  };
  const Case cases[] = {
      {"no nodes", {"watch"}, false, 0, "No live nodes in "},
      {"a stale socket is not listed", {"watch"}, true, 0, "No live nodes in "},
      {"no such node", {"watch", "4"}, false, 1, "node 4 is not running here"},
      {"a stale node", {"watch", "1"}, true, 1, "node 1 does not answer"},
      {"not a node number", {"watch", "one"}, false, 2, "unexpected one"},
      {"a node past the last",
       {"watch", "99999"},
       false,
       2,
       "no node 99999: the nodes are 0 to 32767"},
      {"a number far past it", {"watch", "123456"}, false, 2, "no node 123456"},
      {"a negative node", {"watch", "-5"}, false, 2, "no node -5"},
      {"two nodes", {"watch", "1", "2"}, false, 2, "unexpected 2"},
      {"--folder with no folder", {"watch", "--folder"}, false, 2, "unexpected --folder"},
      {"no such folder", {"watch", "--folder", "nowhere"}, false, 1, "no folder nowhere"},
      {"help", {"--help"}, false, 0, "vexlot watch N [--folder DIR]"},
      {"help on watch", {"watch", "--help"}, false, 0, "Ctrl-]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder / "vexlot-node1.sock");
    if (c.stale) staleSocket(folder / "vexlot-node1.sock");
    const Ran ran = runToEnd(folder, c.args, dir.path());
    EXPECT_EQ(ran.code, c.code) << ran.out << ran.err;
    EXPECT_NE((ran.out + ran.err).find(c.says), std::string::npos) << ran.out << ran.err;
  }
}

TEST(WatchCommand, ListsANodeInOneLine) {
  struct Case {
    int64_t secondsOn;
    int64_t bankroll;
    const char* time;
    const char* money;
  };
  const Case cases[] = {
      {0, -1, "0:00", "-"},
      {59, 0, "0:59", "0"},
      {61, 500000, "1:01", "500,000"},
      {3599, 1250000, "59:59", "1,250,000"},
      {3600, 999, "1:00h", "999"},
      {7325, 12345678901, "2:02h", "12,345,678,901"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeOnText(c.secondsOn), c.time);
    const std::string line = nodeListLine({.node = 12,
                                           .caller = "Jane Caller",
                                           .minutesLeft = 45,
                                           .bankroll = c.bankroll,
                                           .secondsOn = c.secondsOn});
    EXPECT_TRUE(std::regex_match(
        line, std::regex("  12  Jane Caller +45 +" + std::string(c.money) + " +" + c.time)))
        << line;
  }
}

// Sixteen watchers are as many as a node takes: the seventeenth is told so
// and its terminal given back, the node stays listed, the sysop's log says
// it once, and a watcher that leaves makes room for another.
TEST(WatchProcess, ANodeWithSixteenWatchersSaysSoToTheSeventeenth) {
  Board board;
  DoorRun run(board);
  ASSERT_TRUE(run.shows(22, "<Any Key>", kPatience + 3s)) << run.caller.dump();
  ASSERT_TRUE(waitForFile(board.socket(), true));
  std::vector<std::unique_ptr<Watcher>> watchers;
  // The others only read what is there: sixteen quiet spells would make
  // each look a quarter of a second.
  const auto pumpAll = [&] {
    for (const auto& w : watchers) w->pump(0ms);
  };
  const auto sees = [&](Watcher& w) {
    return w.waitFor([&] {
      pumpAll();
      return rowHas(w.screen, 22, "<Any Key>");
    });
  };
  for (int i = 0; i < 16; ++i) {
    watchers.push_back(
        std::make_unique<Watcher>(board.folders.game, std::vector<std::string>{"watch", "1"},
                                  board.dir.path() / ("watch" + std::to_string(i) + ".err")));
    ASSERT_TRUE(sees(*watchers.back())) << i << "\n" << watchers.back()->dump();
  }

  const fs::path log = board.folders.game / "QUOREL.ERR";
  for (const char* name : {"seventeenth", "eighteenth"}) {
    SCOPED_TRACE(name);
    Watcher late(board.folders.game, {"watch", "1"},
                 board.dir.path() / (std::string(name) + ".err"));
    const std::optional<int> code = late.child.wait(Steady::now() + kPatience, [&] {
      late.pump();
      pumpAll();
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(TempDir::read(late.err), "vexlot watch: node 1 has 16 watchers, the most it takes\n");
    EXPECT_TRUE(sameModes(late.pty.modes(), late.found));
  }
  const std::vector<std::string> lines = splitLines(TempDir::read(log));
  ASSERT_EQ(lines.size(), 1u) << TempDir::read(log);
  EXPECT_TRUE(
      lines[0].starts_with("Vexlot monitor: node 1 has 16 watchers, the most it takes: "
                           "refused one more on vexlot-node1.sock ON "))
      << lines[0];

  const Ran list = runToEnd(board.folders.game, {"watch"}, board.dir.path());
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_TRUE(std::regex_search(list.out, std::regex("\n +1  Jane Caller +4[45] "))) << list.out;

  watchers.front()->type(kCtrlBracket);
  EXPECT_EQ(watchers.front()->exitCode(), 0);
  watchers.erase(watchers.begin());
  watchers.push_back(std::make_unique<Watcher>(
      board.folders.game, std::vector<std::string>{"watch", "1"}, board.dir.path() / "next.err"));
  ASSERT_TRUE(sees(*watchers.back())) << "room for one again\n"
                                      << TempDir::read(watchers.back()->err);
  run.caller.type(" ");
  ASSERT_TRUE(run.shows(23, "<Any Key>")) << run.caller.dump();
  EXPECT_EQ(splitLines(TempDir::read(log)).size(), 1u) << TempDir::read(log);
}

// A board that starts two doors of one node at the same moment, again and
// again: each time exactly one takes the node's socket and the other logs
// one line and plays on unwatched.  Both are held at a barrier until both
// are forked, so that they race as closely as two processes can.
TEST(WatchProcess, OfTwoDoorsStartingTogetherOnOneNodeExactlyOneListens) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Board board;
    int barrier[2];
    ASSERT_EQ(::pipe2(barrier, O_CLOEXEC), 0);
    DoorRun first(board, barrier[0], "first.err");
    DoorRun second(board, barrier[0], "second.err");
    ASSERT_EQ(::write(barrier[1], "go", 2), 2);
    ::close(barrier[0]);
    ::close(barrier[1]);
    ASSERT_TRUE(first.shows(22, "<Any Key>", kPatience + 3s)) << first.caller.dump();
    ASSERT_TRUE(second.shows(22, "<Any Key>", kPatience + 3s)) << second.caller.dump();

    const std::string log = TempDir::read(board.folders.game / "QUOREL.ERR");
    const std::vector<std::string> lines = splitLines(log);
    ASSERT_EQ(lines.size(), 1u) << "both listened: nothing logged\n" << log;
    EXPECT_TRUE(
        lines[0].starts_with("Vexlot monitor: vexlot-node1.sock is taken by a live door ON "))
        << lines[0];
    const Ran list = runToEnd(board.folders.game, {"watch"}, board.dir.path());
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_TRUE(std::regex_search(list.out, std::regex("\n +1  Jane Caller "))) << list.out;
    // The one left unwatched plays on as well.
    for (DoorRun* run : {&first, &second}) {
      run->caller.type(" ");
      EXPECT_TRUE(run->shows(23, "<Any Key>")) << run->caller.dump();
    }
  }
}

// A listening socket of root's, 0600, as a door run by root leaves it.
quorel::Descriptor rootsNode(const fs::path& path) {
  quorel::Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const mode_t previous = ::umask(0177);
  const int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(previous);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(::listen(fd.get(), 8), 0);
  return fd;
}

TEST(WatchCommand, TheListSaysWhichNodesThisUserMayNotWatch) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  const fs::path folder = dir.path() / "game";
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  const quorel::Descriptor node = rootsNode(folder / "vexlot-node1.sock");
  const auto asNobody = [] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
  };
  const fs::path scratch = dir.path() / "scratch";
  fs::create_directories(scratch);
  ASSERT_EQ(::chmod(scratch.c_str(), 0777), 0);

  const Ran list = runToEnd(folder, {"watch"}, scratch, asNobody);
  EXPECT_EQ(list.code, 1);
  EXPECT_EQ(list.out, "") << "not \"No live nodes\"";
  EXPECT_NE(list.err.find("vexlot watch: node 1: "), std::string::npos) << list.err;
  EXPECT_NE(list.err.find("Permission denied (only the door's own user or root may watch)"),
            std::string::npos)
      << list.err;
  const Ran one = runToEnd(folder, {"watch", "1"}, scratch, asNobody);
  EXPECT_EQ(one.code, 1);
  EXPECT_NE(one.err.find("Permission denied"), std::string::npos) << one.err;
}

// A node whose every connection is taken by peers that say nothing is still
// listed, as busy, rather than left out as if it were gone.
TEST(WatchCommand, ANodeWithNoRoomEvenToAnswerIsListedBusy) {
  TempDir dir;
  const fs::path folder = dir.path() / "game";
  fs::create_directories(folder);
  quorel::NodeMonitor::Options options;
  options.folder = folder.string();
  options.node = 3;
  std::string why;
  const std::unique_ptr<quorel::NodeMonitor> monitor = quorel::NodeMonitor::open(options, why);
  ASSERT_TRUE(monitor) << why;
  quorel::LocalScreen screen;
  const auto pass = [&] {
    monitor->present(screen);
    pollfd p{.fd = monitor->pollFd(), .events = POLLIN, .revents = 0};
    ::poll(&p, 1, 5);
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  monitor->path().copy(address.sun_path, sizeof address.sun_path - 1);
  std::vector<quorel::Descriptor> silent;
  for (int i = 0; i < 32; ++i) {
    silent.emplace_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(
        ::connect(silent.back().get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
        0);
    monitor->present(screen);
  }
  const Ran list = runToEnd(folder, {"watch"}, dir.path(), nullptr, pass);
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("\n   3  (busy: 32 connections, the most it takes)\n"), std::string::npos)
      << list.out;
}

// The node of the drop file, the socket's name, the list and `vexlot watch N`
// agree: a node past 32767 is read as 32767 and listens and is listed so; a
// negative one has no socket and says why once.
TEST(WatchProcess, TheDropFilesNodeIsTheNodeListedAndWatched) {
  struct Case {
    const char* node;
    const char* socket;  // nullptr: none
    const char* logged;  // nullptr: nothing
  };
  const Case cases[] = {
      {"99999", "vexlot-node32767.sock", nullptr},
      {"-5", nullptr,
       "Vexlot monitor: node -5 has no socket: vexlot watch takes nodes 0 to 32767 ON "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    Board board;
    std::vector<std::string> lines = splitLines(boardDoorSys());
    lines[3] = c.node;
    std::string doorSys;
    for (const std::string& line : lines) doorSys += line + "\n";
    TempDir::write(board.folders.node / "DOOR.SYS", doorSys);
    DoorRun run(board);
    ASSERT_TRUE(run.shows(22, "<Any Key>", kPatience + 3s)) << run.caller.dump();

    std::vector<std::string> sockets;
    for (const auto& entry : fs::directory_iterator(board.folders.game))
      if (entry.is_socket()) sockets.push_back(entry.path().filename().string());
    EXPECT_EQ(sockets, c.socket ? std::vector<std::string>{c.socket} : std::vector<std::string>{});
    const std::string log = TempDir::read(board.folders.game / "QUOREL.ERR");
    if (c.logged) {
      ASSERT_EQ(splitLines(log).size(), 1u) << log;
      EXPECT_TRUE(log.starts_with(c.logged)) << log;
    } else {
      EXPECT_EQ(log, "");
    }
    const Ran list = runToEnd(board.folders.game, {"watch"}, board.dir.path());
    EXPECT_EQ(list.code, 0) << list.err;
    if (c.socket) {
      EXPECT_TRUE(std::regex_search(list.out, std::regex("\n32767  Jane Caller "))) << list.out;
      Watcher watcher(board.folders.game, {"watch", "32767"}, board.dir.path() / "watch.err");
      EXPECT_TRUE(sameUpperRows(run, watcher)) << TempDir::read(watcher.err) << watcher.dump();
    } else {
      EXPECT_TRUE(list.out.starts_with("No live nodes in ")) << list.out;
    }
    run.caller.type(" ");
    EXPECT_TRUE(run.shows(23, "<Any Key>")) << "played on\n" << run.caller.dump();
  }
}

}  // namespace
}  // namespace vexlot
