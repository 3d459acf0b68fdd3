// The sysop's own terminal: the local screen drawn on it, its input taken
// raw for the key decoder.
//
// Opening it takes the terminal over: input in raw mode (as cfmakeraw sets
// it: no echo, no line editing, no signal or flow-control keys, no CR/LF
// translation either way), the alternate screen, the cursor hidden.  It is
// put back exactly as it was found on every way out: restore(), the
// destructor, and the signals that end or stop the process.
//
// Signals, while a terminal is open:
//  - SIGINT, SIGQUIT, SIGTERM, SIGHUP and the faults (SIGSEGV, SIGBUS,
//    SIGFPE, SIGILL, SIGABRT) restore the terminal, then take their default
//    action.  A signal that was ignored when the terminal was opened stays
//    ignored.
//  - SIGTSTP gives the terminal back before the process stops; SIGCONT takes
//    it again, and the next present() draws the whole screen.
//  - SIGWINCH: the next present() draws the whole screen at the new size.
// restore() puts the previous dispositions back.  Only one terminal can be
// open at a time: the signal handlers can reach only one.
//
// The door is single-threaded; the handlers assume the signals reach the
// thread that draws.
#pragma once

#include <memory>

#include "door/platform/screen_render.h"
#include "door/platform/sysop_display.h"

namespace quorel {

class SysopTerminal final : public SysopDisplay {
 public:
  // Takes over the terminal on `inFd` (its modes) and `outFd` (what it
  // shows).  nullptr when either is not a terminal, when its modes cannot be
  // read or set, or when another SysopTerminal is open.
  static std::unique_ptr<SysopTerminal> open(int inFd, int outFd);
  ~SysopTerminal() override;
  SysopTerminal(const SysopTerminal&) = delete;
  SysopTerminal& operator=(const SysopTerminal&) = delete;

  // Draws what changed on `screen` since the last call, then one bell for
  // each bell rung.  Draws nothing while the terminal is given back (the
  // process was stopped and continued in the background) or after it failed.
  void present(LocalScreen& screen) override;

  // Puts the terminal back as it was found and the signal dispositions as
  // they were.  Calling it again does nothing.
  void restore();

  int inputFd() const;

  // Puts the terminal of the open SysopTerminal back as it was found, for
  // good: present() draws nothing afterwards.  Uses only async-signal-safe
  // calls (write, tcsetattr), so a signal handler may call it before the
  // process ends.  Does nothing when no terminal is open or it is already
  // restored.
  static void restoreFromSignal();

  // What the signal handlers share with the object; named here only so
  // that they can reach it.
  struct State;

 private:
  explicit SysopTerminal(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
  FrameRenderer renderer_;
};

}  // namespace quorel
