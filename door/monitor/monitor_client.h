// The watcher's end of a node's monitor socket (node_monitor.h): connect,
// send and receive framed messages, never blocking; ask a node who is on
// it; find the nodes of a game folder that have a socket.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/monitor/monitor_protocol.h"
#include "door/os/descriptor.h"

namespace quorel {

class MonitorClient {
 public:
  // Connected to the socket at `path`; closed() at once with why() set
  // when it cannot be (no such socket, a socket nobody listens on ...).
  explicit MonitorClient(const std::string& path);

  bool closed() const { return closed_; }
  // errno of a failed connect: ENOENT, ECONNREFUSED, ...; 0 once connected.
  int connectError() const { return connectError_; }

  // Queues a message and sends what the socket takes now.
  void send(MonitorType type, std::string_view payload);
  std::optional<MonitorMessage> next() { return reader_.next(); }

  // Sleeps until the door sends, the socket can take what is queued, input
  // comes on `otherFd` (-1: none) or `timeout` (negative: none) passes; then
  // sends and receives what it can.  False on a failed wait.
  bool wait(int otherFd, std::chrono::milliseconds timeout);

 private:
  void flush();
  void receive();

  int connectError_ = 0;  // before fd_: the connect sets it
  Descriptor fd_;
  MonitorReader reader_;
  std::string out_;
  bool closed_ = false;
};

// What the node whose socket is `path` says of itself: who is on it, or
// that it takes no more connections just now; neither when it does not
// answer within `patience` (a socket a killed door left) or cannot be
// reached, with connectError set then (EACCES: not this user's to watch).
struct NodeAnswer {
  std::optional<NodeInfo> info;
  std::optional<NodeLimit> full;
  int connectError = 0;
};
NodeAnswer askNode(const std::string& path, std::chrono::milliseconds patience);

// The node numbers that have a monitor socket in `folder`, in order;
// nothing when `folder` is no folder that can be read.
std::optional<std::vector<int>> monitoredNodes(const std::string& folder);

// `folder` as an absolute path, for a message.
std::string wholePath(const std::string& folder);

}  // namespace quorel
