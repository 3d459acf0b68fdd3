// A door on a real pseudo-terminal through the board's driver, with the real
// clock and poll(): what the caller's line does to GETINPUT.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "door/door.h"
#include "door/line/stdio_link.h"

namespace quorel {
namespace {

using Steady = std::chrono::steady_clock;

struct Pty {
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  int master = -1, slave = -1;
};

struct PtyDoor : Pty {
  PtyDoor() {
    door.attachLink(link);
    auto& s = door.session;
    s.localMode.value = 0;
    s.ansiMode.value = -1;
    s.colorMode.value = -1;
    s.localDisplay.value = -1;
    s.connectSpeed = "38400";
    s.minutesLeft = s.minutesRemaining = 60;
    s.doorStartMinute = s.logonMinute = static_cast<int16_t>(secondOfDay(clock.now()) / 60);
    door.inactivityLimit = 270;
    s.portStatus = link.COMOPEN();
  }
  ~PtyDoor() {
    link.COMCLOSE();
    if (master >= 0) close(master);
    close(slave);
  }

  RealClock clock;
  PollWaiter waiter{clock};
  LocalScreen screen;
  StdioLink link{slave, slave};
  Door door{{.clock = clock, .screen = screen, .waiter = &waiter}};
};

TEST(DoorOnPty, AHangUpEndsThePendingInputAtOnce) {
  PtyDoor p;
  ASSERT_EQ(p.door.session.portStatus, kFossilSignature);
  p.door.session.exitOnCarrierLoss = 0;
  ASSERT_EQ(write(p.master, "ab", 2), 2);
  Steady::time_point closedAt;
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    closedAt = Steady::now();
    close(p.master);  // the caller hangs up
    p.master = -1;
  });
  p.door.GETINPUT({.timeout = 20, .echo = 1});
  const auto returnedAt = Steady::now();
  caller.join();
  EXPECT_EQ(p.door.inputLine, "ab") << "what was typed before the hang-up";
  EXPECT_EQ(p.door.session.carrierLost.value, 1);
  EXPECT_LT(returnedAt - closedAt, std::chrono::milliseconds(500)) << "not at the next second";
}

TEST(DoorOnPty, EchoesWithoutTheTerminalsOwnEcho) {
  PtyDoor p;
  ASSERT_EQ(write(p.master, "x\r", 2), 2);
  p.door.GETINPUT({.timeout = 5, .echoFg = 10, .echo = 1});
  EXPECT_EQ(p.door.inputLine, "x");
  // The line end is still held: the door's next wait would send it.
  p.link.flush();
  std::string got;
  char buf[256];
  while (got.find("\r\n") == std::string::npos) {
    const ssize_t n = read(p.master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "\x1b[1;1f\x1b[0;30;40m\x1b[0m\x1b[1;1f\x1b[1;32;40mx\x1b[0m\r\n")
      << "the prompt, the door's echo and the line end, and nothing the terminal added";
}

}  // namespace
}  // namespace quorel
