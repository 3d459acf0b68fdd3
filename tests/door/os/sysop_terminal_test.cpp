// The sysop's terminal on a pseudo-terminal: what it does to the terminal's
// modes, what it writes, the keys it reads, and that every way out gives the
// terminal back as it was found.
#include "door/os/sysop_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "door/os/hangup_signals.h"
#include "door/os/signal_restore.h"
#include "support/door_fixture.h"
#include "support/pseudo_terminal.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using testing::PseudoTerminal;
using testing::sameModes;
using testing::visible;
using testing::VtermScreen;

const std::string kAltScreenOn = "\x1b[?1049h";
const std::string kAltScreenOff = "\x1b[?1049l";

// The first row of greeting() as a terminal shows it.
const std::string kGreetingRow = "\u2554\u2550\u2550\u2557 Vexlot \u2665 ";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// For the processes of a test, which have no use for what write returns.
void send(int fd, const void* data, size_t size) {
  if (::write(fd, data, size) < 0) return;
}

LocalScreen greeting() {
  LocalScreen screen;
  screen.setColour(14, 1);
  screen.writeCons("\xC9\xCD\xCD\xBB Vexlot \x03");
  screen.locate(2, 5);
  return screen;
}

// A terminal handed over in odd modes, as boards do (cooked, 8th bit
// stripped, CR turned into LF, a shuffled interrupt key), so that giving
// back "some sane modes" is not mistaken for giving back these.
struct SysopTerminalTest : ::testing::Test {
  PseudoTerminal pty;
  termios found{};
  int fd = pty.terminalFd();

  SysopTerminalTest() {
    termios t = pty.modes();
    t.c_iflag |= ISTRIP | ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
    t.c_cc[VINTR] = 0x0B;
    pty.setModes(t);
    found = pty.modes();
  }
};

TEST_F(SysopTerminalTest, OpensOnlyOnATerminal) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_EQ(SysopTerminal::open(pipeFds[0], pipeFds[1]), nullptr);
  EXPECT_EQ(SysopTerminal::open(fd, pipeFds[1]), nullptr) << "output to a pipe";
  EXPECT_EQ(SysopTerminal::open(pipeFds[0], fd), nullptr) << "input from a pipe";
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  EXPECT_TRUE(sameModes(pty.modes(), found));
  EXPECT_EQ(visible(pty.drain()), "");
}

TEST_F(SysopTerminalTest, TakesTheTerminalRaw) {
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->inputFd(), fd);
  const std::string taken = pty.drain();
  EXPECT_NE(taken.find(kAltScreenOn), std::string::npos) << visible(taken);
  EXPECT_NE(taken.find("\x1b[?25l"), std::string::npos) << visible(taken);

  const termios t = pty.modes();
  struct Case {
    const char* name;
    tcflag_t flags, bit;
    bool on;
  };
  const Case cases[] = {
      {"no echo", t.c_lflag, ECHO, false},
      {"no line editing", t.c_lflag, ICANON, false},
      {"no signal keys", t.c_lflag, ISIG, false},
      {"no literal-next key", t.c_lflag, IEXTEN, false},
      {"no XON/XOFF keys", t.c_iflag, IXON, false},
      {"CR is not turned into LF", t.c_iflag, ICRNL, false},
      {"the 8th bit is kept", t.c_iflag, ISTRIP, false},
      {"output is sent as it is", t.c_oflag, OPOST, false},
      {"8-bit characters", t.c_cflag & CSIZE, CS8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((c.flags & c.bit) == c.bit, c.on);
  }
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);

  // Keys arrive as typed: CR, the board's interrupt key, Ctrl-C, Ctrl-Z,
  // XOFF and a byte with the 8th bit.
  const std::string keys = "\r\x0B\x03\x1A\x13\xE9";
  pty.type(keys);
  std::string got;
  while (got.size() < keys.size()) {
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(visible(got), visible(keys));
  EXPECT_EQ(visible(pty.drain()), "") << "nothing echoed";
}

TEST_F(SysopTerminalTest, RestoreGivesTheTerminalBackExactlyAndOnce) {
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  LocalScreen screen = greeting();
  terminal->present(screen);
  pty.drain();

  terminal->restore();
  EXPECT_TRUE(sameModes(pty.modes(), found));
  const std::string out = pty.drain();
  ASSERT_GE(out.size(), kAltScreenOff.size());
  EXPECT_EQ(out.substr(out.size() - kAltScreenOff.size()), kAltScreenOff) << visible(out);
  const size_t leave = out.size() - kAltScreenOff.size();
  // Without an alternate screen (the Linux console) the prompt must come on
  // a line of its own below the door's screen, in the shell's colours.
  EXPECT_LT(out.find("\x1b[0m"), leave) << visible(out);
  EXPECT_LT(out.find("\x1b[?25h"), leave) << visible(out);
  EXPECT_EQ(out.substr(leave - 2, 2), "\r\n") << visible(out);
  EXPECT_LT(out.find("\x1b[0m"), out.find("\r\n")) << "the new line is not coloured";

  terminal->restore();
  terminal.reset();
  EXPECT_EQ(visible(pty.drain()), "") << "given back once";
  EXPECT_TRUE(sameModes(pty.modes(), found));
}

// Everything but the alternate-screen switches (?1049), which the Linux
// console ignores.
std::string asOnTheLinuxConsole(std::string bytes) {
  for (const std::string& ignored : {kAltScreenOn, kAltScreenOff}) {
    for (size_t at = bytes.find(ignored); at != std::string::npos; at = bytes.find(ignored, at)) {
      bytes.erase(at, ignored.size());
    }
  }
  return bytes;
}

TEST_F(SysopTerminalTest, OnAConsoleWithoutAlternateScreenThePromptComesOnACleanLine) {
  VtermScreen console(25, 80);
  {
    auto terminal = SysopTerminal::open(fd, fd);
    ASSERT_NE(terminal, nullptr);
    LocalScreen screen = greeting();
    screen.put(25, 1, Cell{'S', 0x70});  // a status line in the last row
    terminal->present(screen);
  }
  console.feed(asOnTheLinuxConsole(pty.drain()));
  console.feed("$ ");
  EXPECT_EQ(console.cursorRow(), 25);
  EXPECT_TRUE(startsWith(console.rowText(25), "$  ")) << console.rowText(25);
  EXPECT_EQ(console.cell(25, 1).bg, -1) << "the prompt's line in the shell's colours";
  EXPECT_EQ(console.cell(25, 3).bg, -1);
  EXPECT_EQ(console.cell(24, 1).ch, U'S') << "the door's screen stays above it";
  EXPECT_TRUE(console.cursorVisible());
}

TEST_F(SysopTerminalTest, TheDestructorGivesTheTerminalBack) {
  SysopTerminal::open(fd, fd).reset();
  EXPECT_TRUE(sameModes(pty.modes(), found));
  const std::string out = pty.drain();
  EXPECT_NE(out.find(kAltScreenOff), std::string::npos) << visible(out);
}

void noteSignal(int) {}

TEST_F(SysopTerminalTest, SignalDispositionsArePutBack) {
  struct sigaction note {};
  note.sa_handler = noteSignal;
  sigemptyset(&note.sa_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInt {
  }, oldHup{};
  ::sigaction(SIGINT, &note, &oldInt);
  ::sigaction(SIGHUP, &ignore, &oldHup);

  auto handlerOf = [](int sig) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return now.sa_handler;
  };
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  EXPECT_NE(handlerOf(SIGINT), noteSignal);
  EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN) << "a hang-up ignored (nohup) stays ignored";
  terminal->restore();
  EXPECT_EQ(handlerOf(SIGINT), noteSignal);
  EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
  EXPECT_EQ(handlerOf(SIGTSTP), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGWINCH), SIG_DFL);

  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGHUP, &oldHup, nullptr);
}

TEST_F(SysopTerminalTest, OnlyOneIsOpenAtATime) {
  auto first = SysopTerminal::open(fd, fd);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SysopTerminal::open(fd, fd), nullptr);
  first.reset();
  EXPECT_NE(SysopTerminal::open(fd, fd), nullptr) << "once the first is closed";
}

TEST_F(SysopTerminalTest, PresentDrawsTheScreenAndSoundsItsBells) {
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  LocalScreen screen = greeting();
  screen.writeCons("\a\a");
  VtermScreen term(25, 80);
  terminal->present(screen);
  term.feed(pty.drain());
  EXPECT_TRUE(startsWith(term.rowText(1), kGreetingRow)) << term.rowText(1);
  EXPECT_EQ(term.cell(1, 1).fg, 11);
  EXPECT_EQ(term.cell(1, 1).bg, 4);
  EXPECT_EQ(term.bells(), 2);
  EXPECT_EQ(screen.takeBells(), 0) << "taken by the terminal";

  terminal->present(screen);
  EXPECT_EQ(visible(pty.drain()), "") << "nothing changed, nothing sent";
}

TEST_F(SysopTerminalTest, AResizeDrawsEverythingAtTheNewSize) {
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  LocalScreen screen = greeting();
  terminal->present(screen);
  pty.drain();

  // A terminal may reflow or clear what it showed when resized, and may
  // come back to the same size before the door next draws.
  struct Case {
    const char* name;
    int rows, cols;
  };
  const Case cases[] = {{"smaller", 20, 60}, {"the same size again", 20, 60}, {"back", 25, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pty.resize(c.rows, c.cols);
    ::raise(SIGWINCH);
    terminal->present(screen);
    VtermScreen term(c.rows, c.cols);
    term.feed("garbage left by the resize");
    const std::string out = pty.drain();
    term.feed(out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << visible(out);
    EXPECT_TRUE(startsWith(term.rowText(1), kGreetingRow)) << term.rowText(1);
    EXPECT_EQ(term.linesScrolledOff(), 0);
  }
}

// What an ending signal does before the process ends.
TEST_F(SysopTerminalTest, RestoreBeforeEndGivesTheTerminalBackForGood) {
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  pty.drain();
  restoreAllBeforeEnd();
  EXPECT_TRUE(sameModes(pty.modes(), found));
  const std::string out = pty.drain();
  EXPECT_NE(out.find(kAltScreenOff), std::string::npos) << visible(out);

  LocalScreen screen = greeting();
  terminal->present(screen);
  ::raise(SIGCONT);  // not even a continue takes it again
  terminal->present(screen);
  terminal->restore();
  EXPECT_EQ(visible(pty.drain()), "");
  EXPECT_TRUE(sameModes(pty.modes(), found));
  struct sigaction term {};
  ::sigaction(SIGTERM, nullptr, &term);
  EXPECT_EQ(term.sa_handler, SIG_DFL) << "the handlers are put back by restore()";
}

// In a child process: opens the terminal, draws on it, and is ended by `sig`.
void openAndDieBy(int fd, int sig) {
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // Nothing else on the signal before the terminal, whatever tests ran
  // before (the hang-up handlers) or what the build put there (a sanitizer
  // on the faults, which the terminal's handler goes on to).
  ::signal(sig, SIG_DFL);
  auto terminal = SysopTerminal::open(fd, fd);
  if (terminal == nullptr) std::_Exit(2);
  LocalScreen screen = greeting();
  terminal->present(screen);
  if (sig == SIGABRT) std::abort();
  ::raise(sig);
  std::_Exit(3);
}

TEST_F(SysopTerminalTest, EndingSignalsGiveTheTerminalBackAndEndTheProcess) {
  struct Case {
    const char* name;
    int sig;
  };
  const Case cases[] = {
      {"interrupt", SIGINT},  {"quit", SIGQUIT},    {"terminate", SIGTERM},
      {"hang-up", SIGHUP},    {"segment", SIGSEGV}, {"bus", SIGBUS},
      {"arithmetic", SIGFPE}, {"illegal", SIGILL},  {"abort", SIGABRT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pty.drain(std::chrono::milliseconds(10));
    EXPECT_EXIT(openAndDieBy(fd, c.sig), ::testing::KilledBySignal(c.sig), "");
    const std::string out = pty.readUntil(kAltScreenOff);
    EXPECT_LT(out.find(kAltScreenOn), out.find(kAltScreenOff)) << visible(out);
    EXPECT_TRUE(sameModes(pty.modes(), found));
  }
}

// Reads one report byte from `fd`, or 0 after five seconds.
char nextReport(int fd) {
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  if (::poll(&p, 1, 5000) <= 0) return 0;
  char c = 0;
  return ::read(fd, &c, 1) == 1 ? c : 0;
}

// The door's process stopped and continued as a shell's job control does it.
// The door runs as the foreground job of a session of its own on the
// pseudo-terminal, under a session leader (a stand-in for the shell) that
// reports its stops, continues and exit.  The leader is needed: a process
// group without a parent in its session is orphaned, and SIGTSTP does not
// stop it.
TEST_F(SysopTerminalTest, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
  int commands[2], reports[2];
  ASSERT_EQ(::pipe(commands), 0);
  ASSERT_EQ(::pipe(reports), 0);
  const pid_t leader = ::fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    // Only the test closes the commands, to end the door.
    ::close(commands[1]);
    ::setsid();
    if (::ioctl(fd, TIOCSCTTY, 0) != 0) std::_Exit(10);
    int go[2];
    if (::pipe(go) != 0) std::_Exit(11);
    const pid_t door = ::fork();
    if (door == 0) {
      ::setpgid(0, 0);
      char c = 0;
      if (::read(go[0], &c, 1) != 1) std::_Exit(12);
      auto terminal = SysopTerminal::open(fd, fd);
      if (terminal == nullptr) std::_Exit(13);
      LocalScreen screen = greeting();
      terminal->present(screen);
      send(reports[1], "R", 1);
      while (::read(commands[0], &c, 1) == 1 && c == 'p') {
        terminal->present(screen);
        send(reports[1], "P", 1);
      }
      terminal.reset();
      std::_Exit(0);
    }
    ::setpgid(door, door);
    ::tcsetpgrp(fd, door);
    send(reports[1], &door, sizeof door);
    send(go[1], "g", 1);
    for (;;) {
      int status = 0;
      if (::waitpid(door, &status, WUNTRACED | WCONTINUED) < 0) {
        if (errno == EINTR) continue;
        std::_Exit(14);
      }
      if (WIFSTOPPED(status)) {
        send(reports[1], "S", 1);
      } else if (WIFCONTINUED(status)) {
        send(reports[1], "C", 1);
      } else {
        send(reports[1], "X", 1);
        std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 20);
      }
    }
  }
  pid_t door = 0;
  ASSERT_EQ(::read(reports[0], &door, sizeof door), static_cast<ssize_t>(sizeof door));
  struct Cleanup {
    pid_t door, leader;
    ~Cleanup() {
      // Only if the test failed half-way; both are gone otherwise.
      ::kill(door, SIGKILL);
      ::kill(leader, SIGKILL);
      ::waitpid(leader, nullptr, 0);
    }
  } cleanup{door, leader};

  VtermScreen term(25, 80);
  ASSERT_EQ(nextReport(reports[0]), 'R');
  term.feed(pty.drain());
  ASSERT_TRUE(term.altScreen());

  ::kill(door, SIGTSTP);
  ASSERT_EQ(nextReport(reports[0]), 'S');
  EXPECT_TRUE(sameModes(pty.modes(), found)) << "given back before stopping";
  term.feed(pty.drain());
  EXPECT_FALSE(term.altScreen());

  // The shell meanwhile writes on the main screen.
  term.feed("$ jobs\r\n[1]+ Stopped\r\n$ fg\r\n");
  ::kill(door, SIGCONT);
  ASSERT_EQ(nextReport(reports[0]), 'C');
  // Taken again at once, not at the next frame: a door waiting for a key
  // must not have it echoed and held for a line.
  std::string retaken = pty.readUntil(kAltScreenOn);
  EXPECT_NE(retaken.find(kAltScreenOn), std::string::npos) << visible(retaken);
  EXPECT_FALSE(pty.modes().c_lflag & ICANON) << "raw again";
  term.feed(retaken);
  ASSERT_EQ(::write(commands[1], "p", 1), 1);
  ASSERT_EQ(nextReport(reports[0]), 'P');
  term.feed(pty.drain());
  EXPECT_TRUE(term.altScreen()) << "taken again";
  EXPECT_TRUE(startsWith(term.rowText(1), kGreetingRow))
      << term.rowText(1) << "drawn whole after the continue";

  ::close(commands[1]);
  ASSERT_EQ(nextReport(reports[0]), 'X');
  int status = 0;
  ASSERT_EQ(::waitpid(leader, &status, 0), leader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(sameModes(pty.modes(), found));
  ::close(commands[0]);
  ::close(reports[0]);
  ::close(reports[1]);
}

// For a death test's child, which reports a failed check on stderr and in
// its exit status.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "failed: %s\n", what);
  std::_Exit(1);
}

bool takenRaw(int fd) {
  termios t{};
  return ::tcgetattr(fd, &t) == 0 && !(t.c_lflag & ICANON);
}

// With the hang-up handlers a SIGHUP or SIGTERM only marks the caller gone:
// the door must live on to save the player, its terminal still its own, and
// give the terminal back when it leaves.  The handlers may come before the
// terminal opens, as they should, or after.
TEST_F(SysopTerminalTest, HangUpSignalsAreLeftToTheHangUpHandlers) {
  const struct {
    const char* name;
    bool handlersFirst;
  } cases[] = {{"installed before the terminal opens", true},
               {"installed after the terminal opened", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pty.drain(std::chrono::milliseconds(10));
    EXPECT_EXIT(
        {
          if (c.handlersFirst) installHangupSignals();
          auto terminal = SysopTerminal::open(fd, fd);
          check(terminal != nullptr, "open");
          if (!c.handlersFirst) installHangupSignals();
          check(hangupSignalsInstalled(), "the hang-up handlers are in place");
          ::raise(SIGHUP);
          ::raise(SIGTERM);
          check(hangupSignalled(), "the hang-up was seen");
          check(takenRaw(fd), "the terminal is still the door's");
          terminal->restore();
          check(sameModes(pty.modes(), found), "given back by restore()");
          check(hangupSignalsInstalled(), "restore() leaves the hang-up handlers");
          struct sigaction term {};
          ::sigaction(SIGTERM, nullptr, &term);
          struct sigaction hup {};
          ::sigaction(SIGHUP, nullptr, &hup);
          check(term.sa_handler == hup.sa_handler, "SIGTERM is still a hang-up");
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string out = pty.drain();
    EXPECT_EQ(out.find(kAltScreenOff), out.rfind(kAltScreenOff)) << "given back once";
    EXPECT_NE(out.find(kAltScreenOff), std::string::npos) << visible(out);
  }
}

// What a caller's line installs before the terminal opens: it has modes of
// its own to put back.  It must still run, after the terminal is given back.
void passOnToTheLine(int) {
  std::_Exit(7);
}

TEST_F(SysopTerminalTest, AnEndingSignalGoesOnToTheHandlerThatWasThereBefore) {
  EXPECT_EXIT(
      {
        ::signal(SIGQUIT, passOnToTheLine);
        auto terminal = SysopTerminal::open(fd, fd);
        check(terminal != nullptr, "open");
        ::raise(SIGQUIT);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_TRUE(sameModes(pty.modes(), found)) << "given back first";
  const std::string out = pty.drain();
  EXPECT_NE(out.find(kAltScreenOff), std::string::npos) << visible(out);
}

// The next key, once one comes within a second; "" when none does.
std::string nextKey(SysopTerminal& terminal) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string key = terminal.readKey();
    if (!key.empty()) return key;
    pollfd p{.fd = terminal.pollFd(), .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, 100) < 0 && errno != EINTR) break;
  }
  return {};
}

TEST_F(SysopTerminalTest, ReadsTheSysopsKeysDecoded) {
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->pollFd(), fd);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal->readKey(), "") << "nothing typed";
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100))
      << "and no wait for it";

  pty.type(
      "\x1b[A"
      "a"
      "\xC3\xA9"
      "\x1bOP"
      "\x7f"
      "\r\n"
      "\x1b[21~");
  const std::string expected[] = {
      std::string("\0H", 2), "a", "\x82", std::string("\0;", 2), "\b", "\r", std::string("\0D", 2)};
  for (const auto& key : expected) EXPECT_EQ(visible(nextKey(*terminal)), visible(key));
  EXPECT_EQ(terminal->readKey(), "") << "CR LF is one Enter";
}

// The Escape key has nothing after it that would wake a wait on pollFd():
// the first read after the short wait delivers it.
TEST_F(SysopTerminalTest, AnEscapeComesOnceNothingHasFollowedIt) {
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  pty.type("\x1b");
  pollfd p{.fd = terminal->pollFd(), .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&p, 1, 1000), 1);
  EXPECT_EQ(terminal->readKey(), "") << "it may be the start of a sequence";
  std::this_thread::sleep_for(KeyDecoder::kEscapeWait + std::chrono::milliseconds(10));
  EXPECT_EQ(terminal->readKey(), "\x1b");
}

// Given back, the terminal's keys are the shell's: none is read, and no
// wait on the descriptor wakes for them.
TEST_F(SysopTerminalTest, KeysAreNotReadOnceTheTerminalIsGivenBack) {
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  terminal->restore();
  EXPECT_EQ(terminal->pollFd(), -1);
  pty.type("q\n");
  EXPECT_EQ(terminal->readKey(), "");
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&p, 1, 1000), 1);
  char c = 0;
  EXPECT_EQ(::read(fd, &c, 1), 1);
  EXPECT_EQ(c, 'q') << "left for the shell";
}

// A terminal that hangs up is ready to read for ever: the door must stop
// waiting on it, or its waits would spin.
TEST(SysopTerminalHangUpTest, AHungUpTerminalIsNoLongerWaitedOn) {
  auto pty = std::make_unique<PseudoTerminal>();
  const int fd = ::dup(pty->terminalFd());
  ASSERT_GE(fd, 0);
  auto terminal = SysopTerminal::open(fd, fd);
  ASSERT_NE(terminal, nullptr);
  pty.reset();  // the sysop's window closes
  EXPECT_EQ(terminal->readKey(), "");
  EXPECT_EQ(terminal->pollFd(), -1);
  terminal.reset();
  ::close(fd);
}

}  // namespace
}  // namespace quorel
