// The sysop's shell (F5): the caller is told to wait, the sysop's command
// interpreter runs on the sysop's terminal, and the caller's screen and
// half-typed input come back afterwards.  The time in the shell counts
// against the caller like any other.
#include "door/door.h"

namespace quorel {

void Door::sysopShell() {
  // Headless there is no terminal to run a shell on, and the caller's line
  // is never one: the key does nothing, and the caller is told nothing.
  if (shell_ == nullptr) return;
  const InterruptedPrompt prompt = putPromptAside();

  NEWLINE(1);
  DISPTEXT("Sysop has exited to DOS ...", {.fg = 12, .newline = 1});
  NEWLINE(1);
  screen_.setWindow(1, 25);
  screen_.clearAll();
  // The last frame before the terminal is lent: the shell starts on a blank
  // screen, and the caller reads why the door went quiet.
  callerLine_.flush();
  presentLocal();
  shell_->run();
  screen_.clearAll();
  // The caller was not idle: the sysop was away.
  session.lastKeySecond = SECSNOW();

  CLRSCR(0);
  NEWLINE(2);
  DISPTEXT("I'm back. Thanks for waiting!", {.fg = 11, .newline = 1, .centre = 1});
  resumePrompt(prompt);
}

}  // namespace quorel
