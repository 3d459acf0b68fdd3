#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "exec_words.h"

namespace vexlot::bench {

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int statusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                       const std::filesystem::path& errFile) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int terminal = -1;
  if (::openpty(&controller_, &terminal, nullptr, nullptr, &size) != 0) fail("openpty");
  ::fcntl(controller_, F_SETFD, FD_CLOEXEC);
  void* shared =
      ::mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) fail("mmap");
  execNanos_ = static_cast<int64_t*>(shared);

  // A board's door gets little of its environment.  Everything the child
  // needs is made before the fork, so that the time from fork to exec is as
  // short for the door as for the floors.
  const ExecWords exec(argv, doorEnvironment());
  const std::string dir = cwd.string(), err = errFile.string();

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(126);
    ::setsid();
    ::ioctl(terminal, TIOCSCTTY, 0);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(terminal, 0);
    ::dup2(terminal, 1);
    ::dup2(errFd, 2);
    ::close_range(3, ~0U, 0);
    *execNanos_ = std::chrono::nanoseconds(Steady::now().time_since_epoch()).count();
    ::execve(exec.argv()[0], exec.argv(), exec.envp());
    std::_Exit(127);
  }
  ::close(terminal);
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0) kill();
  if (controller_ >= 0) ::close(controller_);
  ::munmap(execNanos_, sizeof(int64_t));
}

Steady::time_point PtyProgram::execAt() const {
  return Steady::time_point(std::chrono::nanoseconds(*execNanos_));
}

std::string PtyProgram::read(std::chrono::milliseconds patience) {
  // EIO: every descriptor of the program's end is closed.
  return readWithin(controller_, patience, hungUp_);
}

bool PtyProgram::running() const {
  siginfo_t info{};
  return pid_ > 0 &&
         ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

bool PtyProgram::inRawMode() const {
  // The modes read on this end are those of the program's end.
  termios modes{};
  return ::tcgetattr(controller_, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
}

void PtyProgram::type(std::string_view keys) {
  typeAll(controller_, keys);
}

std::optional<Ending> finishReading(pid_t& pid, CallerEnd& caller, Steady::time_point deadline) {
  for (;;) {
    Ending end;
    int status = 0;
    if (::wait4(pid, &status, WNOHANG, &end.usage) == pid) {
      pid = -1;
      end.status = statusOf(status);
      return end;
    }
    if (Steady::now() >= deadline) return std::nullopt;
    if (caller.read(std::chrono::milliseconds(10)).empty() && caller.hungUp())
      ::poll(nullptr, 0, 1);
  }
}

std::optional<Ending> PtyProgram::finish(Steady::time_point deadline) {
  return finishReading(pid_, *this, deadline);
}

void PtyProgram::hangUp() {
  if (controller_ >= 0) ::close(controller_);
  controller_ = -1;
  hungUp_ = true;
}

Ending PtyProgram::kill() {
  Ending end;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::wait4(pid_, &status, 0, &end.usage) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  end.status = statusOf(status);
  return end;
}

}  // namespace vexlot::bench
