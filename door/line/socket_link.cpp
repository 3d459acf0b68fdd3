#include "door/line/socket_link.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace quorel {

namespace {

constexpr const char* kNotConnected = "is not connected";

std::string notASocket(const struct stat& st, int fd) {
  if (S_ISREG(st.st_mode)) return "is a regular file, not a socket";
  if (S_ISDIR(st.st_mode)) return "is a directory, not a socket";
  if (S_ISFIFO(st.st_mode)) return "is a pipe, not a socket";
  if (S_ISCHR(st.st_mode) && ::isatty(fd) == 1) return "is a terminal, not a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a socket";
  return "is not a socket";
}

// Everything socketHandleProblem asks but whether there is a peer.
std::string streamSocketProblem(int fd) {
  if (fd < 0) return "is not a descriptor";
  if (::fcntl(fd, F_GETFD) == -1) return "is not open";
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "is not open";
  if (!S_ISSOCK(st.st_mode)) return notASocket(st, fd);
  int type = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return "is not a socket";
  if (type == SOCK_DGRAM) return "is a datagram socket";
  if (type != SOCK_STREAM) return "is not a stream socket";
  return {};
}

// A peer that closed its end still counts: the first read finds the end.
std::string peerProblem(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0) return {};
  if (errno == ENOTCONN) return kNotConnected;
  return std::string("cannot be used: ") + std::strerror(errno);
}

}  // namespace

std::string socketHandleProblem(int fd) {
  std::string problem = streamSocketProblem(fd);
  return problem.empty() ? peerProblem(fd) : problem;
}

SocketLink::SocketLink(int fd, std::chrono::milliseconds stallLimit)
    : DescriptorLink(stallLimit), fd_(fd) {}

SocketLink::~SocketLink() {
  COMCLOSE();
}

int16_t SocketLink::COMOPEN() {
  if (attached()) return kFossilSignature;
  if (!streamSocketProblem(fd_).empty()) return 0;
  const std::string peer = peerProblem(fd_);
  // A reset connection has no peer any more.  Open before, the line is the
  // caller's all the same, and the caller has gone.
  const bool endedSinceOpen = opened_ && peer == kNotConnected;
  if (!peer.empty() && !endedSinceOpen) return 0;
  attach(fd_, fd_, false, nullptr);
  opened_ = true;
  if (endedSinceOpen) noticeCarrierLoss();
  return kFossilSignature;
}

void SocketLink::COMCLOSE() {
  detach();
}

void SocketLink::COMDTR(bool up) {
  if (up || !attached()) return;
  // What the door said last goes before the line is cut.
  flush();
  ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace quorel
