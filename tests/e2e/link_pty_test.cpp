// The two real kinds of the caller's line on real descriptors: the board's
// pseudo-terminal handed over as standard input and output (FOSSIL mode),
// the same pseudo-terminal opened as the serial device COM2 (UART mode), and
// plain pipes, as a board or a script may give them.  The test plays the
// caller's end: the pseudo-terminal's master, or the other ends of the
// pipes.  Nothing here needs a terminal attached to the test runner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "door/line/serial_link.h"
#include "door/line/stdio_link.h"
#include "door/os/clock.h"
#include "door/os/errors.h"
#include "door/os/hangup_signals.h"
#include "door/os/input_waiter.h"
#include "door/os/sysop_terminal.h"
#include "support/line_closes.h"
#include "support/line_ends.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The caller's line, and the caller's end of it.
using Line = testing::LineEnds;
using testing::endedBySignal;
using testing::kAllKinds;
using testing::Kind;
using testing::kindName;
using testing::kPatience;
using testing::kTerminalKinds;
using testing::noCoreDumps;
using testing::readable;
using testing::require;

std::string everyByte() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

std::string without(std::string bytes, std::string_view drop) {
  std::erase_if(bytes, [drop](char c) { return drop.find(c) != std::string_view::npos; });
  return bytes;
}

// ---- bytes both ways ------------------------------------------------------

TEST(LinkPty, EveryByteGoesBothWaysUnchanged) {
  struct Case {
    Kind kind;
    std::string fromCaller;
  };
  const Case cases[] = {
      {Kind::kFossilPty, everyByte()},
      // XON/XOFF flow control is on in UART mode: Ctrl-Q and Ctrl-S from the
      // caller hold and release the door's output and never reach it.
      {Kind::kUartPty, without(everyByte(), "\x11\x13")},
      {Kind::kFossilPipes, everyByte()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kindName(c.kind));
    Line line(c.kind);
    line.link().COMOPEN();
    EXPECT_FALSE(line.link().COMREADY());
    EXPECT_EQ(line.link().COMREAD(), 0) << "nothing typed yet, and the read does not wait";

    line.callerTypes(c.fromCaller);
    EXPECT_EQ(line.doorReceives(c.fromCaller.size()), c.fromCaller)
        << "no CR/LF translation, no stripped 8th bit, no signal or editing keys";

    line.link().COMSEND(everyByte());
    EXPECT_TRUE(line.link().flush());
    EXPECT_EQ(line.callerSees(256), everyByte()) << "no LF to CR LF, no echo of the caller's keys";
    EXPECT_FALSE(line.callerHasMore());
    EXPECT_FALSE(line.link().COMNOCARR());
  }
}

TEST(LinkPty, PurgeDropsWhatWasReadAheadAndWhatWaitsInTheLine) {
  for (const Kind kind : kAllKinds) {
    SCOPED_TRACE(kindName(kind));
    Line line(kind);
    line.link().COMOPEN();
    line.callerTypes("abc");
    ASSERT_EQ(line.doorReceives(1), "a");  // "bc" read ahead into the line's buffer
    line.callerTypes("def");
    ASSERT_TRUE(readable(line.link().pollFd(), Steady::now() + kPatience));  // "def" waits

    line.link().COMPURGE();
    EXPECT_FALSE(line.link().COMREADY());
    line.callerTypes("g");
    EXPECT_EQ(line.doorReceives(1), "g");
    EXPECT_FALSE(line.link().COMNOCARR());
  }
}

// ---- the terminal's modes -------------------------------------------------

// A board's pseudo-terminal as WWIV hands it over: cooked, with echo, CR to
// LF on input, LF to CR LF on output, the 8th bit stripped, a control
// character moved.
termios boardModes(int terminal) {
  termios t{};
  EXPECT_EQ(::tcgetattr(terminal, &t), 0);
  t.c_iflag |= ISTRIP | ICRNL | IXON;
  t.c_oflag |= OPOST | ONLCR;
  t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
  t.c_cc[VINTR] = 0x0b;
  EXPECT_EQ(::tcsetattr(terminal, TCSANOW, &t), 0);
  EXPECT_EQ(::tcgetattr(terminal, &t), 0);
  return t;
}

termios modesOf(int terminal) {
  termios t{};
  EXPECT_EQ(::tcgetattr(terminal, &t), 0);
  return t;
}

void expectSameModes(const termios& now, const termios& found) {
  EXPECT_EQ(now.c_iflag, found.c_iflag);
  EXPECT_EQ(now.c_oflag, found.c_oflag);
  EXPECT_EQ(now.c_cflag, found.c_cflag);
  EXPECT_EQ(now.c_lflag, found.c_lflag);
  for (size_t i = 0; i < NCCS; ++i) EXPECT_EQ(now.c_cc[i], found.c_cc[i]) << "c_cc[" << i << "]";
}

void expectRaw(const termios& t, Kind kind) {
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u) << "echo, line editing, signal keys";
  EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u) << "CR/LF translation, 8th bit";
  EXPECT_EQ(t.c_oflag & OPOST, 0u) << "output processing";
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  if (kind == Kind::kFossilPty) {
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << "flow control is the board's";
  } else {
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_cflag & CLOCAL, 0u) << "DCD must count";
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
  }
}

TEST(LinkPty, OpenMakesTheTerminalRawAndEveryCloseGivesTheBoardsModesBack) {
  const testing::LineCloseCase cases[] = {
      {"COMCLOSE", testing::LineClose::kComClose},
      {"the destructor", testing::LineClose::kDestructor},
      // A second COMOPEN must not keep the raw modes as the ones found.
      {"COMCLOSE after a second COMOPEN", testing::LineClose::kAfterASecondOpen},
      // The line refresh closes and opens the line again.
      {"COMCLOSE after a close and an open", testing::LineClose::kAfterALineRefresh},
  };
  for (const Kind kind : kTerminalKinds) {
    for (const testing::LineCloseCase& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + ", closed by " + c.name);
      Line line(kind);
      const termios found = boardModes(line.terminal());
      line.link().COMOPEN();
      expectRaw(modesOf(line.terminal()), kind);
      testing::closeLine(line.link(), c.how,
                         [&line, kind] { expectRaw(modesOf(line.terminal()), kind); });
      line.dropLink();
      expectSameModes(modesOf(line.terminal()), found);
    }
  }
}

// ---- a lost carrier -------------------------------------------------------

TEST(LinkPty, ClosingTheCallersEndIsALostCarrierNoticedAtOnce) {
  for (const Kind kind : kAllKinds) {
    SCOPED_TRACE(kindName(kind));
    Line line(kind);
    line.link().COMOPEN();
    ASSERT_FALSE(line.link().COMNOCARR());
    ASSERT_FALSE(line.link().carrierEvent());

    line.hangUp();
    // The door asleep in its input loop wakes for the hang-up, well before
    // the second is over.
    RealClock clock;
    PollWaiter waiter(clock);
    const auto started = Steady::now();
    waiter.waitForInput(clock.now() + 1s, {line.link().pollFd()});
    EXPECT_LT(Steady::now() - started, 500ms);

    EXPECT_TRUE(line.link().COMNOCARR());
    EXPECT_TRUE(line.link().carrierEvent());
    EXPECT_FALSE(line.link().carrierEvent()) << "reported once";
    EXPECT_FALSE(line.link().COMREADY());
    EXPECT_EQ(line.link().pollFd(), -1) << "a dead line would wake every wait at once";
    line.link().COMSEND("nobody reads this");  // returns, and raises no SIGPIPE
    EXPECT_TRUE(line.link().COMNOCARR());
  }
}

TEST(LinkPty, InputThatEndsIsReadToItsEndBeforeTheCarrierIsLost) {
  Line line(Kind::kFossilPipes);
  line.link().COMOPEN();
  line.callerTypes("Y\r");
  line.hangUp();
  EXPECT_FALSE(line.link().COMNOCARR()) << "two keys still to read";
  EXPECT_EQ(line.doorReceives(2), "Y\r");
  EXPECT_TRUE(line.link().COMNOCARR());
}

TEST(LinkPty, ALineThatTakesNothingIsALostCarrierAfterTheStallLimit) {
  for (const Kind kind : kAllKinds) {
    SCOPED_TRACE(kindName(kind));
    Line line(kind, 100ms);
    line.link().COMOPEN();
    // The caller never reads: far more than the terminal or pipe can hold.
    const auto started = Steady::now();
    line.link().COMSEND(std::string(1 << 20, 'x'));
    EXPECT_LT(Steady::now() - started, 5s);
    EXPECT_TRUE(line.link().COMNOCARR());
    line.link().COMCLOSE();
    if (line.boardOutput() >= 0) {
      EXPECT_EQ(::fcntl(line.boardOutput(), F_GETFL) & O_NONBLOCK, 0)
          << "the board's descriptor is left as it was found";
    }
  }
}

// ---- opening --------------------------------------------------------------

TEST(StdioLink, OpensOnlyWhenTheInputReadsAndTheOutputWrites) {
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const int closed = ::dup(in[0]);
  ::close(closed);
  struct Case {
    const char* name;
    int inFd, outFd;
    int16_t status;
  };
  const Case cases[] = {
      {"both usable", in[0], out[1], kFossilSignature},
      {"input not open", closed, out[1], 0},
      {"input open for writing only", in[1], out[1], 0},
      {"output open for reading only", in[0], out[0], 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdioLink link(c.inFd, c.outFd);
    EXPECT_EQ(link.COMOPEN(), c.status);
    EXPECT_EQ(link.pollFd(), c.status != 0 ? c.inFd : -1);
    EXPECT_FALSE(link.COMNOCARR());
  }
  for (const int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
}

TEST(SerialLink, DevicePathIsTtySOrTheComVariable) {
  struct Case {
    const char* name;
    int port;
    const char* variable;  // the variable set in the environment, or nullptr
    const char* value;
    std::string device;
  };
  const Case cases[] = {
      {"port 1", 1, nullptr, nullptr, "/dev/ttyS0"},
      {"port 4", 4, nullptr, nullptr, "/dev/ttyS3"},
      {"COM1 names a USB adapter", 1, "COM1", "/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"COM1 is not the variable of port 2", 2, "COM1", "/dev/ttyUSB0", "/dev/ttyS1"},
      {"COM2 set but empty", 2, "COM2", "", "/dev/ttyS1"},
      {"no port 0", 0, "COM0", "/dev/ttyUSB0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EnvironmentLookup environment = [&c](const char* name) -> const char* {
      return c.variable != nullptr && std::string_view(name) == c.variable ? c.value : nullptr;
    };
    EXPECT_EQ(serialDevicePath(c.port, environment), c.device);
  }
}

TEST(SerialLink, APortThatCannotBeUsedIsAClearErrorAtOnce) {
  struct Case {
    const char* name;
    int port;
    const char* device;
    std::string detail;
  };
  const Case cases[] = {
      {"no such device", 3, "/nonexistent",
       "cannot open /nonexistent for COM3: No such file or directory"},
      {"not a terminal", 3, "/dev/null",
       "cannot use /dev/null for COM3, it is not a serial device"},
      {"port 0", 0, "/dev/null", "there is no serial port COM0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SerialLink link(c.port, [&c](const char*) -> const char* { return c.device; });
    const auto started = Steady::now();
    try {
      link.COMOPEN();
      ADD_FAILURE() << "opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), kDeviceUnavailable);
      EXPECT_EQ(e.detail().substr(0, c.detail.size()), c.detail);
    }
    EXPECT_LT(Steady::now() - started, 1s);
    EXPECT_FALSE(link.COMNOCARR()) << "a port that is not open has no carrier to lose";
  }
}

// ---- signals --------------------------------------------------------------
//
// Each case runs in a child process forked from the test (gtest's "fast"
// death tests), so that the handlers it installs and the signals it raises
// stay there, while the pseudo-terminal it changes is the test's own.

TEST(HangupSignalsDeathTest, SighupAndSigtermAreALostCarrierAndTheDoorGoesOn) {
  for (const int sig : {SIGHUP, SIGTERM}) {
    for (const Kind kind : kTerminalKinds) {
      SCOPED_TRACE(std::string(::strsignal(sig)) + ", " + kindName(kind));
      EXPECT_EXIT(
          {
            installHangupSignals();
            Line line(kind);
            Link& link = line.link();
            link.COMOPEN();
            require(!link.COMNOCARR(), "carrier before the signal");
            ::raise(sig);
            require(hangupSignalled(), "the signal is seen");
            require(link.COMNOCARR(), "COMNOCARR after the signal");
            require(link.carrierEvent(), "the carrier event");
            require(!link.COMREADY() && link.pollFd() == -1, "nothing more to read");
            // The line refresh closes and opens the line: the loss stays.
            link.COMCLOSE();
            require(!link.COMNOCARR(), "COMNOCARR while closed");
            link.COMOPEN();
            require(link.COMNOCARR(), "COMNOCARR after opening again");
            ::_exit(0);
          },
          ::testing::ExitedWithCode(0), "");
    }
  }
}

TEST(HangupSignalsDeathTest, ABrokenPipeIsALostCarrierAndSigpipeDoesNotEndTheDoor) {
  EXPECT_EXIT(
      {
        installHangupSignals();
        Line line(Kind::kFossilPipes);
        line.link().COMOPEN();
        line.callerClosesOutput();
        line.link().COMSEND("anyone there?");
        require(!line.link().flush(), "the flush finds the carrier gone");
        require(line.link().COMNOCARR(), "COMNOCARR after EPIPE");
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LinkPtyDeathTest, ASignalThatEndsTheDoorGivesTheBoardsModesBackFirst) {
  struct Case {
    const char* name;
    int sig;
  };
  const Case cases[] = {
      {"a fault", SIGSEGV},
      {"an abort", SIGABRT},
      {"an interrupt", SIGINT},
      // Not made a hang-up by installHangupSignals(): it ends the door.
      {"SIGTERM left to its default", SIGTERM},
  };
  for (const Kind kind : kTerminalKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + ", " + c.name);
      Line line(kind);
      const termios found = boardModes(line.terminal());
      EXPECT_EXIT(
          {
            noCoreDumps();
            line.link().COMOPEN();
            termios raw{};
            ::tcgetattr(line.terminal(), &raw);
            if (!(raw.c_lflag & ICANON)) std::fprintf(stderr, "raw before the signal\n");
            std::fflush(stderr);
            ::raise(c.sig);
            ::_exit(0);
          },
          endedBySignal, "raw before the signal");
      expectSameModes(modesOf(line.terminal()), found);
    }
  }
}

// The door with the sysop's terminal and a caller's terminal both in its
// modes: a signal that ends it puts back both, whichever took its terminal
// first.  An interrupt as well as a fault: the one that comes second must
// not take the other's handler for one of its own to leave alone.
TEST(LinkPtyDeathTest, AnEndingSignalGivesBackTheSysopsTerminalAndTheCallersBoth) {
  for (const int sig : {SIGSEGV, SIGINT}) {
    for (const bool sysopFirst : {true, false}) {
      SCOPED_TRACE(std::string(::strsignal(sig)) + ", " +
                   (sysopFirst ? "the sysop's terminal opened first" : "the line opened first"));
      Line caller(Kind::kFossilPty);
      Line sysop(Kind::kFossilPty);  // only its pseudo-terminal is used
      const termios callerFound = boardModes(caller.terminal());
      const termios sysopFound = modesOf(sysop.terminal());
      EXPECT_EXIT(
          {
            noCoreDumps();
            ::signal(sig, SIG_DFL);
            std::unique_ptr<SysopTerminal> terminal;
            if (sysopFirst) terminal = SysopTerminal::open(sysop.terminal(), sysop.terminal());
            caller.link().COMOPEN();
            if (!sysopFirst) terminal = SysopTerminal::open(sysop.terminal(), sysop.terminal());
            require(terminal != nullptr, "the sysop's terminal opens");
            std::fprintf(stderr, "both open\n");
            std::fflush(stderr);
            ::raise(sig);
            ::_exit(0);
          },
          endedBySignal, "both open");
      expectSameModes(modesOf(caller.terminal()), callerFound);
      expectSameModes(modesOf(sysop.terminal()), sysopFound);
    }
  }
}

// The door gives the sysop's terminal back as it leaves (restore()) while
// the caller's line is still open: a signal after that must still give the
// caller's terminal back.
TEST(LinkPtyDeathTest, TheLineIsStillGivenBackAfterTheSysopsTerminalIs) {
  Line caller(Kind::kFossilPty);
  Line sysop(Kind::kFossilPty);
  const termios callerFound = boardModes(caller.terminal());
  EXPECT_EXIT(
      {
        noCoreDumps();
        ::signal(SIGINT, SIG_DFL);
        auto terminal = SysopTerminal::open(sysop.terminal(), sysop.terminal());
        require(terminal != nullptr, "the sysop's terminal opens");
        caller.link().COMOPEN();
        terminal->restore();
        std::fprintf(stderr, "the sysop's terminal given back\n");
        std::fflush(stderr);
        ::raise(SIGINT);
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "the sysop's terminal given back");
  expectSameModes(modesOf(caller.terminal()), callerFound);
}

}  // namespace
}  // namespace quorel
