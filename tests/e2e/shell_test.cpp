// The sysop's shell for real: the built door in local play on a pseudo-
// terminal that is its controlling terminal, as a sysop's console is; F5,
// a shell that runs commands, `exit`, and the door's screen back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/os/sysop_terminal.h"
#include "door/terminal/local_screen.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using testing::PseudoTerminal;
using testing::sameModes;
using testing::VtermScreen;
using vexlot::testing::TempDir;
using Steady = std::chrono::steady_clock;

const std::string kF5 = "\x1b[15~";
const std::string kF8 = "\x1b[19~";
// A descriptor the door is started with; the shell must not get it.
constexpr int kInheritedFd = 37;

// Whether a process named `name` runs with `terminal` as its controlling
// terminal: /proc/PID/stat's seventh field is its terminal's device.
bool runsOnTerminal(std::string_view name, int terminal) {
  struct stat device {};
  if (::fstat(terminal, &device) != 0) return false;
  const auto wanted = static_cast<unsigned>(device.st_rdev);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::ifstream file(entry.path() / "stat");
    std::string line;
    if (!std::getline(file, line)) continue;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (std::string_view(line).substr(open + 1, close - open - 1) != name) continue;
    char state = 0;
    int ppid = 0, pgrp = 0, session = 0;
    unsigned tty = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d %d %d %u", &state, &ppid, &pgrp, &session,
                    &tty) != 5)
      continue;
    // The kernel packs the device as major in bits 8-19, minor in 0-7 and 20-31.
    const unsigned major = (tty >> 8) & 0xfff, minor = (tty & 0xff) | ((tty >> 12) & 0xfff00);
    if (major == ::major(wanted) && minor == ::minor(wanted)) return true;
  }
  return false;
}

// One run of the door, in a game folder of its own.
class DoorOnTerminal {
 public:
  DoorOnTerminal() = default;
  DoorOnTerminal(const DoorOnTerminal&) = delete;
  DoorOnTerminal& operator=(const DoorOnTerminal&) = delete;
  ~DoorOnTerminal() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }

  void start(const std::string& shell) {
    const std::string program = VEXLOT_BINARY_DIR "/vexlot";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    std::filesystem::copy_file(VEXLOT_SOURCE_DIR "/assets/intro.ans", dir_.path() / "intro.ans");
    found_ = pty_.modes();
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      const int fd = pty_.terminalFd();
      ::setsid();
      ::ioctl(fd, TIOCSCTTY, 0);
      ::dup2(fd, 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::dup2(::open("/dev/null", O_RDONLY), kInheritedFd);
      ::setenv("SHELL", shell.c_str(), 1);
      ::setenv("PS1", "shell> ", 1);
      ::unsetenv("ENV");
      ::execl(program.c_str(), "vexlot", "LOCAL", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
  }

  // Reads what the terminal is sent until `done` holds; false after 5 s.
  bool waitFor(const std::function<bool()>& done) {
    const auto deadline = Steady::now() + std::chrono::seconds(5);
    while (!done()) {
      if (Steady::now() > deadline) return false;
      const std::string got = pty_.drain(std::chrono::milliseconds(20));
      screen_.feed(got);
      shown_ += got;
    }
    return true;
  }
  bool shownSince(size_t from, const std::string& text) {
    return waitFor([&] { return shown_.find(text, from) != std::string::npos; });
  }
  bool rowShows(int row, const std::string& text) {
    return waitFor([&] { return screen_.rowText(row).find(text) != std::string::npos; });
  }
  std::vector<std::string> upperRows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 23; ++row) rows.push_back(screen_.rowText(row));
    return rows;
  }

  // The exit status once the door ends; -1 if it does not within 5 s.
  int finish() {
    int status = 0;
    const bool ended = waitFor([&] { return ::waitpid(child_, &status, WNOHANG) == child_; });
    if (!ended) return -1;
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  PseudoTerminal& pty() { return pty_; }
  const termios& found() const { return found_; }
  VtermScreen& screen() { return screen_; }
  std::string& shown() { return shown_; }

 private:
  TempDir dir_;
  PseudoTerminal pty_;
  termios found_{};
  pid_t child_ = -1;
  VtermScreen screen_;
  std::string shown_;
};

TEST(ShellOnTerminal, F5RunsTheShellAndExitComesBackToTheDoor) {
  struct Case {
    const char* name;
    std::string shell;
  };
  const Case cases[] = {
      {"$SHELL", "/bin/sh"},
      {"a $SHELL that cannot be run: /bin/sh instead", "/no/such/shell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorOnTerminal door;
    door.start(c.shell);
    PseudoTerminal& pty = door.pty();
    const std::string& shown = door.shown();

    ASSERT_TRUE(door.rowShows(22, "<Any Key>")) << shown;
    ASSERT_TRUE(door.rowShows(25, "HOME=Help"));
    const std::vector<std::string> before = door.upperRows();
    const termios doorModes = pty.modes();
    ASSERT_FALSE(doorModes.c_lflag & ICANON) << "the door has the terminal raw";

    size_t mark = shown.size();
    pty.type(kF5);
    ASSERT_TRUE(door.shownSince(mark, "shell> ")) << shown.substr(mark);
    EXPECT_TRUE(sameModes(pty.modes(), door.found())) << "handed over in the modes it was found in";
    EXPECT_FALSE(door.screen().altScreen()) << "the shell is on the terminal's own screen";

    mark = shown.size();
    pty.type("echo ok-$((6*7)) $(ls /proc/self/fd | tr '\\n' ' ')\n");
    ASSERT_TRUE(door.shownSince(mark, "ok-42 "))
        << "the shell ran the command: " << shown.substr(mark);
    EXPECT_TRUE(door.shownSince(mark, "ok-42 0 1 2 3\r\n"))
        << "only the terminal is open in it: " << shown.substr(mark);

    // An interrupt typed in the shell is the shell's, not the door's.
    mark = shown.size();
    pty.type("sleep 30\n");
    // Only once the command runs is the interrupt the shell's command's.
    const auto deadline = Steady::now() + std::chrono::seconds(5);
    while (!runsOnTerminal("sleep", pty.terminalFd()) && Steady::now() < deadline)
      ::usleep(1000);
    ASSERT_TRUE(runsOnTerminal("sleep", pty.terminalFd())) << shown.substr(mark);
    pty.type("\x03");
    ASSERT_TRUE(door.shownSince(mark, "shell> ")) << shown.substr(mark);
    pty.type("exit\n");

    ASSERT_TRUE(door.rowShows(3, "I'm back. Thanks for waiting!")) << shown.substr(mark);
    EXPECT_TRUE(door.screen().altScreen());
    EXPECT_TRUE(sameModes(pty.modes(), doorModes)) << "taken again in the door's modes";
    EXPECT_TRUE(door.rowShows(23, "Press (ENTER) to Continue"));
    EXPECT_TRUE(door.rowShows(25, "HOME=Help")) << "the status lines drawn again";

    pty.type("\r");
    EXPECT_TRUE(door.waitFor([&] { return door.upperRows() == before; }))
        << "the screen before the shell";

    pty.type(kF8);
    EXPECT_EQ(door.finish(), 0);
    EXPECT_TRUE(sameModes(pty.modes(), door.found())) << "given back as found at the end";
  }
}

// For the child of a death test: a failed check on stderr and in the exit
// status.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "failed: %s\n", what);
  std::_Exit(1);
}

// The hand-over itself: while the shell has the terminal, nothing of the
// door's may draw on it or take it back, not even the SIGCONT that a door
// stopped and continued takes it again on.  Run where the terminal is the
// door's controlling terminal and the door its foreground job, as for a
// sysop at a console.
TEST(SysopTerminalLending, TheDoorKeepsOffTheTerminalUntilItTakesItBack) {
  PseudoTerminal pty;
  const termios found = pty.modes();
  const int fd = pty.terminalFd();
  EXPECT_EXIT(
      {
        ::setsid();
        check(::ioctl(fd, TIOCSCTTY, 0) == 0, "controlling terminal");
        auto terminal = SysopTerminal::open(fd, fd);
        check(terminal != nullptr, "open");
        LocalScreen screen;
        screen.writeCons("door screen");
        terminal->present(screen);
        pty.drain();

        terminal->suspend();
        check(sameModes(pty.modes(), found), "lent in the modes it was found in");
        check(pty.drain().find("\x1b[?1049l") != std::string::npos, "off the alternate screen");
        screen.writeCons(" changed");
        terminal->present(screen);
        ::raise(SIGCONT);
        terminal->present(screen);
        check(pty.drain().empty(), "nothing drawn while lent");
        check(sameModes(pty.modes(), found), "not taken back by the continue");
        check(terminal->pollFd() == -1, "the shell's keys are not the door's");

        terminal->resume();
        check(!(pty.modes().c_lflag & ICANON), "raw again");
        terminal->present(screen);
        VtermScreen term;
        term.feed("what the shell left");
        term.feed(pty.drain());
        check(term.altScreen(), "on the alternate screen again");
        check(term.rowText(1).substr(0, 20) == "door screen changed ", "drawn whole");
        terminal->restore();
        check(sameModes(pty.modes(), found), "given back at the end");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorel
