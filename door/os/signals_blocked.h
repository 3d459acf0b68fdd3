// Signals held off for a scope, and let through again as it ends: a signal
// that came meanwhile arrives then, to whatever handles it by that time.
#pragma once

#include <signal.h>

namespace quorel {

class SignalsBlocked {
 public:
  // The signals sent from outside (interrupt, quit, terminate, hang-up,
  // stop, continue, resize), while the door changes a terminal's modes or
  // the handlers, so that no handler sees them half changed.  The faults
  // come from the code itself and cannot wait.
  static SignalsBlocked fromOutside();
  // SIGTTOU: a process outside a terminal's foreground group that changes
  // its modes or flushes it would be stopped; with it blocked the change is
  // allowed.
  static SignalsBlocked terminalOutputStop();

  // The set fromOutside() blocks, and SIGTTOU: what a handler that puts a
  // terminal back holds off while it runs.
  static sigset_t whileRestoring();

  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  explicit SignalsBlocked(const sigset_t& blocked);

  sigset_t previous_;
};

}  // namespace quorel
