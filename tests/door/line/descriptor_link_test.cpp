// The door's wait is its look at the caller's line: given the waiter's
// record, the look after a wait takes what the wait saw instead of polling
// again, and a look after a short read finds nothing until the next wait.
// Every wait here has something ready to wake it, so none sleeps: a pipe
// with a byte in it stands for the sysop's keyboard.
#include "door/line/descriptor_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "door/os/input_waiter.h"
#include "support/line_ends.h"
#include "support/virtual_clock.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using testing::kAllKinds;
using testing::Kind;
using testing::kindName;
using testing::kPatience;
using testing::LineEnds;
using testing::readable;

// A line on real descriptors whose looks follow a PollWaiter's record.
class Followed {
 public:
  explicit Followed(Kind kind) : line(kind), waiter(clock) {
    static_cast<DescriptorLink&>(line.link()).answerLooksFrom(&waiter.record());
    line.link().COMOPEN();
    if (::pipe(other_) != 0 || ::write(other_[1], "!", 1) != 1) ADD_FAILURE() << "pipe";
  }
  ~Followed() {
    ::close(other_[0]);
    ::close(other_[1]);
  }
  Followed(const Followed&) = delete;
  Followed& operator=(const Followed&) = delete;

  Link& link() { return line.link(); }
  // The door's wait, woken at once by the other descriptor, which is always
  // ready: it sees whatever the line has now.
  void wait() { waiter.waitForInput(clock.now() + 1h, {link().pollFd(), other_[0]}); }
  // A wait on the sysop's keyboard alone, as at the exit's last key.
  void waitWithoutTheLine() { waiter.waitForInput(clock.now() + 1h, {other_[0]}); }
  // The caller's bytes are in the kernel, ready for the door to read.
  void callerTypes(std::string_view bytes) {
    line.callerTypes(bytes);
    ASSERT_TRUE(readable(link().pollFd(), Steady::now() + kPatience));
  }
  std::string doorReads() {
    std::string got;
    while (link().COMREADY()) got += static_cast<char>(link().COMREAD());
    return got;
  }

  LineEnds line;
  VirtualClock clock{LocalTime{} + 24h * 10000};
  PollWaiter waiter;

 private:
  int other_[2] = {-1, -1};
};

TEST(DescriptorLink, TheLookAfterAWaitIsWhatTheWaitSaw) {
  for (const Kind kind : kAllKinds) {
    SCOPED_TRACE(kindName(kind));
    Followed f(kind);
    f.wait();  // the line has nothing
    f.callerTypes("k");
    EXPECT_FALSE(f.link().COMREADY()) << "the wait saw nothing: no second look";
    f.wait();
    EXPECT_EQ(f.doorReads(), "k") << "the next wait saw it";
    EXPECT_FALSE(f.link().COMNOCARR());
  }
}

TEST(DescriptorLink, AShortReadEmptiesTheLineUntilTheNextWait) {
  for (const Kind kind : kAllKinds) {
    SCOPED_TRACE(kindName(kind));
    Followed f(kind);
    f.callerTypes("1000\r");
    f.wait();
    EXPECT_EQ(f.doorReads(), "1000\r") << "one read, each byte a pass";
    f.callerTypes("Q");
    EXPECT_FALSE(f.link().COMREADY()) << "asked nothing until the door waits";
    f.wait();
    EXPECT_EQ(f.doorReads(), "Q");
  }
}

// What the door does between a wait and its next look (a pause, a purge
// before a prompt, a line refresh, a wait that left the line out) asks the
// kernel again.
TEST(DescriptorLink, AFlushAPurgeOrAReopenForgetsWhatTheWaitSaw) {
  enum class Then { kFlush, kPurge, kReopen, kWaitWithoutTheLine };
  struct Case {
    const char* name;
    Then then;
    std::string read;  // what the door then reads
  };
  const Case cases[] = {
      {"a flush", Then::kFlush, "k"},
      {"a purge", Then::kPurge, ""},
      {"a close and an open", Then::kReopen, "k"},
      {"a wait that did not poll the line", Then::kWaitWithoutTheLine, "k"},
  };
  for (const Kind kind : kAllKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + ", " + c.name);
      Followed f(kind);
      f.wait();
      f.callerTypes("k");
      EXPECT_FALSE(f.link().COMREADY()) << "the wait saw nothing";
      switch (c.then) {
        case Then::kFlush:
          f.link().COMSEND("Bet? ");
          f.link().flush();
          break;
        case Then::kPurge:
          f.link().COMPURGE();
          break;
        case Then::kReopen:
          f.link().COMCLOSE();
          f.link().COMOPEN();
          break;
        case Then::kWaitWithoutTheLine:
          f.waitWithoutTheLine();
          break;
      }
      EXPECT_EQ(f.doorReads(), c.read);
      if (c.then == Then::kPurge) {
        f.wait();
        EXPECT_EQ(f.doorReads(), "") << "the key typed ahead is gone for good";
      }
    }
  }
}

// The wait sees a hang-up as poll() does, and the look after it is the lost
// carrier: no later than the look of its own it replaces.
TEST(DescriptorLink, AHangUpIsALostCarrierAtTheLookAfterTheWaitThatSawIt) {
  struct Case {
    const char* name;
    bool quietWaitFirst;  // a wait saw the line quiet before the caller went
    std::string keysFirst;
  };
  const Case cases[] = {
      {"at once", false, ""},
      {"after a quiet wait", true, ""},
      {"after two keys", false, "Y\r"},
      {"after a quiet wait and two keys", true, "Y\r"},
  };
  for (const Kind kind : kAllKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + ", " + c.name);
      Followed f(kind);
      if (c.quietWaitFirst) f.wait();
      if (!c.keysFirst.empty()) f.callerTypes(c.keysFirst);
      f.line.hangUp();
      f.wait();
      // A pseudo-terminal's hang-up drops what its reader had not read.
      const std::string before = kind == Kind::kFossilPipes ? c.keysFirst : "";
      EXPECT_EQ(f.doorReads(), before) << "what came before the end is read first";
      EXPECT_TRUE(f.link().COMNOCARR());
      EXPECT_TRUE(f.link().carrierEvent());
      EXPECT_EQ(f.link().pollFd(), -1);
    }
  }
}

}  // namespace
}  // namespace quorel
