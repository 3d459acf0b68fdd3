/*
 * Talks to a door over its Unix-domain socket. Outgoing messages are encoded into out_, which
 * flush() writes as far as the socket takes them; receive() feeds what comes in to reader_, and
 * next() hands out the messages. A caller alternates between wait(), which moves bytes both ways,
 * and taking messages until none is left, as askNode() does for a single question. closed_ ends
 * all traffic for good.
 */
#include "door/monitor/monitor_client.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "door/monitor/unix_address.h"

namespace quorel {

namespace {

using Steady = std::chrono::steady_clock;

Descriptor connectTo(const std::string& path, int& error) {
  sockaddr_un address{};
  if (!unixAddress(path, address)) {
    error = ENAMETOOLONG;
    return Descriptor();
  }
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.isOpen()) {
    error = errno;
    return fd;
  }
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error = errno;
    // errno was saved first because closing may change it.
    fd.close();
    return fd;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  return fd;
}

// Rounds up, so that 0 means the deadline has come: 0.4 ms left gives 1, 3 ms past it gives 0.
int millisecondsUntil(Steady::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Steady::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

// connectTo() writes connectError_ while fd_ is being initialized, so a connectError_ with an
// initializer of its own must be declared before fd_, or the error would be overwritten.
MonitorClient::MonitorClient(const std::string& path) : fd_(connectTo(path, connectError_)) {
  closed_ = !fd_.isOpen();
}

void MonitorClient::send(MonitorType type, std::string_view payload) {
  // Queued behind any unsent rest, so that messages cannot interleave; what the socket refuses now
  // goes out from wait().
  out_ += encodeMonitorMessage(type, payload);
  flush();
}

// No SIGPIPE: a door gone is the end of the watch, not of the watcher.
void MonitorClient::flush() {
  while (!out_.empty() && !closed_) {
    const ssize_t n = ::send(fd_.get(), out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      // The door has closed its end; what it sent before (why it would not
      // take this one) is still to be read.
      out_.clear();
      receive();
      // Set only after receive(), whose loop reads nothing once closed_ is true.
      closed_ = true;
    }
  }
}

// Takes what has come; closed() once the door has closed its end or the
// stream broke the protocol.
void MonitorClient::receive() {
  char bytes[16384];
  while (!closed_) {
    const ssize_t n = ::recv(fd_.get(), bytes, sizeof bytes, MSG_DONTWAIT);
    if (n > 0) {
      reader_.feed(std::string_view(bytes, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
    break;
  }
  if (reader_.failed()) closed_ = true;
}

bool MonitorClient::wait(int otherFd, std::chrono::milliseconds timeout) {
  if (closed_) return true;
  // POLLOUT is asked for only while bytes are queued; an idle socket is writable and would end
  // every wait at once.
  pollfd fds[2] = {
      {.fd = fd_.get(),
       .events = static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)),
       .revents = 0},
      {.fd = otherFd, .events = POLLIN, .revents = 0},
  };
  const int ms =
      timeout.count() < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeout.count(), 1 << 30));
  // True also comes back on a time-out, and nothing tells whether otherFd is ready: the caller
  // looks at that itself.
  const int ready = ::poll(fds, otherFd >= 0 ? 2 : 1, ms);
  // EINTR: a resize, or the watcher continued after a stop.
  if (ready < 0 && errno != EINTR) return false;
  if (fds[0].revents & POLLOUT) flush();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) receive();
  return true;
}

NodeAnswer askNode(const std::string& path, std::chrono::milliseconds patience) {
  NodeAnswer answer;
  MonitorClient client(path);
  answer.connectError = client.connectError();
  if (client.closed()) return answer;
  client.send(MonitorType::kAskInfo, "");
  const auto deadline = Steady::now() + patience;
  for (;;) {
    while (auto message = client.next()) {
      if (message->type == MonitorType::kInfo) {
        answer.info = decodeNodeInfo(message->payload);
        return answer;
      }
      if (message->type == MonitorType::kFull) {
        answer.full = decodeNodeLimit(message->payload);
        return answer;
      }
    }
    const int wait = millisecondsUntil(deadline);
    // Checked after the messages are taken, since one receive() can bring both the answer and the
    // end of the stream.
    if (client.closed() || wait == 0) return answer;
    if (!client.wait(-1, std::chrono::milliseconds(wait))) return answer;
  }
}

std::optional<std::vector<int>> monitoredNodes(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<int> nodes;
  std::error_code error;
  // No folder gives nullopt; a folder without matching sockets gives an empty list.
  if (!fs::is_directory(folder, error)) return std::nullopt;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::optional<int> node = nodeOfMonitorSocketName(entry.path().filename().string());
    if (!node) continue;
    // A socket's file can outlast its process, so a listed node may still refuse the connection.
    if (!entry.is_socket(error)) continue;
    nodes.push_back(*node);
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

std::string wholePath(const std::string& folder) {
  std::error_code error;
  // Works on the text alone, leaving symbolic links unresolved: from /srv, "a/../mon" becomes
  // "/srv/mon".
  return std::filesystem::absolute(folder, error).lexically_normal().string();
}

}  // namespace quorel
