// The sysop's seat on a headless node: a door whose own terminal is the
// caller's (a board's standard I/O, a socket, a serial line) listens on
// `vexlot-node<N>.sock` in the game folder, and every `vexlot watch N`
// attached there sees the node's local screen and types its sysop keys.
//
//  - The socket is made with mode 0600 and never wider (bound under a
//    private name with a tight umask, then linked to the node's name, which
//    never replaces).  Of doors that start on one node together exactly one
//    takes the name; a live door already on it is left alone (open() fails
//    with a reason, logged); a stale socket of a killed door is replaced,
//    with the folder locked so that two doors cannot both replace it.  The
//    name goes on every way out: the destructor, and the signal registry for
//    a signal that ends the process.  Nodes outside 0 to 32767 have none.
//  - Only a peer with the door's own user id, or root, is served (SO_PEERCRED
//    on accept); anyone else is closed at once and the refusal is logged.
//  - Up to 16 watchers; one more is told the node is full (kFull) and closed,
//    and the sysop's log hears of it once while the node stays full.  A
//    lister is answered however many watch.
//  - To the door it is the sysop's display and keyboard.  present(), called
//    before each wait, also serves the sockets (accepts, reads keys, sends a
//    frame of the rows that changed since the watcher's last), so a wait
//    never spins on it; with nobody attached it costs one poll descriptor.
//    Given the waiter's record (answerLooksFrom), the door's wait is also
//    the monitor's look: when it saw nothing on the monitor, the keys read
//    and the frames sent in the next few milliseconds ask the kernel
//    nothing, since anything that comes meanwhile wakes the next wait.
//  - A slow watcher never slows the caller: while its last frame is still on
//    the way, new frames are dropped and the next one it gets is whole; one
//    that takes nothing for the stall limit (10 s) is cut off, as is a peer
//    that breaks the protocol or leaves half a message for that long.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "door/monitor/monitor_protocol.h"
#include "door/os/input_waiter.h"
#include "door/os/sysop_display.h"
#include "door/os/sysop_keyboard.h"

namespace quorel {

class NodeMonitor final : public SysopDisplay, public SysopKeyboard {
 public:
  struct Options {
    std::string folder;  // the game folder
    int node = 1;
    // One line for the sysop (QUOREL.ERR): a refused peer, a name taken.
    std::function<void(std::string_view line)> log;
    // Who is on the node, for a lister.
    std::function<NodeInfo()> info;
    std::chrono::milliseconds stallLimit{10000};
  };

  // The monitor listening, or null with `why` set (the name is taken by a
  // live door, the folder cannot be written ...); the door runs without one.
  static std::unique_ptr<NodeMonitor> open(Options options, std::string& why);
  ~NodeMonitor() override;
  NodeMonitor(const NodeMonitor&) = delete;
  NodeMonitor& operator=(const NodeMonitor&) = delete;

  // The socket's path: <folder>/vexlot-node<N>.sock.
  static std::string socketPath(const std::string& folder, int node);
  const std::string& path() const;

  // SysopDisplay: serves the sockets and sends each watcher what changed.
  void present(LocalScreen& screen) override;
  bool watched() const override;
  // SysopKeyboard: the next key any watcher typed.
  std::string readKey() override;
  // Zero while keys that came together are still queued: the wait must not
  // sleep on them, since the socket they came on is no longer readable.
  std::optional<std::chrono::microseconds> keyDecidedIn() const override;
  int pollFd() const override;

  int watchers() const;

  // How long a wait that saw nothing on the monitor answers its looks.
  static constexpr std::chrono::milliseconds kWaitAnswersFor{5};
  // The looks after a wait take what it saw in `record` (the real waiter's)
  // for `answersFor` after it; none: every look polls.
  void answerLooksFrom(const WaitRecord* record,
                       std::chrono::milliseconds answersFor = kWaitAnswersFor);

 private:
  struct State;
  explicit NodeMonitor(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quorel
