#include "door/os/hangup_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace quorel {

namespace {

// Set by the handler of SIGHUP and SIGTERM, read by the caller's line.  A
// handler is given nothing but the signal's number, so the one thing it may
// change has to be in static storage; sig_atomic_t is the only type that a
// handler can write and the program read safely.
volatile sig_atomic_t gHangupSignal = 0;
// A pipe the handler writes one byte into, so that a door about to sleep in
// poll() when the signal comes wakes all the same (the flag alone would be
// seen only at its next wake).  Made once, at install.
int gWakePipe[2] = {-1, -1};

void onHangup(int sig) {
  gHangupSignal = sig;
  if (gWakePipe[1] >= 0) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(gWakePipe[1], "!", 1);
    errno = saved;
  }
}

}  // namespace

void installHangupSignals() {
  if (gWakePipe[0] < 0 && ::pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
    gWakePipe[0] = gWakePipe[1] = -1;
  struct sigaction hangup {};
  hangup.sa_handler = onHangup;
  // No SA_RESTART: a wait or a write in progress ends with EINTR, and the
  // door looks at its line at once instead of after the wait.
  hangup.sa_flags = 0;
  sigemptyset(&hangup.sa_mask);
  // Installed even over an inherited SIG_IGN: a board that ignores SIGHUP
  // itself passes the ignore on to its doors across exec, and still sends
  // them SIGHUP to say that the caller has gone.
  ::sigaction(SIGHUP, &hangup, nullptr);
  ::sigaction(SIGTERM, &hangup, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // Past a file-size limit (some boards and service managers set one) a
  // write fails with EFBIG, which a save takes as a full disk and leaves the
  // old file whole; the signal would end the door in the middle of it.
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

bool hangupSignalsInstalled() {
  struct sigaction current {};
  if (::sigaction(SIGHUP, nullptr, &current) != 0) return false;
  return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == onHangup;
}

bool hangupSignalled() {
  return gHangupSignal != 0;
}

void clearHangupSignalled() {
  gHangupSignal = 0;
  char drained[64];
  while (gWakePipe[0] >= 0 && ::read(gWakePipe[0], drained, sizeof drained) > 0) {
  }
}

int hangupWakeFd() {
  return gWakePipe[0];
}

}  // namespace quorel
