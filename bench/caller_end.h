// The caller's end of a door's line, as the bench holds it: a
// pseudo-terminal's controlling side, or a telnet client's socket.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace vexlot::bench {

using Steady = std::chrono::steady_clock;

class CallerEnd {
 public:
  virtual ~CallerEnd() = default;
  // What has come, waiting up to `patience` for the first byte: empty once
  // the patience is out or the door has let go of the line.
  virtual std::string read(std::chrono::milliseconds patience) = 0;
  virtual void type(std::string_view keys) = 0;
  // The door has let go of the line (it has ended, as a rule).
  virtual bool hungUp() const = 0;
};

// What `fd` has, waiting up to `patience` for the first byte; `hungUp` set
// when the door's end is gone (end of file, or EIO on a pseudo-terminal).
inline std::string readWithin(int fd, std::chrono::milliseconds patience, bool& hungUp) {
  if (hungUp) return {};
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  int ready;
  while ((ready = ::poll(&p, 1, static_cast<int>(patience.count()))) < 0 && errno == EINTR) {
  }
  if (ready <= 0) return {};
  char buf[65536];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n <= 0) {
    hungUp = true;
    return {};
  }
  return std::string(buf, static_cast<size_t>(n));
}

// `keys` written whole to `fd`, short of a door that has let go of it; on a
// socket without the SIGPIPE a door that is gone would raise.
inline void typeAll(int fd, std::string_view keys, bool socket = false) {
  while (!keys.empty()) {
    const ssize_t n = socket ? ::send(fd, keys.data(), keys.size(), MSG_NOSIGNAL)
                             : ::write(fd, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    keys.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace vexlot::bench
