// How much the door costs while it waits for a key, and how fast an echo
// leaves once a key arrives.
//
// A child process runs a real door on a pseudo-terminal through the board's
// driver (standard input and output), the real clock and poll():
//  1. idle: one GETINPUT with a 10-second time-out; the child's CPU time
//     over that wait;
//  2. echo: keys sent one at a time; the time from writing each key into the
//     terminal to reading its echo back.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/platform/hangup_signals.h"
#include "door/platform/stdio_link.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kKeys = 1000;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

[[noreturn]] void runDoor(int slave, int report) {
  quorel::installHangupSignals();
  quorel::RealClock clock;
  quorel::PollWaiter waiter(clock);
  quorel::LocalScreen screen;
  quorel::StdioLink link(slave, slave);
  quorel::Door door({.clock = clock, .screen = screen, .waiter = &waiter});
  door.attachLink(link);
  auto& s = door.session;
  s.localMode.value = 0;
  s.ansiMode.value = -1;
  s.colorMode.value = -1;
  s.localDisplay.value = -1;
  s.connectSpeed = "38400";
  s.minutesLeft = s.minutesRemaining = 60;
  s.doorStartMinute = s.logonMinute = static_cast<int16_t>(quorel::secondOfDay(clock.now()) / 60);
  door.inactivityLimit = 270;
  s.portStatus = link.COMOPEN();

  const double before = cpuSeconds();
  const auto wallStart = Steady::now();
  door.GETINPUT({.timeout = 10});
  const double idleCpu = cpuSeconds() - before;
  const double idleWall = std::chrono::duration<double>(Steady::now() - wallStart).count();
  dprintf(report, "%.6f %.6f\n", idleCpu, idleWall);

  for (int i = 0; i < kKeys; ++i) {
    door.keepLine = 1;
    door.cursorCol = 1;
    door.GETINPUT({.maxLength = 1, .timeout = 30, .echoFg = 10, .autoReturn = 1, .echo = 1});
  }
  _exit(0);
}

}  // namespace

int main() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  int report[2];
  if (pipe(report) != 0) return 1;
  const pid_t child = fork();
  if (child == 0) {
    close(master);
    close(report[0]);
    runDoor(slave, report[1]);
  }
  close(slave);
  close(report[1]);

  std::printf("waiting 10 s at a prompt ...\n");
  std::fflush(stdout);
  double idleCpu = 0, idleWall = 0;
  {
    char line[128] = {};
    FILE* in = fdopen(report[0], "r");
    if (in == nullptr || std::fscanf(in, "%lf %lf", &idleCpu, &idleWall) != 2) {
      std::fprintf(stderr, "the door did not report\n");
      return 1;
    }
    (void)line;
  }
  // Drain what the door sent while idle (its line end).
  char buf[4096];
  for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 50) > 0;) {
    if (read(master, buf, sizeof buf) <= 0) break;
  }

  std::vector<double> latencies;
  for (int i = 0; i < kKeys; ++i) {
    const char key = static_cast<char>('a' + i % 26);
    const auto sentAt = Steady::now();
    if (write(master, &key, 1) != 1) break;
    std::string got;
    while (got.find(key) == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    latencies.push_back(std::chrono::duration<double, std::micro>(Steady::now() - sentAt).count());
  }
  int status = 0;
  waitpid(child, &status, 0);

  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies[static_cast<size_t>(q * (latencies.size() - 1))];
  };
  std::printf("idle at a prompt: %.3f s of CPU over %.1f s = %.3f%% of one core (target < 0.5%%)\n",
              idleCpu, idleWall, 100.0 * idleCpu / idleWall);
  std::printf(
      "key to echo over %zu keys: median %.0f us, 90%% %.0f us, 99%% %.0f us, max %.0f us "
      "(target: median < 1000 us)\n",
      latencies.size(), at(0.5), at(0.9), at(0.99), latencies.back());
  return 0;
}
