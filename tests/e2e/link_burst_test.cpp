// The caller's line collects what the door sends into bursts: held until the
// door flushes (before it waits) or the line closes, then one write each
// however long; to a terminal, also when a pseudo-terminal's read is full.  The board's descriptor is non-blocking from the open to
// the close, and every way out gives its flags back.  Real descriptors, as
// in link_pty_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "door/os/hangup_signals.h"
#include "support/line_ends.h"
#include "support/write_calls.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using testing::endedBySignal;
using testing::kAllKinds;
using testing::kFossilKinds;
using testing::Kind;
using testing::kindName;
using testing::LineEnds;
using testing::noCoreDumps;
using testing::require;

constexpr size_t kBurst = DescriptorLink::kTerminalBurst;

bool toATerminal(Kind kind) {
  return kind != Kind::kFossilPipes;
}

using testing::writeCalls;

// `size` bytes that show where they came from: piece `index` is its letter.
std::string piece(size_t index, size_t size) {
  return std::string(size, static_cast<char>('a' + index % 26));
}

int flagsOf(int fd) {
  return ::fcntl(fd, F_GETFL);
}

// ---- bursts ---------------------------------------------------------------

TEST(LinkBurst, SendsAreHeldUntilTheFlushAndEachBurstIsOneWrite) {
  if (!writeCalls()) GTEST_SKIP() << "the kernel counts no write calls here";
  // What has reached the caller before the flush, and the writes before it
  // and at it.
  struct Writes {
    size_t seenBefore;
    long before, atFlush;
  };
  struct Case {
    const char* name;
    std::vector<size_t> pieces;  // the sizes of the sends, in order
    Writes terminal;             // to a pseudo-terminal
    Writes other;                // to a pipe (or a socket: socket_link_test.cpp)
  };
  const Case cases[] = {
      {"a screen of small pieces", std::vector<size_t>(100, 30), {0, 0, 1}, {0, 0, 1}},
      {"nothing sent", {}, {0, 0, 0}, {0, 0, 0}},
      // A terminal's full burst goes out but for its last byte (its last
      // character); any other line's waits for the flush.
      {"pieces that fill a terminal's burst exactly", {kBurst / 2, kBurst / 2}, {kBurst - 1, 1, 1},
       {0, 0, 1}},
      {"one piece past a terminal's burst", {kBurst + 10}, {kBurst - 1, 1, 1}, {0, 0, 1}},
      // Within what a pseudo-terminal holds unread: about 12 KB.
      {"a long text after a short one", {10, 2 * kBurst}, {2 * (kBurst - 1), 2, 1}, {0, 0, 1}},
      {"a page of a long scoreboard", {80, 9000, 80}, {2 * (kBurst - 1), 2, 1}, {0, 0, 1}},
  };
  for (const Kind kind : kAllKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + ", " + c.name);
      const Writes& expected = toATerminal(kind) ? c.terminal : c.other;
      LineEnds line(kind);
      line.link().COMOPEN();
      std::string all;
      const long start = *writeCalls();
      for (size_t i = 0; i < c.pieces.size(); ++i) {
        all += piece(i, c.pieces[i]);
        line.link().COMSEND(piece(i, c.pieces[i]));
      }
      const long beforeFlush = *writeCalls();
      EXPECT_EQ(beforeFlush - start, expected.before);
      if (expected.seenBefore > 0) {
        EXPECT_EQ(line.callerSees(expected.seenBefore), all.substr(0, expected.seenBefore));
      }
      EXPECT_FALSE(line.callerHasMore()) << "the rest is held";
      EXPECT_TRUE(line.link().flush());
      EXPECT_EQ(*writeCalls() - beforeFlush, expected.atFlush);
      EXPECT_TRUE(line.link().flush()) << "nothing held: nothing to send";
      EXPECT_EQ(*writeCalls() - beforeFlush, expected.atFlush) << "a second flush writes nothing";
      EXPECT_EQ(line.callerSees(all.size() - expected.seenBefore), all.substr(expected.seenBefore))
          << "in the order sent";
      EXPECT_FALSE(line.callerHasMore());
    }
  }
}

// A board that decodes UTF-8 a read at a time (ENiGMA½) must never get a
// character in two writes, however the bursts fall.
TEST(LinkBurst, ABurstNeverEndsInTheMiddleOfACharacter) {
  if (!writeCalls()) GTEST_SKIP() << "the kernel counts no write calls here";
  for (const Kind kind : kAllKinds) {
    for (const size_t lead : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
      SCOPED_TRACE(std::string(kindName(kind)) + ", ASCII bytes first: " + std::to_string(lead));
      LineEnds line(kind);
      line.link().COMOPEN();
      // Three-byte characters (U+2550) across a terminal's burst.
      std::string text(lead, 'a');
      while (text.size() < kBurst + 10) text += "\xe2\x95\x90";
      const long start = *writeCalls();
      line.link().COMSEND(text);
      std::string first;
      if (toATerminal(kind)) {
        ASSERT_EQ(*writeCalls() - start, 1);
        // The longest run of whole characters that leaves the last byte out.
        size_t whole = kBurst - 1;
        while ((whole - lead) % 3 != 0) --whole;
        first = line.callerSees(whole);
        EXPECT_FALSE(line.callerHasMore()) << "the write ended after a whole character";
      } else {
        EXPECT_EQ(*writeCalls() - start, 0) << "held whole until the flush";
        EXPECT_FALSE(line.callerHasMore());
      }
      line.link().flush();
      EXPECT_EQ(*writeCalls() - start, toATerminal(kind) ? 2 : 1);
      EXPECT_EQ(first + line.callerSees(text.size() - first.size()), text);
    }
  }
}

TEST(LinkBurst, HeldBytesGoOutInTheLinesOwnModesWhenItCloses) {
  enum class Close { kComClose, kDestructor };
  for (const Kind kind : kAllKinds) {
    for (const Close how : {Close::kComClose, Close::kDestructor}) {
      SCOPED_TRACE(std::string(kindName(kind)) +
                   (how == Close::kComClose ? ", COMCLOSE" : ", the destructor"));
      LineEnds line(kind);
      // The board's modes would turn each LF into CR LF.
      if (line.terminal() >= 0) {
        termios t{};
        ASSERT_EQ(::tcgetattr(line.terminal(), &t), 0);
        t.c_oflag |= OPOST | ONLCR;
        ASSERT_EQ(::tcsetattr(line.terminal(), TCSANOW, &t), 0);
      }
      line.link().COMOPEN();
      line.link().COMSEND("Minutes Used: 10\n");
      line.link().COMSEND("ATH1\n");
      if (how == Close::kComClose) {
        line.link().COMCLOSE();
      } else {
        line.dropLink();
      }
      const std::string sent = "Minutes Used: 10\nATH1\n";
      EXPECT_EQ(line.callerSees(sent.size()), sent) << "no CR added to a line feed";
      EXPECT_FALSE(line.callerHasMore());
    }
  }
}

TEST(LinkBurst, DroppingDtrSendsWhatIsHeldFirst) {
  LineEnds line(Kind::kUartPty);
  line.link().COMOPEN();
  line.link().COMSEND("Thanks for calling!");
  line.link().COMDTR(false);
  EXPECT_EQ(line.callerSees(19), "Thanks for calling!") << "before the modem hangs up";
}

// ---- the board's descriptor -----------------------------------------------

TEST(LinkBurst, TheBoardsOutputIsNonBlockingOnlyWhileTheLineIsOpen) {
  enum class Close { kComClose, kDestructor };
  for (const Kind kind : kFossilKinds) {
    for (const bool foundNonBlocking : {false, true}) {
      for (const Close how : {Close::kComClose, Close::kDestructor}) {
        SCOPED_TRACE(std::string(kindName(kind)) +
                     (foundNonBlocking ? ", found non-blocking" : ", found blocking") +
                     (how == Close::kComClose ? ", COMCLOSE" : ", the destructor"));
        LineEnds line(kind);
        const int out = line.boardOutput();
        if (foundNonBlocking) {
          ASSERT_EQ(::fcntl(out, F_SETFL, flagsOf(out) | O_NONBLOCK), 0);
        }
        const int found = flagsOf(out);
        line.link().COMOPEN();
        EXPECT_NE(flagsOf(out) & O_NONBLOCK, 0) << "a stuck line must not hold a write";
        line.link().COMSEND("x");
        line.link().flush();
        EXPECT_NE(flagsOf(out) & O_NONBLOCK, 0) << "set once, not around each write";
        if (how == Close::kComClose) {
          line.link().COMCLOSE();
        } else {
          line.dropLink();
        }
        EXPECT_EQ(flagsOf(out), found) << "the board's flags as they were";
      }
    }
  }
}

// The child shares the board's open file with the test, so the flags it
// leaves are the ones the test reads.  Pipes have no modes to put back:
// only the flags bring the handlers in.
TEST(LinkBurstDeathTest, ASignalThatEndsTheDoorGivesTheBoardsFlagsBack) {
  for (const Kind kind : kFossilKinds) {
    for (const int sig : {SIGINT, SIGSEGV}) {
      SCOPED_TRACE(std::string(kindName(kind)) + ", " + ::strsignal(sig));
      LineEnds line(kind);
      const int found = flagsOf(line.boardOutput());
      EXPECT_EXIT(
          {
            noCoreDumps();
            ::signal(sig, SIG_DFL);
            line.link().COMOPEN();
            if (flagsOf(line.boardOutput()) & O_NONBLOCK) {
              std::fprintf(stderr, "non-blocking before the signal\n");
            }
            std::fflush(stderr);
            ::raise(sig);
            ::_exit(0);
          },
          endedBySignal, "non-blocking before the signal");
      EXPECT_EQ(flagsOf(line.boardOutput()), found);
    }
  }
}

// ---- a lost carrier -------------------------------------------------------

// Each case in a child: SIGPIPE is ignored there, as vexlot's main has it.
TEST(LinkBurstDeathTest, ACallerWhoHangsUpWhileBytesAreHeldIsNoticedAtTheFlush) {
  for (const Kind kind : kAllKinds) {
    SCOPED_TRACE(kindName(kind));
    EXPECT_EXIT(
        {
          installHangupSignals();
          LineEnds line(kind);
          Link& link = line.link();
          link.COMOPEN();
          link.COMSEND("Your bet? ");
          line.hangUp();
          require(!link.flush(), "the flush finds the carrier gone (EPIPE, EIO)");
          require(link.COMNOCARR(), "COMNOCARR after the flush");
          require(link.carrierEvent(), "the carrier event");
          link.COMSEND("nobody reads this");
          require(link.flush(), "nothing more held: the next wait may sleep");
          ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Fills the line towards the caller, through the board's descriptor, until
// it takes no more; how many bytes that took.  A pseudo-terminal makes room
// again a moment after it first refuses, until its buffers are full.
size_t fillTheLine(int boardOutput) {
  const std::string chunk(4096, 'z');
  size_t filled = 0;
  for (bool took = true; took;) {
    took = false;
    for (ssize_t n; (n = ::write(boardOutput, chunk.data(), chunk.size())) > 0; took = true)
      filled += static_cast<size_t>(n);
    std::this_thread::sleep_for(50ms);
  }
  return filled;
}

// SIGHUP or SIGTERM while bytes are held: the board may only be shutting
// the node down, so what the door sent before it is still tried; but a line
// that takes nothing is not waited on, or the board's kill would come first.
TEST(LinkBurstDeathTest, AHangUpSignalStillSendsWhatCameBeforeItButNeverWaits) {
  struct Case {
    const char* name;
    bool stuck;  // the caller has stopped reading and the line is full
  };
  const Case cases[] = {{"a line that takes bytes", false}, {"a stuck line", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          installHangupSignals();
          LineEnds line(Kind::kFossilPipes, 5s);
          line.link().COMOPEN();
          if (c.stuck) fillTheLine(line.boardOutput());
          line.link().COMSEND("Goodbye");
          ::raise(SIGTERM);
          const auto started = Steady::now();
          require(!line.link().flush(), "the flush reports the loss");
          require(Steady::now() - started < 1s, "no wait for room");
          require(c.stuck || line.callerSees(7) == "Goodbye", "sent before the signal");
          ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(LinkBurst, AFlushOnAStuckLineWaitsTheStallLimitThenLosesTheCarrier) {
  for (const Kind kind : kFossilKinds) {
    SCOPED_TRACE(kindName(kind));
    LineEnds line(kind, 200ms);
    line.link().COMOPEN();
    fillTheLine(line.boardOutput());
    line.link().COMSEND("spin");
    const auto started = Steady::now();
    EXPECT_FALSE(line.link().flush());
    const auto took = Steady::now() - started;
    EXPECT_GE(took, 200ms) << "a full line is given its time, not dropped at once";
    EXPECT_LT(took, 5s);
    EXPECT_TRUE(line.link().COMNOCARR());
  }
}

TEST(LinkBurst, AFlushOnASlowLineWaitsForTheCallerToReadOn) {
  for (const Kind kind : kFossilKinds) {
    SCOPED_TRACE(kindName(kind));
    LineEnds line(kind, 2s);
    line.link().COMOPEN();
    const size_t filled = fillTheLine(line.boardOutput());
    line.link().COMSEND("spin");
    // The caller reads everything after a moment.
    std::string seen;
    std::thread caller([&] {
      std::this_thread::sleep_for(100ms);
      seen = line.callerSees(filled + 4);
    });
    EXPECT_TRUE(line.link().flush());
    caller.join();
    EXPECT_EQ(seen.size(), filled + 4);
    EXPECT_TRUE(seen.ends_with("spin"));
    EXPECT_FALSE(line.link().COMNOCARR());
  }
}

}  // namespace
}  // namespace quorel
