// A whole visit in one test: a game folder with the shipped screens, a
// configuration file and the board's DOOR.SYS; the door on a virtual clock
// with a caller who answers what the door shows; and a run that starts the
// program the way vexlot's main does and ends with its exit code.
//
//   VisitFixture v(VEXLOT_SOURCE_DIR "/assets");
//   v.answer("<Any Key>", " ").answer("<Any Key>", " ").answer("Play or Quit", "Q");
//   EXPECT_EQ(v.run(), 0);
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "door/lifecycle/door_init.h"
#include "door/os/clock.h"
#include "door/os/input_waiter.h"
#include "door/terminal/local_screen.h"
#include "game/game.h"
#include "support/fake_link.h"
#include "support/scripted_caller.h"
#include "support/temp_dir.h"
#include "support/virtual_clock.h"
#include "support/vterm_screen.h"

namespace vexlot::testing {

// The caller's terminal as it stood at one moment.
class CallerView {
 public:
  explicit CallerView(const quorel::testing::VtermScreen& screen);

  // `length` cells of a row from `col` (both from 1), as UTF-8.
  std::string text(int row, int col, int length) const;
  // A whole row without the blanks around its text.
  std::string row(int row) const;
  // The text stands somewhere on the screen, within one row.
  bool shows(std::string_view text) const;
  // Every row, for a failure message.
  std::string dump() const;

 private:
  std::vector<std::string> rows_;  // UTF-8, one cell a character
  std::vector<std::u32string> cells_;
};

class VisitFixture {
 public:
  // `screens` is the folder of the shipped screen files.  The caller
  // arrives on Tuesday 22 December 2026 at 14:30.
  explicit VisitFixture(const std::filesystem::path& screens,
                        quorel::LocalTime start = quorel::makeLocalTime(2026, 12, 22, 14, 30, 0));
  VisitFixture(const VisitFixture&) = delete;
  VisitFixture& operator=(const VisitFixture&) = delete;

  // The game folder, the current directory while the test runs.  It holds
  // the shipped screens; player.dat is written by the test when it needs one.
  TempDir dir;
  const std::filesystem::path doorSysPath;
  const std::filesystem::path configPath;
  const std::filesystem::path ansiBulletinPath;
  const std::filesystem::path plainBulletinPath;

  // What the board wrote, one entry a line; written out by run(), so a test
  // may change a line first.  DOOR.SYS in its 52-line form.
  std::vector<std::string> doorSys;
  // The eight lines of the configuration file.  Lines 5 and 8 (turns per
  // day, make-up games) are the ones tests change.
  std::vector<std::string> config;

  quorel::VirtualClock clock;
  quorel::LocalScreen screen;
  quorel::FakeLink link;
  quorel::testing::FakeKeyboard keyboard;
  quorel::testing::ScriptedCaller script{clock, link, keyboard};

  // The caller's side.  Each answer waits until the door has shown `after`
  // (escape sequences aside) since the caller's previous answer, and is
  // typed once the door next waits for input, `seconds` later.  An empty
  // `after` answers the next prompt, whatever it shows.
  VisitFixture& answer(std::string after, std::string keys, double seconds = 2);
  // The same answer at each of the next `count` prompts.
  VisitFixture& answerEach(int count, std::string keys, double seconds = 2);
  // The caller hangs up once `after` has shown.
  VisitFixture& hangUp(std::string after, double seconds = 2);
  // The sysop presses `key` (a DOS key string: "\0B" is F8) once `after`
  // has shown.
  VisitFixture& sysopPresses(std::string after, std::string key, double seconds = 2);

  // The machine's draws: each spin shows the next window, nine symbols by
  // rows (F face, S sun, P spade, 7 sevens, $ dollars, B bar, J wild; blanks
  // are skipped), and never a jackpot.  Without one queued a spin shows
  // kLosingWindow, on which no line wins.
  static constexpr std::string_view kLosingWindow = "FSP 7$B SPF";
  std::deque<std::string> windows;
  int spins() const { return spins_; }

  // Writes the configuration file and DOOR.SYS, then runs the program with
  // the configuration file and `switches` on its command line.  Returns the
  // exit code the program ends with.
  int run(std::string switches = "/FD");

  // After the run.
  // The caller's screen at each answer, as the caller saw it when typing.
  const std::vector<CallerView>& views() const { return views_; }
  // The caller's screen when the program ended.
  CallerView finalView() const { return CallerView(callerScreen_); }
  // The answers that reached the door.
  size_t answersGiven() const { return shownAtAnswer_.size(); }
  // Everything the caller received, escape sequences removed; and what of
  // it came after the caller's answer number `index` (from 0).
  const std::string& shownText() const { return shown_; }
  std::string shownAfter(size_t index) const;
  // How the door drove the caller's line: start-up's choice.
  std::optional<quorel::LineMode> lineMode;
  // The bytes sent to the caller after the carrier was lost.
  std::string sentAfterHangUp() const;
  // Runs when the caller's hang-up reaches the door, before the door sees it.
  std::function<void()> atHangUp;

  // A file's lines, each ended by CR LF; a missing file gives none.
  static std::vector<std::string> linesOf(const std::filesystem::path& path);
  static std::string read(const std::filesystem::path& path) { return TempDir::read(path); }
  static void write(const std::filesystem::path& path, std::string_view bytes);
  // Lines joined, each ended by CR LF, as the game and the board write them.
  static std::string crlfLines(const std::vector<std::string>& lines);

 private:
  class Waiter final : public quorel::InputWaiter {
   public:
    explicit Waiter(VisitFixture& visit) : visit_(visit) {}
    void waitForInput(quorel::LocalTime deadline, std::initializer_list<int> fds) override;

   private:
    VisitFixture& visit_;
  };
  struct Step {
    std::string after;
    std::string keys;
    double seconds;
    bool hangUp;
    bool bySysop = false;
  };

  void onSend(std::string_view bytes);
  double draw();

  Waiter waiter_{*this};

 public:
  // The door waits through the caller above, so it comes after it.
  quorel::Door door{{.clock = clock, .screen = screen, .waiter = &waiter_}};
  Game game{door};

 private:
  quorel::StartupEnvironment environment_;
  quorel::testing::VtermScreen callerScreen_;

  std::vector<Step> steps_;
  size_t next_ = 0;
  std::optional<quorel::LocalTime> dueAt_;  // the answer on its way
  std::string seen_;                        // shown since the last answer arrived
  std::string shown_;
  std::vector<size_t> shownAtAnswer_;
  std::optional<size_t> sentAtHangUp_;
  std::vector<CallerView> views_;

  int draws_ = 0;
  int spins_ = 0;
  std::string window_;
};

}  // namespace vexlot::testing
