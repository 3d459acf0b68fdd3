// What the door needs to give the sysop a command prompt: to run the
// sysop's command interpreter and wait until the sysop leaves it.  The real
// one hands the sysop's own terminal over to the shell (see shell.h); a door
// without a terminal has none, and its shell key does nothing.
#pragma once

namespace quorel {

class SysopShell {
 public:
  virtual ~SysopShell() = default;
  // Returns when the sysop has left the shell (or it could not be started
  // and the sysop has been told so).
  virtual void run() = 0;
};

}  // namespace quorel
