// The built programs run for real, as a board runs them: a child process
// with its standard input and output on a pseudo-terminal (or pipes), and
// the caller at the other end, rendered by libvterm.  Shared by the process
// tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/pseudo_terminal.h"
#include "support/vterm_screen.h"

namespace vexlot::testing {

using Steady = std::chrono::steady_clock;

// Waits for what should come at once; a terminal that answers the probe
// gets the first screen at once, a silent one after the probe's waits.
inline constexpr std::chrono::seconds kPatience{5};

// The lines joined, each ended by `end`.
std::string lines(const std::vector<std::string>& each, std::string_view end = "\r\n");
// A text's lines, without their CR LF or LF.
std::vector<std::string> splitLines(const std::string& text);

// The DOOR.SYS a board writes in the node's folder for this caller: the
// 52-line form with bare LF line ends, as Synchronet writes it for a native
// door, with `port` on line 1.  The door writes it back with CR LF.
std::string boardDoorSys(std::string_view port = "COM1:");

// The DOOR32.SYS a socket board (Mystic, Talisman, Synchronet) writes for
// this caller: comm type `commType` on `handle`, an ANSI caller with 45
// minutes left, CR LF line ends.
std::string boardDoor32Sys(int commType, int handle);

// The minute of the day now, on the local clock, as the door counts its
// logon time.
int minuteOfDay();

// The paths of the built programs.
std::string vexlotProgram();
std::string vexcfgProgram();

// A board's node folder and the game folder beside it, under `root`: the
// shipped screens in the game folder and a node1.cfg there whose drop file
// is node1/`dropFile`, bulletins topten.ans and topten.txt in the game folder.
struct BoardFolders {
  std::filesystem::path node, game;
};
BoardFolders makeBoardFolders(const std::filesystem::path& root,
                              std::string_view dropFile = "DOOR.SYS");

// A program of the build, started with its standard input and output where
// the test says; killed if the test ends before it does.
class Child {
 public:
  ~Child();
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Before start: one more "NAME=value" of the program's environment.
  void addEnvironment(std::string nameValue) { environment_.push_back(std::move(nameValue)); }
  // Before start: the test's descriptor `fd` stays open in the program as
  // descriptor `as` (3 or more), as a board leaves a caller's socket open
  // for its door.
  void passDescriptor(int fd, int as) { passed_.push_back({fd, as}); }

  // `terminal`: the pseudo-terminal that becomes the program's controlling
  // terminal and its standard input and output; -1 for `inFd`/`outFd`.
  // `beforeExec` runs in the child just before the program starts (to set a
  // resource limit, say).
  void start(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path& cwd, int terminal, int inFd, int outFd,
             const std::filesystem::path& errFile,
             const std::function<void()>& beforeExec = nullptr);

  // The exit status once the program has ended (128 + the signal when a
  // signal ended it), polling until `deadline`; nothing if it is still
  // running then.  `meanwhile` runs between polls.
  std::optional<int> wait(Steady::time_point deadline, const std::function<void()>& meanwhile);

  pid_t pid() const { return pid_; }
  void signal(int sig) const;

 private:
  struct Passed {
    int fd, as;
  };
  pid_t pid_ = -1;
  std::vector<std::string> environment_;
  std::vector<Passed> passed_;
};

// A sysop's command at a shell: the program run in `folder` with standard
// input /dev/null and `environment` ("NAME=value") added, to its end.
struct CommandRun {
  std::optional<int> exitCode;  // none: still running after kPatience (it was killed)
  std::string out, err;
};
CommandRun runCommand(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      const std::vector<std::string>& environment = {});

// The caller's end of the line: what the door sends is rendered, and the
// terminal's answer to the cursor-position request is sent back as a
// terminal of 24 rows would send it.
class Caller {
 public:
  explicit Caller(quorel::testing::PseudoTerminal& pty) : pty_(pty) {}

  // Reads what has come (up to a short quiet spell) into the screen.
  void pump();
  // Pumps until `shown` holds for the screen, at most `patience`.
  bool waitFor(const std::function<bool(const quorel::testing::VtermScreen&)>& shown,
               std::chrono::milliseconds patience = kPatience);
  void type(std::string_view keys) { pty_.type(keys); }

  const quorel::testing::VtermScreen& screen() const { return screen_; }
  const std::string& stream() const { return stream_; }
  // The screen as text, for a failure message.
  std::string dump() const;

 private:
  quorel::testing::PseudoTerminal& pty_;
  quorel::testing::VtermScreen screen_{25, 80};
  std::string stream_;
  size_t probed_ = 0;
};

bool rowHas(const quorel::testing::VtermScreen& s, int row, std::string_view text);
// An amount the game shows, "1,250,000", as a number; -1 for no digits.
double amountOf(std::string_view text);
// The characters from `col` up to the next blank.
std::string fieldAt(const quorel::testing::VtermScreen& s, int row, int col);

// A terminal's screen as an ANSI art file (code page 437, every row placed
// by a cursor position, colours as SGR), saved as `name` in
// $VEXLOT_SCREENSHOT_DIR when that is set: scripts/screenshots.sh turns such
// files into the README's pictures.
std::string screenAsAnsiArt(const quorel::testing::VtermScreen& s);
void saveScreenAsAnsiArt(const quorel::testing::VtermScreen& s, const char* name);

}  // namespace vexlot::testing
