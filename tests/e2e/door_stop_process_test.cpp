// The door's own stops on the real program: the sysop's F8 on the terminal
// of local play and from `vexlot watch`, and the caller's time used up (the
// sysop takes the last minutes from the watcher).  Each keeps the visit as a
// lost carrier does: player.dat holds the bankroll the screen last showed
// and both bulletins are rewritten.  (The idle time-out takes 4.5 minutes
// of the real clock; it is played on the virtual clock in the visit tests.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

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

const std::string kF8 = "\x1b[19~";
const std::string kDown = "\x1b[B";

// What a stream shows, without its escape sequences.
std::string textOf(const std::string& stream) {
  return std::regex_replace(stream, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "");
}

// A terminal the test reads and types on: the caller's (code page 437, the
// probe answered) or the sysop's (UTF-8, taken as it comes).
class Seat {
 public:
  Seat(PseudoTerminal& pty, bool sysops) : pty_(pty), caller_(pty), sysops_(sysops) {}
  const VtermScreen& screen() const { return sysops_ ? screen_ : caller_.screen(); }
  void pump() {
    if (!sysops_) return caller_.pump();
    const std::string got = pty_.drain(15ms);
    stream_ += got;
    screen_.feed(got);
  }
  const std::string& stream() const { return sysops_ ? stream_ : caller_.stream(); }
  bool waitFor(std::string_view text) {
    const auto deadline = Steady::now() + kPatience + 3s;
    for (;;) {
      pump();
      for (int row = 1; row <= 25; ++row)
        if (rowHas(screen(), row, text)) return true;
      if (Steady::now() >= deadline) return false;
    }
  }
  void type(std::string_view keys) { pty_.type(keys); }
  std::string dump() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += screen().rowText(row) + "|\n";
    return text;
  }

 private:
  PseudoTerminal& pty_;
  Caller caller_;
  VtermScreen screen_{25, 80};
  std::string stream_;
  bool sysops_;
};

// From the intro to two settled spins at the machine; the bankroll shown.
double playTwoSpins(Seat& seat) {
  EXPECT_TRUE(seat.waitFor("<Any Key>")) << seat.dump();
  seat.type(" ");
  EXPECT_TRUE(seat.waitFor("Jackpot Paid")) << seat.dump();
  seat.type(" ");
  EXPECT_TRUE(seat.waitFor("Play or Quit")) << seat.dump();
  seat.type("P");
  for (const int turnsLeft : {24, 23}) {
    EXPECT_TRUE(seat.waitFor("Bankroll")) << seat.dump();
    seat.type("100\r");
    const auto deadline = Steady::now() + kPatience;
    while (fieldAt(seat.screen(), 15, 42) != std::to_string(turnsLeft) && Steady::now() < deadline)
      seat.pump();
  }
  EXPECT_EQ(fieldAt(seat.screen(), 15, 42), "23") << seat.dump();
  return amountOf(fieldAt(seat.screen(), 20, 25));
}

struct Stop {
  const char* name;
  bool local;               // the sysop plays LOCAL at the terminal; else /FD and a watcher
  const char* minutesLeft;  // DOOR.SYS line 19
  std::vector<std::string> sysopKeys;
  const char* message;  // what the door says to the caller before it goes
  const char* player;
};

TEST(DoorStopProcess, EveryStopOfTheDoorsOwnKeepsTheVisit) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  const Stop stops[] = {
      // The sysop's terminal is drawn as a frame diff: its texts are not whole
      // in the stream.
      {"F8 on the terminal of local play", true, "45", {kF8}, nullptr, "Sysop"},
      {"F8 from vexlot watch", false, "45", {kF8}, "Thank you for using Vexlot", "Jane Caller"},
      {"the time used up",
       false,
       "3",
       {kDown, kDown},
       "Sorry, but your time has expired!",
       "Jane Caller"},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    TempDir dir;
    const BoardFolders folders = makeBoardFolders(dir.path());
    std::vector<std::string> doorSys = splitLines(boardDoorSys());
    doorSys.at(18) = stop.minutesLeft;
    TempDir::write(folders.node / "DOOR.SYS", lines(doorSys, "\n"));
    TempDir::write(folders.game / "topten.txt", "last week's bulletin\r\n");

    PseudoTerminal pty(25, 80);
    Seat seat(pty, stop.local);
    Child door;
    door.start(vexlotProgram(), {"node1.cfg", stop.local ? "LOCAL" : "/FD"}, folders.game,
               pty.terminalFd(), -1, -1, dir.path() / "vexlot.err");
    const double shown = playTwoSpins(seat);
    ASSERT_GT(shown, 0) << seat.dump();

    // The sysop's keys: on the door's own terminal, or on a watcher's.
    PseudoTerminal watcherPty(25, 80);
    Child watcher;
    std::function<void()> pumpWatcher = [] {};
    if (stop.local) {
      for (const std::string& key : stop.sysopKeys) seat.type(key);
    } else {
      watcher.start(vexlotProgram(), {"watch", "1"}, folders.game, watcherPty.terminalFd(), -1, -1,
                    dir.path() / "watch.err");
      std::string watched;
      const auto deadline = Steady::now() + kPatience;
      while (watched.find("Bankroll") == std::string::npos && Steady::now() < deadline)
        watched += watcherPty.drain(15ms);
      ASSERT_NE(watched.find("Bankroll"), std::string::npos) << "the watcher shows the machine";
      pumpWatcher = [&] { watcherPty.drain(std::chrono::milliseconds(2)); };
      for (const std::string& key : stop.sysopKeys) watcherPty.type(key);
    }

    const std::optional<int> exit = door.wait(Steady::now() + kPatience + 3s, [&] {
      seat.pump();
      pumpWatcher();
    });
    ASSERT_TRUE(exit.has_value()) << "the door did not end\n" << seat.dump();
    EXPECT_EQ(*exit, 0) << TempDir::read(dir.path() / "vexlot.err");
    seat.pump();
    if (stop.message != nullptr) {
      EXPECT_NE(textOf(seat.stream()).find(stop.message), std::string::npos) << seat.dump();
    }

    const PlayerTable saved = parsePlayerFile(TempDir::read(folders.game / "player.dat"));
    ASSERT_EQ(saved.players.size(), 1u) << TempDir::read(folders.game / "player.dat");
    EXPECT_EQ(saved.players[0].name, stop.player);
    EXPECT_EQ(saved.players[0].bankroll, shown) << "the bankroll the screen showed last";
    const std::string plain = TempDir::read(folders.game / "topten.txt");
    EXPECT_NE(plain.find(stop.player), std::string::npos) << "the bulletin rewritten\n" << plain;
    EXPECT_NE(TempDir::read(folders.game / "topten.ans").find(stop.player), std::string::npos);
  }
}

}  // namespace
}  // namespace vexlot
