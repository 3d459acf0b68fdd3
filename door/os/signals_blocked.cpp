#include "door/os/signals_blocked.h"

namespace quorel {

namespace {

constexpr int kFromOutside[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};

sigset_t fromOutsideSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kFromOutside) sigaddset(&set, sig);
  return set;
}

}  // namespace

SignalsBlocked SignalsBlocked::fromOutside() {
  return SignalsBlocked(fromOutsideSet());
}

SignalsBlocked SignalsBlocked::terminalOutputStop() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  return SignalsBlocked(set);
}

// Async-signal-safe: a handler that stops the process builds it again.
sigset_t SignalsBlocked::whileRestoring() {
  sigset_t set = fromOutsideSet();
  // Putting a terminal back from the background must not stop the process.
  sigaddset(&set, SIGTTOU);
  return set;
}

SignalsBlocked::SignalsBlocked(const sigset_t& blocked) {
  ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
}

SignalsBlocked::~SignalsBlocked() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace quorel
