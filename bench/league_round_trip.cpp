/*
 * Times signed league packets going from a board to its hub and back, with both sides run as real
 * child processes. leagueRoundTrips gives each node its keys, then a binkd configuration and a
 * league.cfg that quote the other's port, address or key, and only then starts binkd, because its
 * exec line runs the toss against those files. For each run, visit plays a caller through a
 * pseudo-terminal, sequenceOf reads the snapshot's number, and the clock runs until acknowledged
 * finds that number in a table on the board. The processes share no memory: they meet only in the
 * game folders, the outbound folders and the sockets, so progress is seen by polling files.
 */
#include "league_round_trip.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "board.h"
#include "board_caller.h"
#include "figures.h"
#include "game/league/board_tables.h"
#include "game/league/league_keys.h"
#include "game/league/league_packet.h"
#include "pty_program.h"

namespace vexlot::bench {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kBinkd = "/usr/sbin/binkd";
constexpr const char* kHub = "1:1/1";
constexpr const char* kBoard = "1:1/2";
// Written into the node line of both configurations; the two sides must name the same password for
// binkd to accept the session.
constexpr const char* kPassword = "round2trip";

// The door waits for a bet (the bankroll drawn, the cursor at the bet's
// field), as door_runs.cpp reads it.
const Marker kBetPrompt = {"\x1b[20;25f\x1b[1;33;40m", "\x1b[17;25f\x1b[0;30;40m\x1b[0m"};

// A file that is missing or can't be opened reads as an empty string, which sequenceOf relies on.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The child's side of a fork: standard input from /dev/null, output and
// errors to `out` and `err` (nothing: /dev/null), then the program.
[[noreturn]] void execWith(const std::vector<std::string>& argv, const fs::path* out,
                           const fs::path& err) {
  const int nothing = ::open("/dev/null", O_RDWR);
  const int o = out ? ::open(out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : nothing;
  // Errors are appended, so one file gathers those of all a node's commands, while the output file
  // is emptied for each command and holds the last one's alone.
  const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::dup2(nothing, 0);
  ::dup2(o, 1);
  ::dup2(e, 2);
  ::close_range(3, ~0U, 0);
  // execv wants a null-terminated array of char pointers and doesn't search PATH, so argv[0] must
  // be a path. The pointers lead into argv's strings, which stay alive until the exec.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  // Reached only when execv fails. _Exit skips the exit handlers and stdio buffers copied from the
  // parent, which would otherwise be run or flushed twice; 127 is the shell's status for a command
  // not found.
  std::_Exit(127);
}

// A program run to its end, its output in `out`; its exit status.
int run(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) execWith(argv, &out, err);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A death by signal becomes 128 plus its number, as in a shell: SIGKILL (9) gives 137, so it
  // can't pass for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Tries a real connection on the loopback address and closes it at once, so the daemon sees a
// short session with no data.
bool listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// The port is left at 0 in the address, so the kernel picks a free one and getsockname tells
// which. Closing the socket releases it for binkd to bind later; -1 means no port was found.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// A binkd started in the background, in a process group of its own, ended
// with its group at the end.
class Daemon {
 public:
  // The child moves into its own group before the exec, so the toss processes binkd starts belong
  // to that group too and the destructor's signal reaches them.
  Daemon(const std::vector<std::string>& argv, const fs::path& err) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      execWith(argv, nullptr, err);
    }
  }
  ~Daemon() {
    // A failed fork leaves -1 here, and negating that would signal process 1 instead of a group.
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would signal and wait for the same process a second time.
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

 private:
  pid_t pid_ = -1;
};

struct Node {
  Board board;
  std::string address;
  int port = 0;
  std::string publicKey;
  fs::path binkd() const { return board.root() / "binkd"; }
  fs::path outbound() const { return binkd() / "out"; }
  fs::path inbound() const { return binkd() / "in"; }
  fs::path config() const { return binkd() / "binkd.cfg"; }
  fs::path err() const { return board.root() / "commands.err"; }
};

// Called once each way, so each side knows the other's port. The folders are made first, as binkd
// is to find them at its start. With rescan-delay 1 a daemon looks at its outbound every second,
// which bounds how soon a queued packet leaves.
void writeBinkdConfig(const Node& node, const Node& other, const std::string& vexlot) {
  for (const char* folder : {"out", "in", "insecure", "temp"})
    fs::create_directories(node.binkd() / folder);
  const std::string b = node.binkd().string();
  // The exec line hands each received file that matches the patterns to `vexlot league toss`,
  // binkd putting the file's path in place of *F; this is how both the hub takes in snapshots and
  // the board takes in tables.
  writeFile(node.config(), "domain benchnet " + b +
                               "/out 1\n"
                               "address " +
                               node.address +
                               "@benchnet\n"
                               "sysname \"Vexlot bench\"\nsysop \"Bench\"\nlocation \"Loopback\"\n"
                               "nodeinfo 115200,TCP,BINKP\n"
                               "listen 127.0.0.1\n"
                               "iport " +
                               std::to_string(node.port) +
                               "\n"
                               "inbound " +
                               b + "/in\ninbound-nonsecure " + b + "/insecure\ntemp-inbound " + b +
                               "/temp\n"
                               "log " +
                               b + "/binkd.log\npid-file " + b +
                               "/binkd.pid\n"
                               "kill-old-bsy 600\nrescan-delay 1\n"
                               "node " +
                               other.address + "@benchnet 127.0.0.1:" + std::to_string(other.port) +
                               " " + kPassword +
                               "\n"
                               "exec \"" +
                               vexlot + " league toss --folder " + node.board.game().string() +
                               " *F\" *.vxl *.vxl.*\n");
}

// The board's table kept, acknowledging `sequence` of its snapshot.
bool acknowledged(const Node& board, const PublicKey& hubKey, int64_t sequence) {
  // With the error code, a tables folder that doesn't exist yet gives an empty loop instead of an
  // exception; the caller simply asks again.
  std::error_code error;
  for (const auto& e : fs::directory_iterator(board.board.game() / "league" / "tables", error)) {
    // Only tables get a key, the hub's, so a packet of another kind finds none.
    const KeyLookup keys = [&](PacketKind kind, int32_t) -> std::optional<PublicKey> {
      if (kind == PacketKind::kTable) return hubKey;
      return std::nullopt;
    };
    const DecodedPacket d = decodeLeaguePacket(readFile(e.path()), "bench", keys, tableLimits());
    const LeagueTable* table = d.packet ? std::get_if<LeagueTable>(&*d.packet) : nullptr;
    if (table == nullptr) continue;
    // A later receipt counts as well: waiting for 4, a table that acknowledges 5 is enough. Board
    // 2 is the number in the board's league.cfg.
    for (const Receipt& r : table->receipts)
      if (r.board == 2 && r.sequence >= sequence) return true;
  }
  return false;
}

// The first character must be a digit, since stoll throws on text without a number; it stops at
// the first non-digit, so "12\n" gives 12.
std::optional<int64_t> sequenceOf(const Node& board) {
  const std::string text = readFile(board.board.game() / "league" / "sequence");
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  return std::stoll(text);
}

// A caller's visit: the intro, three spins, the exit.  Each run's caller
// is another, new to the week.
bool visit(const std::string& vexlot, const Node& node, int callerNumber) {
  const fs::path drop = node.board.node() / "DOOR.SYS";
  std::string text = readFile(drop);
  const size_t at = text.find("Bench Caller");
  // Replaces up to the end of the line, not just the words found: the second visit finds "Bench
  // Caller 1" and must leave "Bench Caller 2", with no old number behind it.
  if (at != std::string::npos)
    text.replace(at, text.find('\n', at) - at, "Bench Caller " + std::to_string(callerNumber));
  writeFile(drop, text);
  PtyProgram door({vexlot, "node1.cfg", "/FD"}, node.board.game(), node.board.errFile());
  BoardCaller caller(door);
  // Each answer is sent once its marker has appeared on the screen, so the entries must keep the
  // order in which the door asks.
  std::vector<Answer> script = {{{"<Any Key>"}, " "}, {{"<Any Key>"}, " "}, {{"uit"}, "P"}};
  for (int spin = 0; spin < 3; ++spin) script.push_back({kBetPrompt, "1000\r"});
  script.push_back({kBetPrompt, "Q\r"});
  script.push_back({{"<More>"}, " "});
  if (!caller.play(script) || !caller.readToEnd(20s)) return false;
  const auto end = door.finish(Steady::now() + 5s);
  return end && end->status == 0;
}

// Until `done` holds, looking every 2 ms; false after `patience`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
  // The condition is tested before the clock, so it is tried at least once, and once more after
  // the last sleep.
  for (const auto end = Steady::now() + patience; !done();) {
    if (Steady::now() >= end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

}  // namespace

std::optional<RoundTrips> leagueRoundTrips(const std::string& vexlot, Carrier carrier, int runs) {
  if (::access(kBinkd, X_OK) != 0) {
    std::fprintf(stderr, "  %s is not installed\n", kBinkd);
    return std::nullopt;
  }
  Node hub, board;
  hub.address = kHub;
  board.address = kBoard;
  hub.port = freePort();
  // freePort has released the hub's port by now, so the kernel may hand out the same one again.
  do board.port = freePort();
  while (board.port == hub.port);
  for (Node* n : {&hub, &board}) {
    const fs::path out = n->board.root() / "key.out";
    if (run({vexlot, "league", "key", "--folder", n->board.game().string()}, out, n->err()) != 0) {
      std::fprintf(stderr, "  vexlot league key failed: %s\n", readFile(n->err()).c_str());
      return std::nullopt;
    }
    // The trailing newline has to go because the key is placed in the middle of a line in
    // league.cfg.
    n->publicKey = readFile(out);
    while (!n->publicKey.empty() && n->publicKey.back() == '\n') n->publicKey.pop_back();
  }
  const std::optional<PublicKey> hubKey = parsePublicKey(hub.publicKey);
  if (!hubKey) return std::nullopt;
  writeBinkdConfig(hub, board, vexlot);
  writeBinkdConfig(board, hub, vexlot);
  // The hub lists itself as member 1. Crash flavour lets its daemon call the board unasked;
  // without that line the table is held until the board polls.
  writeFile(hub.board.game() / "league.cfg",
            "league bench\nrole hub\nboard 1\naddress 1:1/1\n"
            "outbound " +
                hub.outbound().string() + "\ninbound " + hub.inbound().string() +
                "\n"
                "member 1 1:1/1 " +
                hub.publicKey +
                " \"Hub\"\n"
                "member 2 1:1/2 " +
                board.publicKey + " \"Board\"\n" +
                (carrier == Carrier::kDaemons ? "flavour crash\n" : ""));
  writeFile(board.board.game() / "league.cfg",
            "league bench\nrole board\nboard 2\naddress 1:1/2\nhub 1:1/1\n"
            "hub-key " +
                hub.publicKey +
                "\n"
                "outbound " +
                board.outbound().string() + "\ninbound " + board.inbound().string() + "\n");

  // As daemons both serve and call; for the polls the hub only serves.
  const std::vector<std::string> hubArgs =
      carrier == Carrier::kDaemons ? std::vector<std::string>{kBinkd, hub.config().string()}
                                   : std::vector<std::string>{kBinkd, "-s", hub.config().string()};
  // Declared after the nodes, so on every return the daemons are ended before the nodes whose
  // folders they use are destroyed.
  Daemon hubBinkd(hubArgs, hub.err());
  std::optional<Daemon> boardBinkd;
  if (carrier == Carrier::kDaemons)
    boardBinkd.emplace(std::vector<std::string>{kBinkd, board.config().string()}, board.err());
  // A call made before the hub listens would fail, and the wait for a retry would end up in the
  // first measurement.
  if (!waitUntil([&] { return listening(hub.port); }, 5s) ||
      (boardBinkd && !waitUntil([&] { return listening(board.port); }, 5s))) {
    std::fprintf(stderr, "  binkd does not listen\n");
    return std::nullopt;
  }

  // A one-shot call that run waits out, so the session is over when poll returns.
  const auto poll = [&] {
    return run({kBinkd, "-p", "-P", std::string(kHub) + "@benchnet", board.config().string()},
               board.board.root() / "poll.out", board.err());
  };
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    if (!visit(vexlot, board, i + 1)) {
      std::fprintf(stderr, "  the board's visit did not end well\n");
      return std::nullopt;
    }
    const std::optional<int64_t> sequence = sequenceOf(board);
    if (!sequence) {
      std::fprintf(stderr, "  the visit left no snapshot (league/sequence)\n");
      return std::nullopt;
    }
    // The hub's flow file for the board: net 1 and node 2 as four hex digits each, with .hlo for
    // held mail.
    const fs::path held = hub.outbound() / "00010002.hlo";
    // The clock starts after the visit and the reading of its sequence, so neither is counted.
    const auto start = Steady::now();
    run({vexlot, "league", "send", "--folder", board.board.game().string()},
        board.board.root() / "send.out", board.err());
    if (carrier == Carrier::kPolls) {
      poll();
      // The hub's exec toss queues the table once the session is over.
      waitUntil([&] { return fs::exists(held); }, 10s);
      poll();
    }
    // Whatever failed on the way, be it send, poll or toss, shows here as a timeout. The 2 ms
    // between looks is the grain of the figure.
    if (!waitUntil([&] { return acknowledged(board, *hubKey, *sequence); }, 20s)) {
      std::fprintf(stderr, "  no table acknowledging the snapshot came back; see %s\n",
                   (board.binkd() / "binkd.log").c_str());
      return std::nullopt;
    }
    seconds.push_back(std::chrono::duration<double>(Steady::now() - start).count());
    std::fprintf(stderr, "  round trip %d: %.3f s\n", i + 1, seconds.back());
  }
  return RoundTrips{quantile(seconds, 0.5), runs};
}

}  // namespace vexlot::bench
