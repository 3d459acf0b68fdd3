#include "door/os/terminal_shell.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "door/os/sysop_terminal.h"

namespace quorel {

namespace {

constexpr char kFallbackShell[] = "/bin/sh";

// The keyboard's signals, and the two a background job gets when it touches
// the terminal: the door ignores them while the shell runs.  Ctrl-C in a
// shell that shares the door's process group must not end the door, and the
// door must be able to take the foreground back from the background.
constexpr int kIgnoredMeanwhile[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kIgnoredCount = static_cast<int>(std::size(kIgnoredMeanwhile));

void writeText(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// In the child, between fork and exec: a shell as a terminal would start it,
// with every signal at its default and nothing of the door open but the
// terminal and the pipe that reports a failed exec.
[[noreturn]] void becomeShell(const char* program, bool jobControl, int inFd, int outFd,
                              int reportFd) {
  if (jobControl) {
    // Done here as well as in the door, so that the shell has the
    // foreground before it looks, whichever of the two runs first.
    ::setpgid(0, 0);
    ::tcsetpgrp(inFd, ::getpid());
  }
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  ::dup2(inFd, STDIN_FILENO);
  ::dup2(outFd, STDOUT_FILENO);
  ::dup2(outFd, STDERR_FILENO);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::fcntl(fd, F_SETFD, 0);
  // The caller's line, the door's files: none of them are the shell's.
  if (reportFd > 3) ::close_range(3, static_cast<unsigned>(reportFd - 1), 0);
  ::close_range(static_cast<unsigned>(reportFd + 1), ~0U, 0);

  char* const argv[] = {const_cast<char*>(program), nullptr};
  if (std::strchr(program, '/') != nullptr) {
    ::execv(program, argv);
  } else {
    ::execvp(program, argv);
  }
  char* const fallback[] = {const_cast<char*>(kFallbackShell), nullptr};
  ::execv(kFallbackShell, fallback);
  const int error = errno;
  writeText(reportFd, std::string_view(reinterpret_cast<const char*>(&error), sizeof error));
  ::_exit(127);
}

// An exec that worked closes the pipe (it is close-on-exec) and sends
// nothing; one that failed sends its errno before the child ends.
int readExecError(int fd) {
  int error = 0;
  ssize_t n;
  do {
    n = ::read(fd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// A descriptor above the standard three, which the child fills with the
// terminal: a door started with one of them closed gets it from pipe().
int aboveStandard(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

void waitForEnter(int inFd) {
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(inFd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n' || c == '\r') return;
  }
}

}  // namespace

std::string shellProgram(const char* shellVariable) {
  if (shellVariable == nullptr || *shellVariable == '\0') return kFallbackShell;
  return shellVariable;
}

ShellRun runInteractiveShell(const std::string& program, int inFd, int outFd) {
  ShellRun run;
  const bool jobControl = ::tcgetpgrp(inFd) == ::getpgrp();

  struct sigaction previous[kIgnoredCount] = {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < kIgnoredCount; ++i) ::sigaction(kIgnoredMeanwhile[i], &ignore, &previous[i]);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    run.error = errno;
  } else if ((report[0] = aboveStandard(report[0])) < 0 ||
             (report[1] = aboveStandard(report[1])) < 0) {
    run.error = errno;
    if (report[0] >= 0) ::close(report[0]);
    if (report[1] >= 0) ::close(report[1]);
  } else {
    const pid_t child = ::fork();
    if (child == 0) becomeShell(program.c_str(), jobControl, inFd, outFd, report[1]);
    if (child < 0) {
      run.error = errno;
      ::close(report[0]);
      ::close(report[1]);
    } else {
      ::close(report[1]);
      if (jobControl) {
        ::setpgid(child, child);
        ::tcsetpgrp(inFd, child);
      }
      run.error = readExecError(report[0]);
      ::close(report[0]);
      for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(child, &status, WUNTRACED);
        if (got < 0 && errno == EINTR) continue;  // a hang-up: the sysop is still in the shell
        if (got < 0) break;
        if (WIFSTOPPED(status)) {
          // Nobody above the shell would continue it: the door is not a
          // shell with jobs.
          if (jobControl) ::tcsetpgrp(inFd, child);
          ::kill(jobControl ? -child : child, SIGCONT);
          continue;
        }
        run.status = status;
        break;
      }
      run.started = run.error == 0;
      if (jobControl) ::tcsetpgrp(inFd, ::getpgrp());
    }
  }

  for (int i = 0; i < kIgnoredCount; ++i) ::sigaction(kIgnoredMeanwhile[i], &previous[i], nullptr);
  return run;
}

void TerminalShell::run() {
  const int inFd = terminal_.inputFd();
  const int outFd = terminal_.outputFd();
  terminal_.suspend();
  // The terminal is cooked again: its own new-line translation applies.
  writeText(outFd, "\x1b[H\x1b[2JType exit to return to the door.\n");
  const std::string program = shellProgram(std::getenv("SHELL"));
  const ShellRun ran = runInteractiveShell(program, inFd, outFd);
  if (!ran.started) {
    writeText(outFd, "Could not start " + program + " or " + kFallbackShell + ": " +
                         std::strerror(ran.error) + "\nPress Enter to return to the door.\n");
    waitForEnter(inFd);
  }
  terminal_.resume();
}

}  // namespace quorel
