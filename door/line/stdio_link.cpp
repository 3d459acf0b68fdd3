#include "door/line/stdio_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstdio>
#include <string_view>

namespace quorel {

namespace {

// The modes cfmakeraw sets, and the rest of what a board may have left on:
// input flow control (IXOFF, IXANY) and upper-case folding (IUCLC).  Reads
// return at once with what there is; the line only reads after poll() has
// seen something.
void makeRaw(termios& t) {
  ::cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | IUCLC);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

bool hasAccess(int fd, int unwanted) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != unwanted;
}

}  // namespace

std::string terminalHandleProblem(int fd) {
  if (fd < 0) return "is not a descriptor";
  if (::fcntl(fd, F_GETFD) == -1) return "is not open";
  if (::isatty(fd) != 1) return "is not a terminal";
  return {};
}

namespace {

std::string callerStreamProblem(int fd, std::string_view name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::string(name) + " is not open";
  if (::isatty(fd) == 1 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return {};
  std::string what = S_ISCHR(st.st_mode)   ? "a device"
                     : S_ISREG(st.st_mode) ? "a file"
                                           : "no stream";
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  char target[256];
  const ssize_t n = ::readlink(path, target, sizeof target - 1);
  if (n > 0) what = std::string(target, static_cast<size_t>(n));
  return std::string(name) + " is " + what + ", not a terminal";
}

}  // namespace

std::string standardIoProblem(int inFd, int outFd) {
  std::string problem = callerStreamProblem(inFd, "standard input");
  return problem.empty() ? callerStreamProblem(outFd, "standard output") : problem;
}

StdioLink::StdioLink(int inFd, int outFd, std::chrono::milliseconds stallLimit)
    : DescriptorLink(stallLimit), boardIn_(inFd), boardOut_(outFd) {}

StdioLink::~StdioLink() {
  COMCLOSE();
}

int16_t StdioLink::COMOPEN() {
  if (!attached()) {
    if (!hasAccess(boardIn_, O_WRONLY) || !hasAccess(boardOut_, O_RDONLY)) return 0;
    attach(boardIn_, boardOut_, false, makeRaw);
  }
  return kFossilSignature;
}

void StdioLink::COMCLOSE() {
  detach();
}

}  // namespace quorel
