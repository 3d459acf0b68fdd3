#include "game/tools/watch_command.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "door/monitor/monitor_client.h"
#include "door/monitor/node_monitor.h"
#include "door/os/sysop_terminal.h"
#include "door/terminal/local_screen.h"
#include "game/amounts.h"

namespace vexlot {

namespace {

using quorel::MonitorType;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A lister gives a node this long to say who is on it; a door that does not
// answer in time is stuck or gone and is left out.
constexpr auto kInfoWait = 1s;
// How long a notice stays on row 25 of the watcher's screen.
constexpr auto kNoticeTime = 3s;
constexpr std::string_view kF5 = std::string_view("\0?", 2);
constexpr std::string_view kNoShell = "F5: no shell here - the door's terminal is the caller's";

void say(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void complain(const std::string& text) {
  std::fprintf(stderr, "vexlot watch: %s\n", text.c_str());
}

int millisecondsUntil(Steady::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Steady::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

void sayNoWatch(const std::string& path, int node, int error) {
  std::string text = "node " + std::to_string(node) + ": " + path + ": " + std::strerror(error);
  if (error == EACCES || error == EPERM) text += " (only the door's own user or root may watch)";
  complain(text);
}

int listNodes(const std::string& folder) {
  const std::optional<std::vector<int>> nodes = quorel::monitoredNodes(folder);
  if (!nodes) {
    complain("no folder " + folder);
    return 1;
  }
  std::string list;
  bool unreachable = false;
  for (const int node : *nodes) {
    const std::string path = quorel::NodeMonitor::socketPath(folder, node);
    const quorel::NodeAnswer answer = quorel::askNode(path, kInfoWait);
    if (answer.info) {
      quorel::NodeInfo info = *answer.info;
      info.node = node;
      list += nodeListLine(info) + "\n";
    } else if (answer.full) {
      // Live, but with no room just now even to say who is on.
      char line[160];
      std::snprintf(line, sizeof line, "%4d  (busy: %d connections, the most it takes)\n", node,
                    answer.full->most);
      list += line;
    } else if (const int error = answer.connectError;
               error != 0 && error != ENOENT && error != ECONNREFUSED) {
      // Live or not, this user cannot tell: said, never taken for "no node".
      sayNoWatch(path, node, error);
      unreachable = true;
    }
    // Else a socket left by a door that was killed, or one just gone.
  }
  if (!list.empty()) {
    char header[128];
    std::snprintf(header, sizeof header, "%4s  %-25s %5s %15s %8s\n", "Node", "Caller", "Left",
                  "Bankroll", "On");
    say(header + list);
  } else if (!unreachable) {
    say("No live nodes in " + quorel::wholePath(folder) + "\n");
  }
  return unreachable ? 1 : 0;
}

// The detach key named in the title of the watcher's window, where it hides
// none of the node's screen; the window's own title comes back after.
class DetachHint {
 public:
  explicit DetachHint(int node) {
    put("\x1b[22;2t\x1b]2;vexlot watch " + std::to_string(node) + ": Ctrl-] detaches\x07");
  }
  ~DetachHint() { put("\x1b[23;2t"); }
  DetachHint(const DetachHint&) = delete;
  DetachHint& operator=(const DetachHint&) = delete;

 private:
  // Straight to the descriptor, after what the terminal has drawn.
  static void put(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
      if (n > 0)
        at += static_cast<size_t>(n);
      else if (n < 0 && errno == EINTR)
        continue;
      else
        return;
    }
  }
};

// Row 25 of the watcher's copy with a notice over it, from `col`.
void overlay(quorel::LocalScreen& screen, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    screen.put(25, col + static_cast<int>(i), {static_cast<uint8_t>(text[i]), attr});
}

// Why the node's socket would not take this watcher, said; 1.
int sayWhyNotConnected(const quorel::MonitorClient& socket, const std::string& path, int node) {
  const int error = socket.connectError();
  if (error == ENOENT) {
    complain("node " + std::to_string(node) + " is not running here (no " + path + ")");
  } else if (error == ECONNREFUSED) {
    complain("node " + std::to_string(node) + " does not answer (" + path +
             " was left by a door that ended)");
  } else {
    sayNoWatch(path, node, error);
  }
  return 1;
}

// The door's screen as its frames leave it.
struct WatchedScreen {
  quorel::LocalScreen::Cells cells{};
  int cursorRow = 1, cursorCol = 1;
  bool cursorVisible = false;
  bool framed = false;                    // a frame has come: the door took the watcher
  std::optional<quorel::NodeLimit> full;  // the door said it takes no more

  WatchedScreen() { cells.fill(quorel::Cell{}); }

  void take(const quorel::MonitorMessage& message) {
    if (message.type == MonitorType::kFull) full = quorel::decodeNodeLimit(message.payload);
    if (message.type != MonitorType::kScreen) return;
    const std::optional<quorel::ScreenUpdate> update = quorel::decodeScreenUpdate(message.payload);
    if (!update) return;
    framed = true;
    for (const quorel::ScreenUpdate::Row& row : update->rows) {
      if (row.number < 1 || row.number > quorel::LocalScreen::kRows) continue;
      for (int c = 0; c < quorel::LocalScreen::kCols; ++c)
        cells[static_cast<size_t>((row.number - 1) * quorel::LocalScreen::kCols + c)] = {
            row.cells[static_cast<size_t>(2 * c)], row.cells[static_cast<size_t>(2 * c + 1)]};
    }
    cursorRow = update->cursorRow;
    cursorCol = update->cursorCol;
    cursorVisible = update->cursorVisible;
  }

  // The copy drawn: the same, with the watcher's own F5 notice over row 25.
  void drawOn(quorel::LocalScreen& shown, bool noShellShown) const {
    shown.restoreCells(cells);
    if (noShellShown)
      overlay(shown, 1, std::string(kNoShell) + std::string(80 - kNoShell.size(), ' '), 0x4F);
    shown.locate(cursorRow, cursorCol);
    shown.showCursor(cursorVisible);
  }
};

// What the watcher says once the door has closed the socket; the exit code.
int sayWhyClosed(const WatchedScreen& watched, int node) {
  if (watched.framed) {
    say("Node " + std::to_string(node) + ": the visit has ended.\n");
    return 0;
  }
  if (watched.full) {
    complain(quorel::nodeLimitText(node, *watched.full));
    return 1;
  }
  complain("node " + std::to_string(node) +
           " closed the connection (only the door's own user or root may watch)");
  return 1;
}

int watchNode(const std::string& folder, int node) {
  const std::string path = quorel::NodeMonitor::socketPath(folder, node);
  quorel::MonitorClient socket(path);
  if (socket.closed()) return sayWhyNotConnected(socket, path, node);
  std::unique_ptr<quorel::SysopTerminal> terminal =
      quorel::SysopTerminal::open(STDIN_FILENO, STDOUT_FILENO);
  if (!terminal) {
    complain("standard input and output must be a terminal");
    return 1;
  }
  const DetachHint hint(node);
  socket.send(MonitorType::kAttach, "");

  WatchedScreen watched;
  quorel::LocalScreen shown;
  // The F5 notice shows until then (none before the first F5).
  Steady::time_point noShellUntil{};

  for (;;) {
    const bool noShellShown = Steady::now() < noShellUntil;
    watched.drawOn(shown, noShellShown);
    terminal->present(shown);

    // Wake for the door, for a key, for an Escape to be decided and for the
    // notice to go.
    int wait = -1;
    const auto consider = [&wait](int ms) { wait = wait < 0 ? ms : std::min(wait, ms); };
    if (noShellShown) consider(millisecondsUntil(noShellUntil));
    if (const auto decided = terminal->keyDecidedIn())
      consider(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*decided).count()));
    if (!socket.wait(terminal->pollFd(), std::chrono::milliseconds(wait))) break;
    // Interrupted by a resize, or the watcher continued after a stop: the
    // next present() draws the whole screen.

    while (const auto message = socket.next()) watched.take(*message);
    if (socket.closed()) {
      terminal->restore();
      return sayWhyClosed(watched, node);
    }

    for (std::string key = terminal->readKey(); !key.empty(); key = terminal->readKey()) {
      if (key == std::string_view(&kDetachKey, 1)) {
        terminal->restore();
        return 0;
      }
      if (key == kF5) {
        noShellUntil = Steady::now() + kNoticeTime;
        continue;
      }
      socket.send(MonitorType::kKey, key);
    }
    // The watcher's own terminal has gone (its window closed).
    if (terminal->ended()) break;
  }
  terminal->restore();
  return 0;
}

// A number that is no node: "-5", "99999".
bool looksLikeANodeNumber(std::string_view word) {
  if (word.starts_with('-') || word.starts_with('+')) word.remove_prefix(1);
  return !word.empty() &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string timeOnText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  if (seconds < 3600) {
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02dh", static_cast<long long>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60));
  }
  return text;
}

std::string nodeListLine(const quorel::NodeInfo& info) {
  const std::string bankroll = info.bankroll < 0 ? "-" : COMMAS(std::to_string(info.bankroll));
  char line[160];
  std::snprintf(line, sizeof line, "%4d  %-25.25s %5d %15s %8s", info.node, info.caller.c_str(),
                info.minutesLeft, bankroll.c_str(), timeOnText(info.secondsOn).c_str());
  return line;
}

int runWatchCommand(const std::vector<std::string>& args) {
  std::string folder = ".";
  std::optional<int> node;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--folder" && i + 1 < args.size()) {
      folder = args[++i];
    } else if (const auto n = quorel::nodeNumberText(word); n && !node) {
      node = n;
    } else if (!node && looksLikeANodeNumber(word)) {
      complain("no node " + word + ": the nodes are 0 to " +
               std::to_string(quorel::kMaxMonitorNode));
      return 2;
    } else {
      complain("unexpected " + word + " (vexlot --help tells the usage)");
      return 2;
    }
  }
  return node ? watchNode(folder, *node) : listNodes(folder);
}

}  // namespace vexlot
