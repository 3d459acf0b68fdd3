#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace quorel::testing {

PseudoTerminal::PseudoTerminal(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (::openpty(&controller_, &terminal_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  ::fcntl(controller_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
  ::close(terminal_);
  if (controller_ >= 0) ::close(controller_);
}

void PseudoTerminal::closeOtherEnd() {
  if (controller_ >= 0) ::close(controller_);
  controller_ = -1;
}

termios PseudoTerminal::modes() const {
  termios t{};
  ::tcgetattr(terminal_, &t);
  return t;
}

void PseudoTerminal::setModes(const termios& modes) {
  ::tcsetattr(terminal_, TCSANOW, &modes);
}

void PseudoTerminal::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(controller_, TIOCSWINSZ, &size);
}

void PseudoTerminal::type(std::string_view bytes) {
  while (!bytes.empty() && controller_ >= 0) {
    const ssize_t n = ::write(controller_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string PseudoTerminal::readUntil(std::string_view marker, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  std::string got;
  while (controller_ >= 0 && got.find(marker) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{.fd = controller_, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(controller_, buf, sizeof buf);
    if (n <= 0) break;  // EIO: the terminal's end is closed everywhere
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

std::string PseudoTerminal::drain(std::chrono::milliseconds quiet) {
  std::string got;
  while (controller_ >= 0) {
    pollfd p{.fd = controller_, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&p, 1, static_cast<int>(quiet.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return got;
    char buf[4096];
    const ssize_t n = ::read(controller_, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace quorel::testing
