// The sysop's shell on the sysop's own terminal: the terminal is handed
// back in the modes it was found in, $SHELL (else /bin/sh) runs on it
// interactively while the door waits, and the door takes it again after.
//
// The shell never sees the caller's line: it runs only on the sysop's
// terminal, and every other descriptor of the door is closed in it.
#pragma once

#include <string>

#include "door/os/sysop_shell.h"

namespace quorel {

class SysopTerminal;

// The program the shell key runs: the value of $SHELL when it names one,
// else /bin/sh.
std::string shellProgram(const char* shellVariable);

struct ShellRun {
  bool started = false;  // false: neither the program nor /bin/sh could be run
  int error = 0;         // why not, as an errno value
  int status = 0;        // the shell's wait status once it has ended
};

// Runs `program` interactively on the terminal on `inFd` and `outFd`, which
// must be in the modes a shell expects, and returns when it has ended.  When
// `program` cannot be run, /bin/sh is run instead.
//
// When the door is the foreground job of that terminal, the shell gets a
// process group of its own and the foreground, as a shell's job control
// would give it, and the door takes the foreground back afterwards.  While
// the shell runs the door ignores the keyboard's signals (interrupt, quit,
// stop), as system() does; a hang-up or SIGTERM still reaches it.
ShellRun runInteractiveShell(const std::string& program, int inFd, int outFd);

class TerminalShell final : public SysopShell {
 public:
  explicit TerminalShell(SysopTerminal& terminal) : terminal_(terminal) {}
  // Lends the terminal to $SHELL and takes it again; when no shell could be
  // started, says so on the terminal and waits for Enter first.
  void run() override;

 private:
  SysopTerminal& terminal_;
};

}  // namespace quorel
