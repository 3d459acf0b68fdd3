#include "door/platform/stdio_link.h"

#include <fcntl.h>
#include <termios.h>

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
