/*
 * Runs the installed binkd as child processes, so that tests can move files between nodes over
 * loopback. Constructing a node makes its folders and writes its configuration from the stored
 * links; serve() then starts the server and knocks on its port until it answers, while poll() and
 * startPoll() start a client on the same configuration. Both kinds go through startBinkd, which
 * appends standard error to server.err or poll.err in the node's root, and binkdLog joins these to
 * binkd's own log. The server belongs to the node and ends with it at the latest.
 */
#include "support/binkd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "support/temp_dir.h"

namespace vexlot::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Each probe is a real connection, opened and closed without a byte, so the listening program sees
// a caller who hangs up at once.
bool accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in address = loopback(port);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// binkd started with its standard input and output on /dev/null, what it
// says on standard error in `errFile` (appended: a node's polls and
// servers one after another).
void startBinkd(Child& child, const std::vector<std::string>& args, const fs::path& cwd,
                const fs::path& errFile, const std::vector<std::string>& environment,
                const std::function<void()>& beforeExec = nullptr) {
  for (const std::string& nameValue : environment) child.addEnvironment(nameValue);
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Child::start truncates the file it is given for standard error, which would lose what earlier
  // runs wrote. So it gets /dev/null, and the appending descriptor travels as 3, the lowest number
  // that may be passed, until the hook puts it over 2.
  child.passDescriptor(err, 3);
  child.start(kBinkdProgram, args, cwd, -1, nothing, nothing, "/dev/null", [&] {
    ::dup2(3, 2);
    ::close(3);
    // Runs with standard error already in place, so anything the hook prints lands in `errFile`.
    if (beforeExec) beforeExec();
  });
  ::close(nothing);
  ::close(err);
}

}  // namespace

bool binkdInstalled() {
  return ::access(kBinkdProgram, X_OK) == 0;
}

namespace {

// The lowest port the system hands out on its own.
int lowestEphemeralPort() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 0;
  // Falls back to 32768 when the range cannot be read.
  return range >> low ? low : 32768;
}

// The socket is closed again before the answer is used, so true means that the port was free a
// moment ago, not that it is reserved.
bool bindsOnLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address = loopback(port);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

}  // namespace

int freeLoopbackPort() {
  // With an ephemeral range from 32768 the pick is from 10000 to 32767; with one from 1024, `high`
  // is 1023 and the search is skipped.
  const int high = lowestEphemeralPort() - 1;
  const int low = 10000;
  if (high > low) {
    // The random device is drawn from directly, with no fixed seed, so test processes running side
    // by side do not walk through the same ports.
    std::random_device seed;
    std::uniform_int_distribution<int> pick(low, high);
    for (int tries = 0; tries < 200; ++tries)
      if (const int port = pick(seed); bindsOnLoopback(port)) return port;
  }
  // No room below the ephemeral range: one the system gives.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  int port = -1;
  // Binding port 0 makes the system choose, and getsockname writes the choice back into `address`.
  // If any step fails, `port` stays -1.
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

// `links_` has to be filled before reconfigure runs, since the node lines are written from it.
BinkdNode::BinkdNode(fs::path root, std::string address, int port,
                     const std::vector<BinkdLink>& links, const std::string& more)
    : root_(std::move(root)), address_(std::move(address)), port_(port), links_(links) {
  for (const char* folder : {"out", "in", "insecure", "temp"})
    fs::create_directories(root_ / folder);
  reconfigure(more);
}

void BinkdNode::reconfigure(const std::string& more) {
  // Secure and unsecure inbounds apart, temp beside them on the same file
  // system (binkd renames a finished file into the inbound); a kill-old-bsy
  // well above binkd's 60 s refresh of its own flags.
  std::string cfg;
  cfg += "domain testnet " + outbound().string() + " 1\n";
  cfg += "address " + address_ + "@testnet\n";
  cfg += "sysname \"Vexlot test " + address_ + "\"\n";
  cfg += "sysop \"Test\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n";
  cfg += "listen 127.0.0.1\n";
  cfg += "iport " + std::to_string(port_) + "\n";
  cfg += "inbound " + inbound().string() + "\n";
  cfg += "inbound-nonsecure " + insecureInbound().string() + "\n";
  cfg += "temp-inbound " + (root_ / "temp").string() + "\n";
  cfg += "log " + log().string() + "\n";
  cfg += "pid-file " + (root_ / "binkd.pid").string() + "\n";
  cfg += "kill-old-bsy 600\nrescan-delay 1\n";
  for (const BinkdLink& link : links_)
    cfg += "node " + link.address + "@testnet 127.0.0.1:" + std::to_string(link.port) + " " +
           link.password + "\n";
  // `more` follows the node lines as it stands, starting on a line of its own.
  TempDir::write(config(), cfg + more);
}

BinkdNode::~BinkdNode() {
  stop();
}

bool BinkdNode::serve(const std::vector<std::string>& environment) {
  // Replacing an earlier server destroys its Child, which kills and reaps it before the new one
  // tries to bind the same port.
  server_ = std::make_unique<Child>();
  startBinkd(*server_, {"-s", config().string()}, root_, root_ / "server.err", environment);
  const auto deadline = Steady::now() + 5s;
  while (Steady::now() < deadline) {
    if (accepts(port_)) return true;
    // Gone already: a configuration binkd refused.
    if (server_->wait(Steady::now(), nullptr)) return false;
    // A refused connection on loopback returns at once, so this sleep sets the pace of the
    // probing.
    std::this_thread::sleep_for(20ms);
  }
  // After a timeout the child is still held in `server_`, and stop() or the destructor ends it.
  return false;
}

void BinkdNode::stop() {
  if (!server_) return;
  server_->signal(SIGTERM);
  if (!server_->wait(Steady::now() + 5s, nullptr)) server_.reset();  // killed, then
  server_.reset();
}

int BinkdNode::poll(const std::string& address, int seconds,
                    const std::vector<std::string>& environment) {
  Child client;
  startBinkd(client, {"-p", "-P", address + "@testnet", config().string()}, root_,
             root_ / "poll.err", environment);
  const std::optional<int> code =
      client.wait(Steady::now() + std::chrono::seconds(seconds), nullptr);
  // On a timeout the optional is empty and gives -1; `client` then goes out of scope, and its
  // destructor kills and reaps the binkd still running.
  return code.value_or(-1);
}

std::unique_ptr<Child> BinkdNode::startPoll(const std::string& address,
                                            const std::vector<std::string>& environment) {
  // The hook calls setpgid before exec, so whatever binkd starts inherits the group. Child itself
  // signals just the one process; to reach the rest, a test has to signal the group.
  auto client = std::make_unique<Child>();
  startBinkd(*client, {"-p", "-P", address + "@testnet", config().string()}, root_,
             root_ / "poll.err", environment, [] { ::setpgid(0, 0); });
  return client;
}

// The three texts are joined by source, not by time: a poll's errors come last even when they came
// before the server's.
std::string binkdLog(const BinkdNode& node) {
  return TempDir::read(node.log()) + TempDir::read(node.root() / "server.err") +
         TempDir::read(node.root() / "poll.err");
}

}  // namespace vexlot::testing
