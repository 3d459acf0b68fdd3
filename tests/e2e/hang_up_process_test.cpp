// The real program cut off from outside: the sysop's own terminal in local
// play closing or getting SIGHUP or SIGTERM, and a board's local login under
// /FD.  Each must end the door within a second, the way a lost carrier ends
// a caller's visit: the visit saved when a game had started, the terminal
// given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "game/contest/player_file.h"
#include "support/door_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vexlot::testing;
using quorel::testing::PseudoTerminal;
using quorel::testing::VtermScreen;

// How the door is cut off.
enum class Cut { kSigterm, kSighup, kTerminalClosed };

const char* nameOf(Cut cut) {
  switch (cut) {
    case Cut::kSigterm:
      return "SIGTERM";
    case Cut::kSighup:
      return "SIGHUP";
    case Cut::kTerminalClosed:
      return "the terminal closed";
  }
  return "";
}

void cutOff(Cut cut, Child& door, PseudoTerminal& pty) {
  switch (cut) {
    case Cut::kSigterm:
      door.signal(SIGTERM);
      break;
    case Cut::kSighup:
      door.signal(SIGHUP);
      break;
    case Cut::kTerminalClosed:
      pty.closeOtherEnd();
      break;
  }
}

// The sysop's terminal in local play: the door draws its local screen there
// in UTF-8, so libvterm takes the bytes as they come.
class SysopSeat {
 public:
  explicit SysopSeat(PseudoTerminal& pty) : pty_(pty) {}
  // Until one of `texts` is on the screen.
  bool waitFor(std::initializer_list<std::string_view> texts) {
    const auto deadline = Steady::now() + kPatience;
    for (;;) {
      screen_.feed(pty_.drain(15ms));
      for (int row = 1; row <= screen_.rows(); ++row)
        for (const std::string_view text : texts)
          if (rowHas(screen_, row, text)) return true;
      if (Steady::now() >= deadline) return false;
    }
  }
  std::string dump() const {
    std::string text;
    for (int row = 1; row <= screen_.rows(); ++row) text += screen_.rowText(row) + "\n";
    return text;
  }

 private:
  PseudoTerminal& pty_;
  VtermScreen screen_{25, 80};
};

bool sysopSaved(const fs::path& game) {
  if (!fs::exists(game / "player.dat")) return false;
  const PlayerTable table = parsePlayerFile(TempDir::read(game / "player.dat"));
  return table.players.size() == 1 && table.players[0].name == "Sysop";
}

TEST(LocalPlayCut, EndsWithinASecondAndSavesTheGameStarted) {
  for (const Cut cut : {Cut::kSigterm, Cut::kSighup, Cut::kTerminalClosed}) {
    for (const bool inGame : {false, true}) {
      SCOPED_TRACE(std::string(nameOf(cut)) + (inGame ? " at the machine" : " at the intro"));
      TempDir dir;
      const BoardFolders folders = makeBoardFolders(dir.path());
      PseudoTerminal pty(25, 80);
      const termios before = pty.modes();
      SysopSeat seat(pty);
      Child door;
      door.start(vexlotProgram(), {"LOCAL"}, folders.game, pty.terminalFd(), -1, -1,
                 dir.path() / "vexlot.err");
      ASSERT_TRUE(seat.waitFor({"<Any Key>"})) << seat.dump();
      if (inGame) {
        pty.type(" ");
        ASSERT_TRUE(seat.waitFor({"Jackpot Paid"})) << seat.dump();
        pty.type(" ");
        ASSERT_TRUE(seat.waitFor({"Play or Quit"})) << seat.dump();
        pty.type("P");
        ASSERT_TRUE(seat.waitFor({"Bankroll"})) << seat.dump();
        pty.type("100\r");
        ASSERT_TRUE(seat.waitFor({"Lose $100", "Win $"})) << seat.dump();
      }

      cutOff(cut, door, pty);
      const auto cutAt = Steady::now();
      const std::optional<int> exit =
          door.wait(cutAt + 1s, [&] { pty.drain(std::chrono::milliseconds(5)); });
      ASSERT_TRUE(exit.has_value()) << "still running a second after the cut";
      EXPECT_EQ(*exit, 0) << TempDir::read(dir.path() / "vexlot.err");
      EXPECT_EQ(sysopSaved(folders.game), inGame) << "the visit saved once a game had started";
      if (cut != Cut::kTerminalClosed) {
        EXPECT_TRUE(quorel::testing::sameModes(pty.modes(), before)) << "the terminal given back";
      }
    }
  }
}

// A board's node terminal under /FD with a DOOR.SYS whose line 1 is a local
// login's or no port at all: the person there is the caller all the same.
TEST(FossilLocalLogin, TheCallerOnStandardIoIsServedAndCanHangUp) {
  for (const char* port : {"COM0:", "COM0", "COMX:"}) {
    SCOPED_TRACE(port);
    TempDir dir;
    const BoardFolders folders = makeBoardFolders(dir.path());
    TempDir::write(folders.node / "DOOR.SYS", boardDoorSys(port));
    PseudoTerminal pty(25, 80);
    Caller caller(pty);
    Child door;
    door.start(vexlotProgram(), {"node1.cfg", "/FD"}, folders.game, pty.terminalFd(), -1, -1,
               dir.path() / "vexlot.err");
    ASSERT_TRUE(caller.waitFor([](const VtermScreen& s) { return rowHas(s, 22, "<Any Key>"); },
                               kPatience + 3s))
        << "the intro reaches the person on standard I/O\n"
        << caller.dump();

    pty.closeOtherEnd();
    const std::optional<int> exit = door.wait(Steady::now() + 1s, nullptr);
    ASSERT_TRUE(exit.has_value()) << "still running a second after the hang-up";
    EXPECT_EQ(*exit, 0) << "an ordinary end";
    EXPECT_EQ(splitLines(TempDir::read(folders.node / "DOOR.SYS"))[0], port)
        << "DOOR.SYS written back as after any hang-up";
  }
}

TEST(SerialLinePort, ALine1ThatNamesNoPortIsAClearStartUpError) {
  TempDir dir;
  const BoardFolders folders = makeBoardFolders(dir.path());
  TempDir::write(folders.node / "DOOR.SYS", boardDoorSys("COMX:"));
  // Nothing on standard I/O: no sysop's terminal, no board's driver.
  const int in = ::open("/dev/null", O_RDONLY), out = ::open("/dev/null", O_WRONLY);
  Child door;
  door.start(vexlotProgram(), {"node1.cfg"}, folders.game, -1, in, out, dir.path() / "vexlot.err");
  ::close(in);
  ::close(out);
  const std::optional<int> exit = door.wait(Steady::now() + kPatience, nullptr);
  ASSERT_TRUE(exit.has_value());
  const std::string err = TempDir::read(dir.path() / "vexlot.err");
  EXPECT_NE(err.find("line 1 of " + (folders.node / "DOOR.SYS").string() + " is \"COMX:\""),
            std::string::npos)
      << err;
  EXPECT_NE(TempDir::read(folders.game / "QUOREL.ERR").find("ERROR #  68  in Line 30 "),
            std::string::npos);
}

}  // namespace
}  // namespace vexlot
