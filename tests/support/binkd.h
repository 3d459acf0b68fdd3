// The real binkd (Debian's /usr/sbin/binkd) as a board runs it, on the
// loopback address, for the process tests that carry files between boards:
// one node's folders and configuration in a folder of the test's, a server
// in the foreground (never a daemon), and one-shot polls.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/door_process.h"

namespace vexlot::testing {

inline constexpr const char* kBinkdProgram = "/usr/sbin/binkd";

// Whether binkd is installed; a test that needs it skips without.
bool binkdInstalled();

// A TCP port on 127.0.0.1 that nothing listens on just now, chosen at
// random below the system's ephemeral range: a port from that range (what
// binding port 0 gives) may be taken by any outgoing connection, another
// test's binkd calling, before the binkd it was chosen for binds it.
int freeLoopbackPort();

// A node another node has a session with.
struct BinkdLink {
  std::string address;  // "1:1/2"
  int port;
  std::string password;
};

class BinkdNode {
 public:
  // The node `address` ("1:1/1", zone 1, domain "testnet") in `root`:
  // out/ (its outbound), in/ (secure inbound), insecure/, temp/, its log
  // and binkd.cfg, listening on 127.0.0.1:`port`, with a node line for
  // each link, and `more` lines of configuration (an exec line, say).
  BinkdNode(std::filesystem::path root, std::string address, int port,
            const std::vector<BinkdLink>& links, const std::string& more = "");
  ~BinkdNode();
  BinkdNode(const BinkdNode&) = delete;
  BinkdNode& operator=(const BinkdNode&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path outbound() const { return root_ / "out"; }
  std::filesystem::path inbound() const { return root_ / "in"; }
  std::filesystem::path insecureInbound() const { return root_ / "insecure"; }
  std::filesystem::path tempInbound() const { return root_ / "temp"; }
  std::filesystem::path config() const { return root_ / "binkd.cfg"; }
  std::filesystem::path log() const { return root_ / "binkd.log"; }
  int port() const { return port_; }
  // What this node can be linked as by another.
  BinkdLink asLink(std::string password) const { return {address_, port_, std::move(password)}; }

  // The configuration written anew (the node lines kept), with `more` in
  // place of the last; binkd reads it at its next start.
  void reconfigure(const std::string& more);

  // Starts the server (`binkd -s`, in the foreground) and waits until it
  // accepts connections; false when it does not within a few seconds.
  // `environment` ("NAME=value") goes to binkd and what it execs.
  bool serve(const std::vector<std::string>& environment = {});
  // Ends the server with SIGTERM, as a sysop stops it, and waits for it.
  void stop();
  // Calls `address` once and returns when the session is over (`binkd -p
  // -P`); binkd's exit code is 0 even after a failed session, so the log
  // tells: the exit code, or -1 when it did not end within `seconds`.
  int poll(const std::string& address, int seconds = 20,
           const std::vector<std::string>& environment = {});
  // The same poll, started and left running in a process group of its own
  // (the group's number is the child's), for a test that kills it.
  std::unique_ptr<Child> startPoll(const std::string& address,
                                   const std::vector<std::string>& environment = {});

 private:
  std::filesystem::path root_;
  std::string address_;
  int port_;
  std::vector<BinkdLink> links_;
  std::unique_ptr<Child> server_;
};

// binkd's own lines of the node's log, for a failure message.
std::string binkdLog(const BinkdNode& node);

}  // namespace vexlot::testing
