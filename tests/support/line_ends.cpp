#include "support/line_ends.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "door/line/serial_link.h"
#include "door/line/stdio_link.h"

namespace quorel::testing {

namespace {

using Steady = std::chrono::steady_clock;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int milliseconds(Steady::duration d) {
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::kFossilPty:
      return "FOSSIL mode on a pseudo-terminal";
    case Kind::kUartPty:
      return "UART mode on a pseudo-terminal as COM2";
    case Kind::kFossilPipes:
      return "FOSSIL mode on pipes";
  }
  return "?";
}

bool readable(int fd, Steady::time_point until) {
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  const auto left = until - Steady::now();
  return left > Steady::duration::zero() && ::poll(&p, 1, milliseconds(left)) > 0;
}

LineEnds::LineEnds(Kind kind, std::chrono::milliseconds stallLimit) : kind_(kind) {
  if (kind == Kind::kFossilPipes) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
    doorIn_ = in[0];
    callerOut_ = in[1];
    callerIn_ = out[0];
    doorOut_ = out[1];
    link_ = std::make_unique<StdioLink>(doorIn_, doorOut_, stallLimit);
    return;
  }
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return;
  }
  slavePath_ = ::ptsname(master_);
  slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  callerIn_ = callerOut_ = master_;
  if (kind == Kind::kFossilPty) {
    // The board's pseudo-terminal as the door's standard input and output.
    doorIn_ = ::dup(slave_);
    doorOut_ = ::dup(slave_);
    link_ = std::make_unique<StdioLink>(doorIn_, doorOut_, stallLimit);
  } else {
    const std::string path = slavePath_;
    link_ = std::make_unique<SerialLink>(
        2,
        [path](const char* name) -> const char* {
          return std::string_view(name) == "COM2" ? path.c_str() : nullptr;
        },
        stallLimit);
  }
}

LineEnds::~LineEnds() {
  link_.reset();
  for (int* fd : {&doorIn_, &doorOut_, &slave_, &callerOut_, &callerIn_}) closeFd(*fd);
  master_ = -1;
}

void LineEnds::callerTypes(std::string_view bytes) {
  ASSERT_EQ(::write(callerOut_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string LineEnds::callerSees(size_t n) {
  std::string seen;
  const auto until = Steady::now() + kPatience;
  char chunk[512];
  while (seen.size() < n && readable(callerIn_, until)) {
    const ssize_t got = ::read(callerIn_, chunk, std::min(sizeof chunk, n - seen.size()));
    if (got <= 0) break;
    seen.append(chunk, static_cast<size_t>(got));
  }
  return seen;
}

bool LineEnds::callerHasMore() {
  return readable(callerIn_, Steady::now());
}

std::string LineEnds::doorReceives(size_t n) {
  std::string got;
  const auto until = Steady::now() + kPatience;
  while (got.size() < n) {
    while (got.size() < n && link().COMREADY()) got += static_cast<char>(link().COMREAD());
    if (got.size() >= n || !readable(link().pollFd(), until)) break;
  }
  return got;
}

void LineEnds::hangUp() {
  if (kind_ == Kind::kFossilPipes) {
    closeFd(callerOut_);
    closeFd(callerIn_);
  } else {
    closeFd(master_);
    callerIn_ = callerOut_ = -1;
  }
}

void LineEnds::callerClosesOutput() {
  closeFd(callerIn_);
}

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "failed: %s\n", what);
  std::fflush(stderr);
  ::_exit(1);
}

void noCoreDumps() {
  const rlimit none{.rlim_cur = 0, .rlim_max = 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

bool endedBySignal(int status) {
  return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

}  // namespace quorel::testing
