// The one place that gives the door's terminals back when a signal ends or
// stops the process.  Whatever has changed a terminal's modes registers here
// while they are changed (the sysop's terminal, the caller's line), and one
// set of handlers puts back everything registered:
//
//  - SIGINT, SIGQUIT, SIGTERM, SIGHUP and the faults (SIGSEGV, SIGBUS,
//    SIGFPE, SIGILL, SIGABRT) restore every entry, for good, then go on to
//    what was in place before the handlers: the default action, which ends
//    the process, or the handler that was there (a sanitizer's report).
//    A signal ignored then (SIGHUP under nohup, SIGINT in a background job
//    of a shell without job control) stays ignored.
//  - SIGHUP and SIGTERM are left alone when installHangupSignals() has made
//    them a hang-up (see hangup_signals.h): the door then saves and leaves
//    the way it does after any hang-up, and each entry is given back on the
//    way.  Install those first; a handler put over the registry's later
//    stays when the registry puts the previous ones back.
//  - For the one entry that follows job control (the sysop's terminal):
//    SIGTSTP gives it back before the process stops, SIGCONT takes it
//    again, SIGWINCH says that its size changed.  The caller's line is the
//    board's terminal, which job control leaves alone.
//
// The handlers of the ending signals are in place while any entry is
// registered, those of job control while the entry that follows it is; the
// previous dispositions go back as the last leaves.
//
// The door is single-threaded; the handlers assume the signals reach the
// thread that draws.
#pragma once

namespace quorel {

// What a signal handler puts back.  Called from a handler: it may use only
// async-signal-safe calls.
class SignalRestorable {
 public:
  virtual ~SignalRestorable() = default;
  // The process is about to end: the terminal goes back as it was found,
  // for good.
  virtual void restoreBeforeEnd() = 0;
};

class JobControlRestorable : public SignalRestorable {
 public:
  // The process is about to stop: the terminal goes back until it is taken
  // again.
  virtual void restoreBeforeStop() = 0;
  // The process goes on after a stop (its own, or one it did not see).
  virtual void continued() = 0;
  // The terminal's window changed size.
  virtual void resized() = 0;
};

// Adds `entry` until unregistered, and puts the handlers in place.  False
// when the registry is full: then no signal reaches `entry`.
bool registerSignalRestore(SignalRestorable& entry);

// The same for the entry that follows job control, and the handlers of job
// control with it.  False when another entry already follows it.
bool registerJobControlRestore(JobControlRestorable& entry);

// Removes `entry`; nothing happens when it is not registered.
void unregisterSignalRestore(SignalRestorable& entry);

// What an ending signal does first: every registered entry restored, for
// good.  Async-signal-safe.
void restoreAllBeforeEnd();

}  // namespace quorel
