#include "door/monitor/node_monitor.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <optional>

#include "door/monitor/unix_address.h"
#include "door/os/descriptor.h"
#include "door/os/signal_restore.h"
#include "door/os/signals_blocked.h"
#include "door/terminal/local_screen.h"

namespace quorel {

namespace {

using Steady = std::chrono::steady_clock;

// Enough for a sysop with a few windows open; one more is told the node is
// full and closed.  Listers come and go beside them, and peers that have not
// yet said what they want are capped as well, so that a runaway script
// cannot take the door's descriptors.
constexpr int kMaxWatchers = 16;
constexpr size_t kMaxPeers = 2 * kMaxWatchers;
// What one pass reads of one peer: a peer that sends without end cannot
// keep the door in one pass; the rest is read on the next.
constexpr size_t kReadPerPass = 64 * 1024;

static_assert(kMonitorRows == LocalScreen::kRows && kMonitorCols == LocalScreen::kCols);

struct Peer {
  Descriptor fd;
  MonitorReader reader;
  bool watcher = false;
  bool needWhole = true;
  bool closeWhenSent = false;
  bool dead = false;
  bool wantsOut = false;  // EPOLLOUT is set
  std::string out;        // bytes of the last message not yet taken
  size_t outAt = 0;
  Steady::time_point lastTook;
  // Since when the peer owes the rest of a message (or, just accepted, its
  // first one).
  std::optional<Steady::time_point> owesSince;
  LocalScreen::Cells sent{};
  int sentRow = 0, sentCol = 0;
  bool sentVisible = true;

  bool pending() const { return outAt < out.size(); }
};

}  // namespace

struct NodeMonitor::State final : SignalRestorable {
  // Async-signal-safe: fstatat and unlinkat only, on what open() stored.
  void restoreBeforeEnd() override { unlinkIfOurs(); }

  void unlinkIfOurs() const {
    struct stat now {};
    if (::fstatat(dirFd.get(), name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == dev &&
        now.st_ino == ino)
      ::unlinkat(dirFd.get(), name, 0);
  }

  void serve(Steady::time_point now);
  // Whether the sockets may have something for serve(): what the last wait
  // saw, while it is fresh, else a look.
  bool mayHaveEvents(Steady::time_point now);
  void acceptAll(Steady::time_point now);
  void readFrom(Peer& peer, Steady::time_point now);
  void take(Peer& peer, const MonitorMessage& message);
  void queue(Peer& peer, std::string bytes, Steady::time_point now);
  void flush(Peer& peer, Steady::time_point now);
  void setWantsOut(Peer& peer, bool wants);
  void cutOff(Peer& peer) { peer.dead = true; }
  void sendFrame(Peer& peer, const LocalScreen& screen, Steady::time_point now);
  void removeDead();
  int watcherCount() const;
  // Watchers whose end has closed, found before this pass reads them: one
  // that left makes room for one that comes in the same moment.
  void forgetGone();
  // Tells the peer the node is full and lets it go; the sysop hears of it
  // once while the node stays full, not once for each peer refused.
  void refuse(Peer& peer, const NodeLimit& limit, bool& logged, Steady::time_point now);

  Options options;
  std::string path;
  Descriptor dirFd;    // the folder, for the name on the way out
  char name[64] = {};  // the socket's name in it
  dev_t dev = 0;
  ino_t ino = 0;
  Descriptor listener;
  Descriptor epoll;
  bool registered = false;
  std::map<int, Peer> peers;
  std::deque<std::string> keys;
  bool watchersFullLogged = false;
  bool peersFullLogged = false;
  WaitAnswers waited;
  std::chrono::milliseconds waitAnswersFor{0};
  std::optional<Steady::time_point> quietSince;  // a wait saw nothing then
};

int NodeMonitor::State::watcherCount() const {
  int count = 0;
  for (const auto& [fd, peer] : peers) count += peer.watcher && !peer.dead;
  return count;
}

void NodeMonitor::State::forgetGone() {
  for (auto& [fd, peer] : peers) {
    if (!peer.watcher || peer.dead) continue;
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
      cutOff(peer);
  }
}

void NodeMonitor::State::refuse(Peer& peer, const NodeLimit& limit, bool& logged,
                                Steady::time_point now) {
  if (!logged && options.log)
    options.log(nodeLimitText(options.node, limit) + ": refused one more on " +
                monitorSocketName(options.node));
  logged = true;
  peer.closeWhenSent = true;
  queue(peer, encodeMonitorMessage(MonitorType::kFull, encodeNodeLimit(limit)), now);
}

void NodeMonitor::State::setWantsOut(Peer& peer, bool wants) {
  if (peer.wantsOut == wants) return;
  epoll_event event{};
  event.events = EPOLLIN | (wants ? EPOLLOUT : 0u);
  event.data.fd = peer.fd.get();
  if (::epoll_ctl(epoll.get(), EPOLL_CTL_MOD, peer.fd.get(), &event) == 0) peer.wantsOut = wants;
}

void NodeMonitor::State::acceptAll(Steady::time_point now) {
  for (;;) {
    Descriptor fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.isOpen()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN, or out of descriptors: the rest wait in the backlog
    }
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) continue;
    if (cred.uid != ::geteuid() && cred.uid != 0) {
      if (options.log)
        options.log("refused a peer with user id " + std::to_string(cred.uid) + " on " +
                    monitorSocketName(options.node));
      continue;
    }
    if (peers.size() >= kMaxPeers) {
      // Told why and closed at once, never kept: the cap is on descriptors.
      Peer refused;
      refused.fd = std::move(fd);
      refuse(refused, {NodeLimit::Of::kConnections, static_cast<int>(kMaxPeers)}, peersFullLogged,
             now);
      continue;
    }
    peersFullLogged = false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd.get();
    if (::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, fd.get(), &event) != 0) continue;
    const int key = fd.get();
    Peer& peer = peers[key];
    peer.fd = std::move(fd);
    peer.lastTook = now;
    peer.owesSince = now;
    // What it sent with its connection is read now, not a pass later.
    readFrom(peer, now);
  }
}

void NodeMonitor::State::take(Peer& peer, const MonitorMessage& message) {
  switch (message.type) {
    case MonitorType::kAttach:
      if (peer.watcher || peer.closeWhenSent) return;
      if (watcherCount() >= kMaxWatchers) forgetGone();
      if (watcherCount() >= kMaxWatchers)
        return refuse(peer, {NodeLimit::Of::kWatchers, kMaxWatchers}, watchersFullLogged,
                      Steady::now());
      watchersFullLogged = false;
      peer.needWhole = true;
      peer.watcher = true;
      return;
    case MonitorType::kKey: {
      // A character, or NUL and a scan code, as the PC's keyboard gives them.
      const std::string& key = message.payload;
      const bool ok = (key.size() == 1 && key[0] != '\0') || (key.size() == 2 && key[0] == '\0');
      if (ok)
        keys.push_back(key);
      else
        cutOff(peer);
      return;
    }
    case MonitorType::kAskInfo: {
      NodeInfo info = options.info ? options.info() : NodeInfo{};
      if (info.node == 0) info.node = options.node;
      peer.closeWhenSent = true;
      queue(peer, encodeMonitorMessage(MonitorType::kInfo, encodeNodeInfo(info)), Steady::now());
      return;
    }
    case MonitorType::kScreen:
    case MonitorType::kInfo:
    case MonitorType::kFull:
      break;
  }
  cutOff(peer);  // the door's own messages, sent back to it
}

void NodeMonitor::State::readFrom(Peer& peer, Steady::time_point now) {
  char bytes[4096];
  size_t taken = 0;
  while (!peer.dead && taken < kReadPerPass) {
    const ssize_t n = ::recv(peer.fd.get(), bytes, sizeof bytes, MSG_DONTWAIT);
    if (n > 0) {
      taken += static_cast<size_t>(n);
      peer.reader.feed(std::string_view(bytes, static_cast<size_t>(n)));
      while (auto message = peer.reader.next()) {
        take(peer, *message);
        if (peer.dead) return;
      }
      if (peer.reader.failed()) return cutOff(peer);
      if (!peer.reader.partial())
        peer.owesSince.reset();
      else if (!peer.owesSince)
        peer.owesSince = now;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    return cutOff(peer);  // the end of its stream, or an error
  }
}

void NodeMonitor::State::queue(Peer& peer, std::string bytes, Steady::time_point now) {
  if (!peer.pending()) {
    peer.out.clear();
    peer.outAt = 0;
    peer.lastTook = now;
  }
  peer.out += bytes;
  flush(peer, now);
}

void NodeMonitor::State::flush(Peer& peer, Steady::time_point now) {
  while (!peer.dead && peer.pending()) {
    const ssize_t n = ::send(peer.fd.get(), peer.out.data() + peer.outAt,
                             peer.out.size() - peer.outAt, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      peer.outAt += static_cast<size_t>(n);
      peer.lastTook = now;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return cutOff(peer);
  }
  if (peer.dead) return;
  if (!peer.pending()) {
    peer.out.clear();
    peer.outAt = 0;
    if (peer.closeWhenSent) return cutOff(peer);
  }
  // Woken when it takes more, so that the rest of a frame is not left until
  // the door next has something to show.
  setWantsOut(peer, peer.pending());
}

bool NodeMonitor::State::mayHaveEvents(Steady::time_point now) {
  if (waited.pending() && !waited.record()->seen(epoll.get())) quietSince.reset();
  if (const auto seen = waited.take(epoll.get())) {
    if (*seen != 0) {
      quietSince.reset();
      return true;
    }
    quietSince = waited.record()->endedAt();
  }
  // A wait that saw nothing stands for a look while it is fresh: whatever
  // came since wakes the next wait at once.
  if (quietSince && now - *quietSince < waitAnswersFor) return false;
  quietSince.reset();
  if (!peers.empty()) return true;
  // The common case, nobody there: one poll and done.
  pollfd p{.fd = epoll.get(), .events = POLLIN, .revents = 0};
  return ::poll(&p, 1, 0) > 0;
}

void NodeMonitor::State::serve(Steady::time_point now) {
  epoll_event events[32];
  const int ready = mayHaveEvents(now) ? ::epoll_wait(epoll.get(), events, 32, 0) : 0;
  for (int i = 0; i < ready; ++i) {
    const int fd = events[i].data.fd;
    if (fd == listener.get()) {
      acceptAll(now);
      continue;
    }
    const auto found = peers.find(fd);
    if (found == peers.end() || found->second.dead) continue;
    Peer& peer = found->second;
    if (events[i].events & EPOLLOUT) flush(peer, now);
    if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readFrom(peer, now);
  }
  for (auto& [fd, peer] : peers) {
    if (peer.dead) continue;
    const bool owesTooLong = peer.owesSince && now - *peer.owesSince >= options.stallLimit;
    const bool stalled = peer.pending() && now - peer.lastTook >= options.stallLimit;
    if (owesTooLong || stalled) cutOff(peer);
  }
  removeDead();
}

void NodeMonitor::State::removeDead() {
  for (auto at = peers.begin(); at != peers.end();) {
    if (at->second.dead) {
      ::epoll_ctl(epoll.get(), EPOLL_CTL_DEL, at->first, nullptr);
      at = peers.erase(at);
    } else {
      ++at;
    }
  }
}

void NodeMonitor::State::sendFrame(Peer& peer, const LocalScreen& screen, Steady::time_point now) {
  if (peer.pending()) {
    flush(peer, now);
    if (peer.dead) return;
    if (peer.pending()) {
      // Still on the way: this frame is dropped, and what the watcher has
      // is no longer known to be the last one queued.
      peer.needWhole = true;
      if (now - peer.lastTook >= options.stallLimit) cutOff(peer);
      return;
    }
  }
  const auto& cells = screen.cells();
  ScreenUpdate update;
  update.cursorRow = screen.cursorRow();
  update.cursorCol = screen.cursorCol();
  update.cursorVisible = screen.cursorVisible();
  for (int row = 0; row < LocalScreen::kRows; ++row) {
    const auto first = cells.begin() + row * LocalScreen::kCols;
    const auto last = first + LocalScreen::kCols;
    if (!peer.needWhole && std::equal(first, last, peer.sent.begin() + row * LocalScreen::kCols))
      continue;
    ScreenUpdate::Row out{row + 1, {}};
    for (int col = 0; col < LocalScreen::kCols; ++col) {
      out.cells[2 * col] = first[col].ch;
      out.cells[2 * col + 1] = first[col].attr;
    }
    update.rows.push_back(out);
  }
  if (update.rows.empty() && update.cursorRow == peer.sentRow && update.cursorCol == peer.sentCol &&
      update.cursorVisible == peer.sentVisible)
    return;
  peer.needWhole = false;
  peer.sent = cells;
  peer.sentRow = update.cursorRow;
  peer.sentCol = update.cursorCol;
  peer.sentVisible = update.cursorVisible;
  queue(peer, encodeMonitorMessage(MonitorType::kScreen, encodeScreenUpdate(update)), now);
}

std::string NodeMonitor::socketPath(const std::string& folder, int node) {
  std::string path = folder.empty() ? "." : folder;
  if (path.back() != '/') path += '/';
  return path + monitorSocketName(node);
}

namespace {

// The folder locked against the other doors taking a name in it, for as
// long as one looks at the name and puts its socket there; a door that dies
// holding it lets it go with its descriptors.  Without it (a folder that
// cannot be read) the name is still never taken from a live door: link()
// does not replace; only two doors replacing one stale socket could race.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!fd_.isOpen()) return;
    while (::flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        fd_.close();
        return;
      }
    }
  }
  ~FolderLock() {
    if (fd_.isOpen()) ::flock(fd_.get(), LOCK_UN);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  Descriptor fd_;
};

// The names of a node's socket while a door takes it: the node's own, and
// the private one the socket listens under first.
struct SocketNames {
  std::string name;       // vexlot-node<N>.sock
  std::string folder;     // the game folder, with its slash
  std::string path;       // the node's name in the folder
  std::string temporary;  // .vexlot-node<N>.sock.<pid>
  sockaddr_un address{}, temporaryAddress{};
};

// "<name>: <what>: <the system's reason>", the private name gone with it.
std::string failure(const SocketNames& names, const std::string& what, bool dropTemporary) {
  const int error = errno;
  if (dropTemporary) ::unlink(names.temporary.c_str());
  return names.name + ": " + what + ": " + std::strerror(error);
}

// The listening socket under the private name, watched by an epoll, and
// the status it was made with; or why not.
struct Listening {
  Descriptor listener, epoll;
  struct stat made {};
};
std::optional<Listening> listenPrivately(const SocketNames& names, std::string& why) {
  Listening l;
  // Listening under a private name first: once the socket has the node's
  // name, a peer that connects is served.
  l.listener = Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!l.listener.isOpen()) {
    why = failure(names, "socket", false);
    return std::nullopt;
  }
  ::unlink(names.temporary.c_str());  // left by a process of the same id before
  // The mode is the umask's from the moment the socket exists; a chmod
  // afterwards would leave a moment when it is wider.
  const mode_t previous = ::umask(0177);
  const int bound =
      ::bind(l.listener.get(), reinterpret_cast<const sockaddr*>(&names.temporaryAddress),
             sizeof names.temporaryAddress);
  ::umask(previous);
  if (bound != 0) {
    why = failure(names, "bind", false);
    return std::nullopt;
  }
  if (::lstat(names.temporary.c_str(), &l.made) != 0 || ::listen(l.listener.get(), 8) != 0) {
    why = failure(names, "listen", true);
    return std::nullopt;
  }
  l.epoll = Descriptor(::epoll_create1(EPOLL_CLOEXEC));
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = l.listener.get();
  if (!l.epoll.isOpen() ||
      ::epoll_ctl(l.epoll.get(), EPOLL_CTL_ADD, l.listener.get(), &event) != 0) {
    why = failure(names, "epoll", true);
    return std::nullopt;
  }
  return l;
}

// The node's name moved onto the private socket, under the folder's lock;
// false with why when it cannot be (a live door has it: logged).
bool takeTheName(const SocketNames& names, const NodeMonitor::Options& options, std::string& why) {
  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  const FolderLock lock(names.folder);
  const auto taken = [&] {
    ::unlink(names.temporary.c_str());
    why = names.name + " is taken by a live door";
    if (options.log) options.log(why);
    return false;
  };
  struct stat found {};
  if (::lstat(names.path.c_str(), &found) == 0) {
    if (!S_ISSOCK(found.st_mode)) {
      ::unlink(names.temporary.c_str());
      why = names.name + " is in the way: it is not a socket";
      return false;
    }
    Descriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!probe.isOpen()) {
      why = failure(names, "socket", true);
      return false;
    }
    if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&names.address),
                  sizeof names.address) == 0 ||
        errno == EAGAIN || errno == EINPROGRESS)
      return taken();
    if (errno != ECONNREFUSED && errno != ENOENT) {
      why = failure(names, "connect", true);
      return false;
    }
    // A door that was killed left its socket: it goes, and ours takes the
    // name.  Only this stale one: the lock keeps every other door off it.
    if (::unlink(names.path.c_str()) != 0 && errno != ENOENT) {
      why = failure(names, "unlink", true);
      return false;
    }
  }
  // Onto the node's name only while nothing has it: two doors that start
  // together cannot both listen there.
  if (::link(names.temporary.c_str(), names.path.c_str()) != 0) {
    if (errno == EEXIST) return taken();
    why = failure(names, "link", true);
    return false;
  }
  ::unlink(names.temporary.c_str());
  return true;
}

}  // namespace

std::unique_ptr<NodeMonitor> NodeMonitor::open(Options options, std::string& why) {
  if (!monitorableNode(options.node)) {
    why = "node " + std::to_string(options.node) +
          " has no socket: vexlot watch takes nodes 0 to " + std::to_string(kMaxMonitorNode);
    return nullptr;
  }
  SocketNames names;
  names.path = socketPath(options.folder, options.node);
  names.name = monitorSocketName(options.node);
  names.folder = names.path.substr(0, names.path.size() - names.name.size());
  names.temporary = names.folder + "." + names.name + "." + std::to_string(::getpid());
  if (!unixAddress(names.path, names.address) ||
      !unixAddress(names.temporary, names.temporaryAddress)) {
    why = names.name + ": the game folder's path is too long for a socket";
    return nullptr;
  }

  auto state = std::make_unique<State>();
  State& s = *state;
  s.path = names.path;
  std::memcpy(s.name, names.name.c_str(), names.name.size() + 1);
  s.dirFd = Descriptor(::open(names.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!s.dirFd.isOpen()) {
    why = failure(names, "the game folder", false);
    return nullptr;
  }
  std::optional<Listening> listening = listenPrivately(names, why);
  if (!listening || !takeTheName(names, options, why)) return nullptr;
  s.listener = std::move(listening->listener);
  s.epoll = std::move(listening->epoll);
  s.dev = listening->made.st_dev;
  s.ino = listening->made.st_ino;
  // A full registry only loses the clean-up on a signal; the next door
  // replaces the stale name.
  s.registered = registerSignalRestore(s);
  s.options = std::move(options);
  return std::unique_ptr<NodeMonitor>(new NodeMonitor(std::move(state)));
}

NodeMonitor::NodeMonitor(std::unique_ptr<State> state) : state_(std::move(state)) {}

NodeMonitor::~NodeMonitor() {
  State& s = *state_;
  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  if (s.registered) unregisterSignalRestore(s);
  s.peers.clear();
  // Only while the name is still this socket's: another door may have
  // replaced it, believing this one gone.
  s.unlinkIfOurs();
}

const std::string& NodeMonitor::path() const {
  return state_->path;
}

void NodeMonitor::present(LocalScreen& screen) {
  State& s = *state_;
  screen.takeBells();  // nothing to ring them on
  const auto now = Steady::now();
  s.serve(now);
  for (auto& [fd, peer] : s.peers)
    if (peer.watcher && !peer.dead) s.sendFrame(peer, screen, now);
  s.removeDead();
}

bool NodeMonitor::watched() const {
  return watchers() > 0;
}

int NodeMonitor::watchers() const {
  return state_->watcherCount();
}

std::string NodeMonitor::readKey() {
  State& s = *state_;
  s.serve(Steady::now());
  if (s.keys.empty()) return "";
  std::string key = std::move(s.keys.front());
  s.keys.pop_front();
  return key;
}

std::optional<std::chrono::microseconds> NodeMonitor::keyDecidedIn() const {
  if (state_->keys.empty()) return std::nullopt;
  return std::chrono::microseconds::zero();
}

void NodeMonitor::answerLooksFrom(const WaitRecord* record, std::chrono::milliseconds answersFor) {
  state_->waited.follow(record);
  state_->waitAnswersFor = answersFor;
  state_->quietSince.reset();
}

int NodeMonitor::pollFd() const {
  return state_->epoll.get();
}

}  // namespace quorel
