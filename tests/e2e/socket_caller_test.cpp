// The built vexlot with its caller on a TCP socket the board left open, as
// Mystic, Talisman and Synchronet's socket doors hand a telnet call over: a
// DOOR32.SYS names the descriptor, there is no /FD, standard input is
// /dev/null.  The caller is a scripted telnet client on the other end of a
// loopback connection, whose terminal (libvterm, code page 437) answers the
// door's probes where its cursor really is.  It negotiates options in the
// middle of its answers, reports its window size (once split across two
// writes), types a 255 and Enter as telnet sends them.
//
// The same keys with the same VEXLOT_SEED are played by a caller on a
// pseudo-terminal under /FD: the telnet caller must see exactly what that
// one sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/os/descriptor.h"
#include "game/contest/player_file.h"
#include "support/door_process.h"
#include "support/model_caller.h"
#include "support/pseudo_terminal.h"
#include "support/telnet_client.h"
#include "support/temp_dir.h"
#include "support/terminal_model.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
namespace tn = quorel::testing::telnet;
using namespace std::chrono_literals;
using namespace vexlot::testing;
using quorel::Descriptor;
using quorel::testing::cellDifferences;
using quorel::testing::cellsOf;
using quorel::testing::LoopbackConnection;
using quorel::testing::PseudoTerminal;
using quorel::testing::ScreenCells;
using quorel::testing::TelnetClient;
using quorel::testing::TerminalCharset;
using quorel::testing::VtermScreen;

// The number the board's socket has in the door.
constexpr int kSocketHandle = 5;
constexpr const char* kSeed = "VEXLOT_SEED=20251219";

// The visit on the telnet session: a window-size report split across two
// writes at the intro, one whole with its WILL at the jackpot, a DONT among
// the keys at the standings; at the machine a 255 typed and erased before
// the spins.
std::vector<VisitStep> stepsToTheMachineByTelnet() {
  std::vector<VisitStep> steps = stepsToTheMachine();
  const std::string naws = tn::windowSize(80, 25);
  steps[1].telnetWrites = {naws.substr(0, 5), naws.substr(5) + " "};
  steps[2].telnetWrites = {tn::command(tn::kWill, tn::kWindowSize) + naws + " "};
  steps[3].telnetWrites = {tn::command(tn::kDont, tn::kEcho) + "P"};
  return steps;
}

// A 255 typed at the bet prompt and erased at once: once both keys are
// taken the bet's field is empty again with the cursor at its start.
std::vector<VisitStep> stepsOfA255Erased() {
  return {
      {"a 255 typed at the bet prompt and erased", "\xff\b",
       [](const VtermScreen& s) {
         return s.cell(17, 25).ch == U' ' && s.cursorRow() == 17 && s.cursorCol() == 25;
       }},
  };
}

std::vector<VisitStep> wholeVisit() {
  std::vector<VisitStep> steps = stepsToTheMachineByTelnet();
  for (auto part : {stepsOfA255Erased(), stepsOfSpins(3), stepsOfLeaving()})
    steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

// A board with a DOOR32.SYS for the caller on `handle`, the game folder
// ready.
struct SocketBoard {
  TempDir dir;
  BoardFolders folders = makeBoardFolders(dir.path(), "DOOR32.SYS");
  fs::path dropFile = folders.node / "DOOR32.SYS";
  fs::path errFile = dir.path() / "vexlot.err";
  explicit SocketBoard(int handle, int commType = 2) {
    TempDir::write(dropFile, boardDoor32Sys(commType, handle));
    // Art keeps blanks as byte 255 too (a blank in code page 437): the
    // intro gets three, which a telnet line must send doubled.
    const fs::path intro = folders.game / "intro.ans";
    TempDir::write(intro, "\xff\xff\xff" + TempDir::read(intro));
  }
};

// The telnet call: the door started on the board's end of a connection.
struct TelnetCall {
  explicit TelnetCall(int commType = 2) : board(kSocketHandle, commType) { start(); }
  SocketBoard board;
  LoopbackConnection connection = quorel::testing::connectOnLoopback();
  TelnetClient client{std::move(connection.caller)};
  TelnetModelCaller caller{client, TerminalCharset::kCp437};
  Child door;
  int startMinute = minuteOfDay();

  void start() {
    const Descriptor in(::open("/dev/null", O_RDONLY));
    const Descriptor out(
        ::open((board.dir.path() / "vexlot.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    door.addEnvironment(kSeed);
    door.passDescriptor(connection.board.get(), kSocketHandle);
    door.start(vexlotProgram(), {"node1.cfg"}, board.folders.game, -1, in.get(), out.get(),
               board.errFile);
  }

  void send(const VisitStep& step) {
    if (step.telnetWrites.empty()) {
      caller.type(step.keys);
      return;
    }
    for (size_t i = 0; i < step.telnetWrites.size(); ++i) {
      if (i > 0) {
        ASSERT_TRUE(quorel::testing::doorHasReadAll(connection.board.get(), kPatience))
            << step.name << ": the door did not read the first part";
      }
      client.sendRaw(step.telnetWrites[i]);
    }
  }

  // Everything the door sends until it has ended and the connection with
  // it: the test's own copy of the board's end goes first.
  std::optional<int> end() {
    const std::optional<int> exit = door.wait(Steady::now() + kPatience, [&] { caller.pump(); });
    connection.board.close();
    const auto deadline = Steady::now() + kPatience;
    while (!client.endedByDoor() && Steady::now() < deadline) caller.pump();
    return exit;
  }
};

// The reference: the same DOOR32.SYS and keys under /FD on a pseudo-terminal.
struct TerminalCall {
  SocketBoard board{kSocketHandle};
  PseudoTerminal pty{25, 80};
  PtyModelCaller caller{pty, TerminalCharset::kCp437};
  Child door;

  TerminalCall() {
    door.addEnvironment(kSeed);
    door.start(vexlotProgram(), {"node1.cfg", "/FD"}, board.folders.game, pty.terminalFd(), -1, -1,
               board.errFile);
  }
  std::optional<int> end() {
    const std::optional<int> exit = door.wait(Steady::now() + kPatience, [&] { caller.pump(); });
    caller.pump();
    return exit;
  }
};

// The bankroll the machine shows, at row 20 from column 25.
std::string bankrollShown(const ScreenCells& s) {
  std::string text;
  for (int c = 25; c <= s.cols; ++c) {
    const char32_t ch = s.cells[static_cast<size_t>(19 * s.cols + c - 1)].ch;
    if (ch == U' ') break;
    text += quorel::testing::utf8(ch);
  }
  return text;
}

// The first place where two streams part, with a little of each around it.
std::string whereTheyPart(const std::string& a, const std::string& b) {
  const size_t at =
      static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  const auto hex = [at](const std::string& s) {
    std::string out;
    for (size_t i = at >= 16 ? at - 16 : 0; i < std::min(s.size(), at + 16); ++i) {
      char two[4];
      std::snprintf(two, sizeof two, "%02X ", static_cast<uint8_t>(s[i]));
      out += two;
    }
    return out;
  };
  return "byte " + std::to_string(at) + " of " + std::to_string(a.size()) + "/" +
         std::to_string(b.size()) + "\n  " + hex(a) + "\n  " + hex(b);
}

// The drop file given back: the minutes left on line 9, every other line
// as the board wrote it, each ended by CR LF.
void expectDoor32SysWrittenBack(const fs::path& path, int startMinute, int commType = 2) {
  const std::string back = TempDir::read(path);
  const std::vector<std::string> was = splitLines(boardDoor32Sys(commType, kSocketHandle));
  const std::vector<std::string> now = splitLines(back);
  ASSERT_EQ(now.size(), was.size()) << back;
  size_t crLf = 0;
  for (size_t at = back.find("\r\n"); at != std::string::npos; at = back.find("\r\n", at + 2))
    ++crLf;
  EXPECT_EQ(crLf, now.size()) << "every line ended by CR LF\n" << back;
  EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), static_cast<long>(now.size())) << back;
  const int passed = (minuteOfDay() - startMinute + 1440) % 1440;
  for (size_t i = 0; i < was.size(); ++i) {
    if (i == 8) {
      const int minutesLeft = std::atoi(now[i].c_str());
      EXPECT_LE(minutesLeft, 45) << "line 9: " << now[i];
      EXPECT_GE(minutesLeft, 45 - passed - 1) << "line 9: " << now[i];
    } else {
      EXPECT_EQ(now[i], was[i]) << "line " << i + 1;
    }
  }
}

TEST(SocketCaller, ATelnetCallerSeesWhatACallerOnTheBoardsTerminalSees) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  const std::vector<VisitStep> steps = wholeVisit();

  TerminalCall reference;
  const std::vector<ScreenCells> expected = playSteps(
      reference.caller, steps, [&](const VisitStep& s) { reference.caller.type(s.keys); });
  const std::optional<int> referenceExit = reference.end();
  ASSERT_EQ(expected.size(), steps.size()) << "the visit on the terminal";
  ASSERT_EQ(referenceExit, 0) << TempDir::read(reference.board.errFile);

  TelnetCall call;
  const std::vector<ScreenCells> seen =
      playSteps(call.caller, steps, [&](const VisitStep& s) { call.send(s); });
  const std::optional<int> exit = call.end();
  ASSERT_EQ(exit, 0) << TempDir::read(call.board.errFile) << call.caller.dump();
  EXPECT_EQ(TempDir::read(call.board.errFile), "") << "nothing on standard error";
  EXPECT_EQ(TempDir::read(call.board.dir.path() / "vexlot.out"), "")
      << "nothing on standard output: the caller is on the socket";
  EXPECT_FALSE(fs::exists(call.board.folders.game / "QUOREL.ERR"))
      << TempDir::read(call.board.folders.game / "QUOREL.ERR");
  EXPECT_TRUE(call.client.endedByDoor()) << "the connection closed with the door";

  ASSERT_EQ(seen.size(), steps.size());
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(cellDifferences(expected[i], seen[i]), "") << steps[i].name;
  // Between the moments too: the same bytes once the telnet is out.
  const std::string& telnetData = call.caller.model().stream();
  const std::string& terminalData = reference.caller.model().stream();
  EXPECT_TRUE(telnetData == terminalData) << whereTheyPart(terminalData, telnetData);

  EXPECT_EQ(call.client.commandsFromDoor(), std::vector<std::string>{})
      << "the door negotiates nothing: the board has";
  EXPECT_GE(call.client.doubledIacs(), 3) << "the intro's three 255s, each as IAC IAC";
  const std::string& raw = call.client.received();
  EXPECT_EQ(std::count(raw.begin(), raw.end(), '\xff'), 2 * call.client.doubledIacs())
      << "every 255 doubled";
  EXPECT_EQ(call.caller.model().requestsAnswered(), 3)
      << "the ANSI question and the probe's two, answered with negotiations among them";
  EXPECT_GE(call.caller.negotiationsSent(), 2);

  expectDoor32SysWrittenBack(call.board.dropFile, call.startMinute);
  const PlayerTable saved = parsePlayerFile(TempDir::read(call.board.folders.game / "player.dat"));
  ASSERT_EQ(saved.players.size(), 1u);
  EXPECT_EQ(saved.players[0].name, "Jane Caller");
  EXPECT_EQ(saved.players[0].bankroll,
            amountOf(bankrollShown(seen[steps.size() - stepsOfLeaving().size() - 1])))
      << "the bankroll after the last spin";
}

// Each burst leaves at once, not after the caller's delayed acknowledgement
// of the one before: Nagle's algorithm is off on the board's end while the
// door has it, and the board gets its end back as it handed it over.
TEST(SocketCaller, NaglesAlgorithmIsOffOnTheBoardsSocketWhileTheDoorRunsAndBackAfter) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  const auto noDelay = [](int fd) {
    int on = -1;
    socklen_t size = sizeof on;
    EXPECT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size), 0);
    return on;
  };
  TelnetCall call;
  const int board = call.connection.board.get();
  std::vector<VisitStep> steps = stepsToTheMachineByTelnet();
  for (auto part : {stepsOfSpins(1), stepsOfLeaving()})
    steps.insert(steps.end(), part.begin(), part.end());
  const size_t atTheMachine = stepsToTheMachineByTelnet().size();
  int duringTheVisit = -1;
  const std::vector<ScreenCells> seen = playSteps(call.caller, steps, [&](const VisitStep& s) {
    if (&s == &steps[atTheMachine]) duringTheVisit = noDelay(board);
    call.send(s);
  });
  ASSERT_EQ(seen.size(), steps.size()) << call.caller.dump();
  EXPECT_EQ(duringTheVisit, 1) << "at the machine";
  const std::optional<int> exit =
      call.door.wait(Steady::now() + kPatience, [&] { call.caller.pump(); });
  ASSERT_EQ(exit, 0) << TempDir::read(call.board.errFile);
  EXPECT_EQ(noDelay(board), 0) << "as the board handed it over";
  call.connection.board.close();
}

TEST(SocketCaller, AConnectionClosedMidGameEndsTheDoorWithTheVisitSaved) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  std::vector<VisitStep> steps = stepsToTheMachineByTelnet();
  for (const VisitStep& spin : stepsOfSpins(1)) steps.push_back(spin);

  TelnetCall call;
  const std::vector<ScreenCells> seen =
      playSteps(call.caller, steps, [&](const VisitStep& s) { call.send(s); });
  ASSERT_EQ(seen.size(), steps.size());
  const double bankroll = amountOf(fieldAt(call.caller.screen(), 20, 25));
  ASSERT_GT(bankroll, 0) << call.caller.dump();

  // The caller's client goes, at the bet prompt; the board's end stays open
  // only in the door.
  call.connection.board.close();
  call.client.close();
  const std::optional<int> exit = call.door.wait(Steady::now() + kPatience, nullptr);
  ASSERT_TRUE(exit.has_value()) << "still running after the connection closed";
  EXPECT_EQ(*exit, 0) << TempDir::read(call.board.errFile);
  EXPECT_FALSE(fs::exists(call.board.folders.game / "QUOREL.ERR"))
      << TempDir::read(call.board.folders.game / "QUOREL.ERR");

  const PlayerTable saved = parsePlayerFile(TempDir::read(call.board.folders.game / "player.dat"));
  ASSERT_EQ(saved.players.size(), 1u);
  EXPECT_EQ(saved.players[0].name, "Jane Caller");
  EXPECT_EQ(saved.players[0].bankroll, bankroll) << "the bankroll the screen showed";
  expectDoor32SysWrittenBack(call.board.dropFile, call.startMinute);
}

// WWIV's socket chain on Linux: comm type 0 on line 1, the caller's telnet
// socket open as the handle on line 2, /dev/null for standard input.  The
// socket is the line, with telnet, as comm type 2 would make it.
TEST(SocketCaller, WwivsSocketChainPlaysOnTheSocketItsCommType0Names) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  std::vector<VisitStep> steps = stepsToTheMachineByTelnet();
  for (auto part : {stepsOfSpins(2), stepsOfLeaving()})
    steps.insert(steps.end(), part.begin(), part.end());

  TelnetCall call(/*commType=*/0);
  const std::vector<ScreenCells> seen =
      playSteps(call.caller, steps, [&](const VisitStep& s) { call.send(s); });
  const std::optional<int> exit = call.end();
  ASSERT_EQ(seen.size(), steps.size()) << TempDir::read(call.board.errFile) << call.caller.dump();
  ASSERT_EQ(exit, 0) << TempDir::read(call.board.errFile);
  EXPECT_EQ(TempDir::read(call.board.errFile), "");
  EXPECT_EQ(TempDir::read(call.board.dir.path() / "vexlot.out"), "")
      << "nothing on standard output: the caller is on the socket";
  EXPECT_GE(call.client.doubledIacs(), 3) << "telnet on the line: the intro's 255s doubled";
  EXPECT_TRUE(call.client.endedByDoor());

  expectDoor32SysWrittenBack(call.board.dropFile, call.startMinute, /*commType=*/0);
  const PlayerTable saved = parsePlayerFile(TempDir::read(call.board.folders.game / "player.dat"));
  ASSERT_EQ(saved.players.size(), 1u);
  EXPECT_EQ(saved.players[0].bankroll,
            amountOf(bankrollShown(seen[steps.size() - stepsOfLeaving().size() - 1])));
}

// A handle that is no connected stream socket stops the door at start-up,
// before any caller's byte, with the reason for the sysop.
TEST(SocketCaller, AHandleThatIsNoConnectedSocketIsAStartUpError) {
  struct Case {
    const char* name;
    int handle;
    std::function<Descriptor(const fs::path& dir)> open;  // none: the number stays closed
    const char* reason;
  };
  const auto socketOf = [](int type, bool listening) {
    Descriptor s(::socket(AF_INET, type, 0));
    if (listening) {
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      EXPECT_EQ(::bind(s.get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
      EXPECT_EQ(::listen(s.get(), 1), 0);
    }
    return s;
  };
  const Case cases[] = {
      {"a regular file", 7,
       [](const fs::path& dir) {
         return Descriptor(::open((dir / "notes.txt").c_str(), O_RDWR | O_CREAT, 0644));
       },
       "regular file"},
      {"a closed number", 37, nullptr, "not open"},
      {"a datagram socket", 7, [&](const fs::path&) { return socketOf(SOCK_DGRAM, false); },
       "datagram"},
      {"a listening socket", 7, [&](const fs::path&) { return socketOf(SOCK_STREAM, true); },
       "not connected"},
  };
  // All at once: each stops with the sysop's two seconds to read the error.
  struct Start {
    std::unique_ptr<SocketBoard> board;
    Descriptor handed;
    Child door;
  };
  std::vector<Start> starts(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Start& s = starts[i];
    s.board = std::make_unique<SocketBoard>(c.handle);
    if (c.open) s.handed = c.open(s.board->dir.path());
    const Descriptor in(::open("/dev/null", O_RDONLY));
    const Descriptor out(::open("/dev/null", O_WRONLY));
    if (s.handed.isOpen()) s.door.passDescriptor(s.handed.get(), c.handle);
    s.door.start(vexlotProgram(), {"node1.cfg"}, s.board->folders.game, -1, in.get(), out.get(),
                 s.board->errFile);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const SocketBoard& board = *starts[i].board;
    SCOPED_TRACE(c.name);
    const std::optional<int> exit = starts[i].door.wait(Steady::now() + kPatience, nullptr);
    ASSERT_TRUE(exit.has_value()) << "still running";
    EXPECT_EQ(*exit, 0) << "ERRTEXT at start-up: no exit code set yet";

    const std::string err = TempDir::read(board.errFile);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line\n" << err;
    EXPECT_TRUE(err.ends_with("\n")) << err;
    EXPECT_NE(err.find("handle " + std::to_string(c.handle)), std::string::npos) << err;
    EXPECT_NE(err.find("line 2 of " + board.dropFile.string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    const std::string log = TempDir::read(board.folders.game / "QUOREL.ERR");
    EXPECT_NE(log.find("ERROR #  68  in Line 32 "), std::string::npos) << log;
    EXPECT_EQ(TempDir::read(board.dropFile), boardDoor32Sys(2, c.handle)) << "nothing written back";
  }
}

}  // namespace
}  // namespace vexlot
