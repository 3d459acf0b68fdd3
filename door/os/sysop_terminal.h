// The sysop's own terminal: the local screen drawn on it, its keys read
// and decoded into DOS key strings (see key_decoder.h).
//
// Opening it takes the terminal over: input in raw mode (as cfmakeraw sets
// it: no echo, no line editing, no signal or flow-control keys, no CR/LF
// translation either way), the alternate screen, the cursor hidden.  It is
// put back exactly as it was found on every way out: restore(), the
// destructor, and the signals that end or stop the process, whose handlers
// it shares with the caller's line (see signal_restore.h).
//
// While it is open it is the one entry there that follows job control:
//  - SIGTSTP gives the terminal back before the process stops; SIGCONT takes
//    it again, and the next present() draws the whole screen.
//  - SIGWINCH: the next present() draws the whole screen at the new size.
//  - While the terminal is lent to another program (suspend()), a SIGCONT
//    does not take it from that program.
// So only one terminal can be open at a time.  With installHangupSignals()
// a SIGHUP or SIGTERM leaves the terminal the door's, and restore() gives it
// back as the door leaves.
#pragma once

#include <memory>

#include "door/os/sysop_display.h"
#include "door/os/sysop_keyboard.h"
#include "door/terminal/key_decoder.h"
#include "door/terminal/screen_render.h"

namespace quorel {

class SysopTerminal final : public SysopDisplay, public SysopKeyboard {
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

  // Puts the terminal back as it was found, and leaves the signal registry:
  // the dispositions go back as they were once nothing else is in it.
  // Calling it again does nothing.
  void restore();

  // The next key typed, or "" at once when none has come.  Reads what the
  // terminal has waiting without waiting for more; an Escape comes out once
  // KeyDecoder::kEscapeWait has passed with nothing after it, at the first
  // call after that.  Reads nothing while the terminal is given back, and
  // nothing more once its input has ended (the terminal hung up).
  std::string readKey() override;
  std::optional<std::chrono::microseconds> keyDecidedIn() const override;
  bool ended() const override;

  // The input descriptor while keys can come from it; -1 while the terminal
  // is given back or after its input ended, so that no wait on it wakes for
  // input that is not the door's to read.
  int pollFd() const override;

  int inputFd() const;
  int outputFd() const;

  // Lends the terminal to another program (the sysop's shell): gives it back
  // as it was found, as restore() does, but keeps the signal handlers.
  // Until resume(), present() draws nothing, readKey() reads nothing and no
  // signal takes the terminal again.
  void suspend();
  // Takes the terminal again; the next present() draws the whole screen,
  // since the other program has drawn over it.  When the door is not in
  // the foreground then, present() takes it once it is.
  void resume();

  // What the signal handlers share with the object.  An ending signal puts
  // the terminal back for good: present() draws nothing afterwards.
  struct State;

 private:
  explicit SysopTerminal(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
  FrameRenderer renderer_;
  KeyDecoder decoder_;
};

}  // namespace quorel
