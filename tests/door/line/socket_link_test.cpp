// The caller on a socket the board accepted and left open in the door, on
// real sockets: TCP over the loopback address, as a board's telnet server
// has it, and a Unix stream pair.  The test plays the caller's end and, for
// the descriptor's state, the board's.
#include "door/line/socket_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "door/os/clock.h"
#include "door/os/hangup_signals.h"
#include "door/os/input_waiter.h"
#include "support/line_closes.h"
#include "support/line_ends.h"
#include "support/pseudo_terminal.h"
#include "support/write_calls.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using testing::kPatience;
using testing::readable;
using testing::require;

int checked(int result, const char* what) {
  if (result < 0) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
  return result;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string everyByte() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

// As in the door, where installHangupSignals() ignores SIGPIPE: a write to a
// caller who has gone fails with EPIPE instead of ending the test runner.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &found_);
  }
  ~SigpipeIgnored() { ::sigaction(SIGPIPE, &found_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction found_ {};
};

enum class Pair { kTcp, kUnix };

const char* pairName(Pair pair) {
  return pair == Pair::kTcp ? "TCP" : "Unix stream pair";
}

// Small socket buffers, for a line that must fill up.
struct Buffers {
  int callerReceives = 0;  // 0: the system's own
  int boardSends = 0;
};

int listeningOnLoopback(sockaddr_in& address) {
  const int fd = checked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  checked(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), "bind");
  checked(::listen(fd, 1), "listen");
  checked(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), "getsockname");
  return fd;
}

// A caller connected to the board: the board's end, which it hands to the
// door, and the caller's.
class Connection {
 public:
  explicit Connection(Pair pair = Pair::kTcp, Buffers buffers = {}) {
    if (pair == Pair::kUnix) {
      int ends[2];
      checked(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), "socketpair");
      board = ends[0];
      caller = ends[1];
      if (buffers.callerReceives > 0) setBuffer(caller, SO_RCVBUF, buffers.callerReceives);
    } else {
      sockaddr_in address{};
      int listener = listeningOnLoopback(address);
      caller = checked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
      // Before the connection: the window is agreed on at the handshake.
      if (buffers.callerReceives > 0) setBuffer(caller, SO_RCVBUF, buffers.callerReceives);
      checked(::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), "connect");
      board = checked(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC), "accept");
      closeFd(listener);
    }
    if (buffers.boardSends > 0) setBuffer(board, SO_SNDBUF, buffers.boardSends);
  }
  ~Connection() {
    closeFd(board);
    closeFd(caller);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void callerSends(std::string_view bytes) {
    ASSERT_EQ(::write(caller, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // `n` bytes, or what came within the patience.
  std::string callerReceives(size_t n) {
    std::string seen;
    char chunk[4096];
    const auto until = Steady::now() + kPatience;
    while (seen.size() < n && readable(caller, until)) {
      const ssize_t got = ::read(caller, chunk, std::min(sizeof chunk, n - seen.size()));
      if (got <= 0) break;
      seen.append(chunk, static_cast<size_t>(got));
    }
    return seen;
  }
  // The board's end said the connection is over, within the patience.
  bool callerSeesTheEnd() {
    char byte;
    return readable(caller, Steady::now() + kPatience) && ::read(caller, &byte, 1) == 0;
  }
  void callerCloses() { closeFd(caller); }
  // Closed with a reset instead of the orderly end, as a client that is
  // killed or a connection that breaks.
  void callerResets() {
    const linger now{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(caller, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    closeFd(caller);
  }
  // Waits until the board's end knows the connection is broken, without
  // reading it.
  bool boardSeesAnError() {
    pollfd p{.fd = board, .events = 0, .revents = 0};
    return ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) > 0 &&
           (p.revents & (POLLERR | POLLHUP)) != 0;
  }

  int board = -1;
  int caller = -1;

 private:
  static void setBuffer(int fd, int option, int bytes) {
    checked(::setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes), "setsockopt");
  }
};

// What the door reads: `n` bytes, or what came within the patience.
std::string doorReceives(Link& link, size_t n) {
  std::string got;
  const auto until = Steady::now() + kPatience;
  while (got.size() < n) {
    while (got.size() < n && link.COMREADY()) got += static_cast<char>(link.COMREAD());
    if (got.size() >= n || !readable(link.pollFd(), until)) break;
  }
  return got;
}

bool isOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

bool nonBlocking(int fd) {
  return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

constexpr Pair kPairs[] = {Pair::kTcp, Pair::kUnix};

using testing::writeCalls;

// Whether Nagle's algorithm is off on a TCP socket.
bool noDelay(int fd) {
  int on = 0;
  socklen_t size = sizeof on;
  checked(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size), "getsockopt");
  return on != 0;
}

void setNoDelay(int fd, bool on) {
  const int value = on ? 1 : 0;
  checked(::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value), "setsockopt");
}

// ---- bytes both ways ------------------------------------------------------

TEST(SocketLink, EveryByteGoesBothWaysUnchanged) {
  const SigpipeIgnored sigpipe;
  // More than one burst, so that the bursts are seen to keep their order.
  std::string longText;
  for (size_t i = 0; i < 3 * DescriptorLink::kTerminalBurst + 7; ++i)
    longText += static_cast<char>('a' + i % 26);
  for (const Pair pair : kPairs) {
    SCOPED_TRACE(pairName(pair));
    Connection c(pair);
    SocketLink link(c.board);
    ASSERT_EQ(link.COMOPEN(), kFossilSignature);
    EXPECT_EQ(link.pollFd(), c.board);
    EXPECT_FALSE(link.COMREADY());
    EXPECT_EQ(link.COMREAD(), 0) << "nothing sent yet, and the read does not wait";

    c.callerSends(everyByte());
    EXPECT_EQ(doorReceives(link, 256), everyByte());

    link.COMSEND(everyByte());
    link.COMSEND(longText);
    EXPECT_TRUE(link.flush());
    EXPECT_EQ(c.callerReceives(256 + longText.size()), everyByte() + longText);
    EXPECT_FALSE(readable(c.caller, Steady::now())) << "nothing more, nothing twice";
    EXPECT_FALSE(link.COMNOCARR());
  }
}

// A page of the scoreboard is more than a pseudo-terminal's read: on a
// socket it still leaves in one write, as a second would wait behind
// Nagle's algorithm for the caller's delayed acknowledgement of the first.
TEST(SocketLink, ABurstLeavesInOneWriteHoweverLong) {
  if (!writeCalls()) GTEST_SKIP() << "the kernel counts no write calls here";
  for (const Pair pair : kPairs) {
    for (const size_t size : {size_t{100}, DescriptorLink::kTerminalBurst, size_t{9000},
                              size_t{60000}}) {
      SCOPED_TRACE(std::string(pairName(pair)) + ", " + std::to_string(size) + " bytes");
      Connection c(pair);
      SocketLink link(c.board);
      link.COMOPEN();
      std::string page;
      while (page.size() < size) page += "\x1b[1;33;40m" + std::to_string(page.size()) + " ";
      // Once before counting: a sanitizer's first look at memory writes too.
      link.COMSEND(page);
      link.flush();
      ASSERT_EQ(c.callerReceives(page.size()), page);
      const long start = *writeCalls();
      const std::string_view all = page;
      for (size_t at = 0; at < all.size(); at += 80) link.COMSEND(all.substr(at, 80));
      EXPECT_EQ(*writeCalls() - start, 0) << "held until the flush";
      EXPECT_TRUE(link.flush());
      EXPECT_EQ(*writeCalls() - start, 1);
      EXPECT_EQ(c.callerReceives(page.size()), page);
    }
  }
}

// While the door has the board's socket, every burst goes at once; the
// board gets its own setting back with the socket, however the line ends.
TEST(SocketLink, NaglesAlgorithmIsOffWhileTheLineIsOpenAndBackAsFoundAfter) {
  const testing::LineCloseCase cases[] = {
      {"COMCLOSE", testing::LineClose::kComClose},
      {"the destructor", testing::LineClose::kDestructor},
      {"a close and an open", testing::LineClose::kAfterALineRefresh},
      {"the door's hang-up", testing::LineClose::kAfterDroppingDtr},
  };
  for (const bool foundOff : {false, true}) {
    for (const testing::LineCloseCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (foundOff ? ", found off" : ", found on"));
      Connection conn;
      setNoDelay(conn.board, foundOff);
      std::optional<SocketLink> link(std::in_place, conn.board);
      EXPECT_EQ(noDelay(conn.board), foundOff) << "nothing changes before the open";
      link->COMOPEN();
      EXPECT_TRUE(noDelay(conn.board));
      link->COMSEND("Page 2");
      link->flush();
      EXPECT_TRUE(noDelay(conn.board)) << "set once, not around each write";
      testing::closeLine(*link, c.how,
                         [&conn] { EXPECT_TRUE(noDelay(conn.board)) << "the line is open"; });
      link.reset();
      EXPECT_EQ(noDelay(conn.board), foundOff);
      EXPECT_EQ(conn.callerReceives(6), "Page 2");
    }
  }
}

TEST(SocketLink, PurgeDropsWhatWasReadAheadAndWhatWaitsInTheSocket) {
  for (const Pair pair : kPairs) {
    SCOPED_TRACE(pairName(pair));
    Connection c(pair);
    SocketLink link(c.board);
    link.COMOPEN();
    c.callerSends("abc");
    ASSERT_EQ(doorReceives(link, 1), "a");  // "bc" read ahead
    c.callerSends("def");
    ASSERT_TRUE(readable(link.pollFd(), Steady::now() + kPatience));  // "def" waits

    link.COMPURGE();
    EXPECT_FALSE(link.COMREADY());
    c.callerSends("g");
    EXPECT_EQ(doorReceives(link, 1), "g");
    EXPECT_FALSE(link.COMNOCARR());
  }
}

// ---- the caller going -----------------------------------------------------

TEST(SocketLink, TheCallerGoingIsALostCarrierAtTheFirstLookAfterTheWaitWakes) {
  const SigpipeIgnored sigpipe;
  struct Case {
    const char* name;
    Pair pair;
    bool reset;
    std::string keysFirst;  // sent just before the end, to be read first
  };
  const Case cases[] = {
      {"TCP, closed", Pair::kTcp, false, ""},
      {"TCP, closed after two keys", Pair::kTcp, false, "Y\r"},
      {"TCP, reset", Pair::kTcp, true, ""},
      {"Unix, closed", Pair::kUnix, false, ""},
      {"Unix, closed after two keys", Pair::kUnix, false, "Y\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connection conn(c.pair);
    SocketLink link(conn.board);
    link.COMOPEN();
    ASSERT_FALSE(link.COMNOCARR());
    ASSERT_FALSE(link.carrierEvent());

    if (!c.keysFirst.empty()) conn.callerSends(c.keysFirst);
    if (c.reset) {
      conn.callerResets();
    } else {
      conn.callerCloses();
    }
    // The door asleep in its input loop wakes for the end, well before the
    // second is over.
    RealClock clock;
    PollWaiter waiter(clock);
    const auto started = Steady::now();
    waiter.waitForInput(clock.now() + 1s, {link.pollFd()});
    EXPECT_LT(Steady::now() - started, 500ms);

    if (!c.keysFirst.empty()) {
      EXPECT_FALSE(link.COMNOCARR()) << "keys still to read";
      EXPECT_EQ(doorReceives(link, c.keysFirst.size()), c.keysFirst);
    }
    EXPECT_TRUE(link.COMNOCARR());
    EXPECT_TRUE(link.carrierEvent());
    EXPECT_FALSE(link.carrierEvent()) << "reported once";
    EXPECT_FALSE(link.COMREADY());
    EXPECT_EQ(link.pollFd(), -1) << "a dead line would wake every wait at once";
    link.COMSEND("nobody reads this");  // returns, and raises nothing
    EXPECT_TRUE(link.COMNOCARR());
    link.COMCLOSE();
    EXPECT_TRUE(isOpen(conn.board)) << "the socket is the board's to close";
  }
}

// The door writing to a caller it has not yet found gone: the write fails
// (EPIPE, ECONNRESET), and that is the lost carrier.
TEST(SocketLink, AWriteToACallerWhoHasGoneIsALostCarrier) {
  const SigpipeIgnored sigpipe;
  struct Case {
    const char* name;
    Pair pair;
    bool reset;
  };
  const Case cases[] = {
      // The caller's system takes a first write and answers it with a reset.
      {"TCP, closed", Pair::kTcp, false},
      {"TCP, reset", Pair::kTcp, true},
      {"Unix, closed", Pair::kUnix, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connection conn(c.pair);
    SocketLink link(conn.board);
    link.COMOPEN();
    if (c.reset) {
      conn.callerResets();
    } else {
      conn.callerCloses();
    }
    if (c.pair == Pair::kTcp) {
      if (!c.reset) {
        link.COMSEND("are you");
        link.flush();
      }
      ASSERT_TRUE(conn.boardSeesAnError());
    }
    link.COMSEND(" there?");
    EXPECT_FALSE(link.flush()) << "the flush finds the carrier gone";
    EXPECT_TRUE(link.COMNOCARR());
  }
}

TEST(SocketLink, ACallerWhoNeverReadsIsALostCarrierAfterTheStallLimit) {
  const SigpipeIgnored sigpipe;
  constexpr auto kStall = 100ms;
  for (const Pair pair : kPairs) {
    SCOPED_TRACE(pairName(pair));
    Connection c(pair, {.callerReceives = 4096, .boardSends = 4096});
    SocketLink link(c.board, kStall);
    link.COMOPEN();
    // Far more than the two ends can hold.
    const auto started = Steady::now();
    link.COMSEND(std::string(8 << 20, 'x'));
    const auto took = Steady::now() - started;
    EXPECT_GE(took, kStall) << "a full socket is waited on for the stall limit";
    EXPECT_LT(took, 5s) << "and no longer";
    EXPECT_TRUE(link.COMNOCARR());
    link.COMCLOSE();
    EXPECT_FALSE(nonBlocking(c.board)) << "the board's descriptor is left as it was found";
  }
}

// ---- the board's descriptor -----------------------------------------------

TEST(SocketLink, TheBoardsSocketIsGivenBackAsFoundAndStillConnected) {
  const testing::LineCloseCase cases[] = {
      {"COMCLOSE", testing::LineClose::kComClose},
      {"the destructor", testing::LineClose::kDestructor},
      // A second COMOPEN must not keep the line's flags as the ones found.
      {"COMCLOSE after a second COMOPEN", testing::LineClose::kAfterASecondOpen},
      {"COMCLOSE after a close and an open", testing::LineClose::kAfterALineRefresh},
  };
  for (const bool foundNonBlocking : {false, true}) {
    for (const testing::LineCloseCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (foundNonBlocking ? ", found non-blocking" : ""));
      Connection conn;
      const int flags = ::fcntl(conn.board, F_GETFL);
      ASSERT_EQ(::fcntl(conn.board, F_SETFL, foundNonBlocking ? flags | O_NONBLOCK : flags), 0);
      const int found = ::fcntl(conn.board, F_GETFL);
      std::optional<SocketLink> link(std::in_place, conn.board);
      link->COMOPEN();
      EXPECT_TRUE(nonBlocking(conn.board)) << "a stuck caller must not hold a write";
      testing::closeLine(*link, c.how, [&conn] { EXPECT_TRUE(nonBlocking(conn.board)); });
      link.reset();
      EXPECT_EQ(::fcntl(conn.board, F_GETFL), found);
      // The board carries on with its caller.
      ASSERT_TRUE(isOpen(conn.board));
      EXPECT_EQ(::write(conn.board, "back", 4), 4);
      EXPECT_EQ(conn.callerReceives(4), "back");
      conn.callerSends("k");
      char key = 0;
      ASSERT_TRUE(readable(conn.board, Steady::now() + kPatience));
      EXPECT_EQ(::read(conn.board, &key, 1), 1);
      EXPECT_EQ(key, 'k');
    }
  }
}

TEST(SocketLink, HeldBytesGoOutWhenTheLineCloses) {
  for (const Pair pair : kPairs) {
    SCOPED_TRACE(pairName(pair));
    Connection c(pair);
    SocketLink link(c.board);
    link.COMOPEN();
    link.COMSEND("Returning to the board");
    link.COMCLOSE();
    EXPECT_EQ(c.callerReceives(22), "Returning to the board");
  }
}

// ---- hanging up -----------------------------------------------------------

TEST(SocketLink, DroppingDtrSendsWhatIsHeldThenEndsTheConnection) {
  const SigpipeIgnored sigpipe;
  for (const Pair pair : kPairs) {
    SCOPED_TRACE(pairName(pair));
    Connection c(pair);
    SocketLink link(c.board);
    link.COMOPEN();
    link.COMSEND("Thanks for calling!");

    link.COMDTR(true);
    c.callerSends("k");
    EXPECT_EQ(doorReceives(link, 1), "k") << "raising DTR leaves the connection alone";

    // The door's hang-up, in its order.
    link.COMDTR(false);
    EXPECT_TRUE(link.COMNOCARR()) << "the door's own hang-up is a lost carrier at the next look";
    EXPECT_EQ(link.pollFd(), -1);
    link.COMDTR(true);
    link.COMSEND("ATH1\r\n");
    link.flush();
    EXPECT_EQ(c.callerReceives(64), "Thanks for calling!");
    EXPECT_TRUE(c.callerSeesTheEnd());
    link.COMCLOSE();
    EXPECT_TRUE(isOpen(c.board));
  }
}

TEST(SocketLink, DroppingDtrOnAClosedLineLeavesTheConnectionAlone) {
  Connection c;
  SocketLink link(c.board);
  link.COMDTR(false);  // never opened
  link.COMOPEN();
  link.COMCLOSE();
  link.COMDTR(false);  // closed again
  c.callerSends("k");
  link.COMOPEN();
  EXPECT_EQ(doorReceives(link, 1), "k");
  EXPECT_FALSE(link.COMNOCARR());
}

// ---- opening --------------------------------------------------------------

TEST(SocketLink, OpensOnlyOnAConnectedStreamSocket) {
  const SigpipeIgnored sigpipe;
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  testing::PseudoTerminal terminal;
  const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int connectedUdp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  const int listener = listeningOnLoopback(address);
  ASSERT_EQ(::connect(connectedUdp, reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
  const int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int packets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, packets), 0);
  Connection tcp;
  Connection unixPair(Pair::kUnix);
  Connection callerGone;
  callerGone.callerCloses();
  // Last: a descriptor opened after it would take its number.
  const int closed = ::dup(pipeEnds[0]);
  ::close(closed);

  struct Case {
    const char* name;
    int fd;
    std::string problem;
  };
  const Case cases[] = {
      {"no descriptor", -1, "is not a descriptor"},
      {"a closed descriptor", closed, "is not open"},
      {"a regular file", ::fileno(file), "is a regular file, not a socket"},
      {"a pipe", pipeEnds[0], "is a pipe, not a socket"},
      {"a terminal", terminal.terminalFd(), "is a terminal, not a socket"},
      {"a device", device, "is a device, not a socket"},
      {"a UDP socket", udp, "is a datagram socket"},
      {"a connected UDP socket", connectedUdp, "is a datagram socket"},
      {"a sequenced-packet socket", packets[0], "is not a stream socket"},
      {"an unconnected TCP socket", unconnected, "is not connected"},
      {"a listening TCP socket", listener, "is not connected"},
      {"a connected TCP socket", tcp.board, ""},
      {"a Unix stream socket", unixPair.board, ""},
      // Still connected as far as the socket can say; the first read finds
      // the end.
      {"a TCP socket whose caller has closed", callerGone.board, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(socketHandleProblem(c.fd), c.problem);
    const int flags = c.fd >= 0 ? ::fcntl(c.fd, F_GETFL) : -1;
    {
      SocketLink link(c.fd);
      if (c.problem.empty()) {
        EXPECT_EQ(link.COMOPEN(), kFossilSignature);
      } else {
        EXPECT_EQ(link.COMOPEN(), 0);
        EXPECT_EQ(link.pollFd(), -1);
        EXPECT_FALSE(link.COMNOCARR()) << "a line that is not open has no carrier to lose";
        EXPECT_FALSE(link.COMREADY());
        EXPECT_EQ(::fcntl(c.fd, F_GETFL), flags) << "a refused descriptor is not touched";
      }
    }
    if (c.fd >= 0 && c.fd != closed) {
      EXPECT_TRUE(isOpen(c.fd)) << "never closed";
      EXPECT_EQ(::fcntl(c.fd, F_GETFL), flags);
    }
  }
  {
    SocketLink link(callerGone.board);
    link.COMOPEN();
    EXPECT_TRUE(link.COMNOCARR()) << "a caller who closed before the door started is gone";
  }

  std::fclose(file);
  for (const int fd : {pipeEnds[0], pipeEnds[1], device, udp, connectedUdp, listener, unconnected,
                       packets[0], packets[1]})
    ::close(fd);
}

// A reset connection has no peer any more; the line opened again (the door
// closes and opens its line around some of its steps) keeps its loss.
TEST(SocketLink, OpenedAgainAfterAResetTheLineHasLostItsCarrier) {
  for (const bool lookedBeforeTheClose : {false, true}) {
    SCOPED_TRACE(lookedBeforeTheClose ? "the loss seen before the close" : "not looked at");
    Connection c;
    SocketLink link(c.board);
    ASSERT_EQ(link.COMOPEN(), kFossilSignature);
    c.callerResets();
    ASSERT_TRUE(c.boardSeesAnError());
    if (lookedBeforeTheClose) {
      ASSERT_TRUE(link.COMNOCARR());
    }
    link.COMCLOSE();
    ASSERT_EQ(socketHandleProblem(c.board), "is not connected");

    EXPECT_EQ(link.COMOPEN(), kFossilSignature);
    EXPECT_TRUE(link.COMNOCARR());
    EXPECT_EQ(link.pollFd(), -1);
    link.COMCLOSE();
    EXPECT_FALSE(nonBlocking(c.board));
  }
  // A socket that was never open in the door is not the caller's.
  Connection c;
  c.callerResets();
  ASSERT_TRUE(c.boardSeesAnError());
  SocketLink link(c.board);
  EXPECT_EQ(link.COMOPEN(), 0);
}

// ---- signals --------------------------------------------------------------
//
// In a child process forked from the test (gtest's "fast" death tests), so
// that the handlers it installs and the signal it raises stay there.

// The child shares the socket with the test, which reads the setting it
// leaves.
TEST(SocketLinkDeathTest, ASignalThatEndsTheDoorGivesNaglesAlgorithmBack) {
  for (const int sig : {SIGINT, SIGSEGV}) {
    SCOPED_TRACE(::strsignal(sig));
    Connection conn;
    setNoDelay(conn.board, true);
    EXPECT_EXIT(
        {
          testing::noCoreDumps();
          ::signal(sig, SIG_DFL);
          setNoDelay(conn.board, false);
          SocketLink link(conn.board);
          link.COMOPEN();
          if (noDelay(conn.board)) std::fprintf(stderr, "off before the signal\n");
          std::fflush(stderr);
          ::raise(sig);
          ::_exit(0);
        },
        testing::endedBySignal, "off before the signal");
    EXPECT_FALSE(noDelay(conn.board)) << "as the child found it";
  }
}

TEST(SocketLinkDeathTest, SighupIsALostCarrierAndTheConnectionIsLeftToTheBoard) {
  EXPECT_EXIT(
      {
        installHangupSignals();
        Connection c;
        SocketLink link(c.board);
        link.COMOPEN();
        require(!link.COMNOCARR(), "carrier before the signal");
        ::raise(SIGHUP);
        require(link.COMNOCARR(), "COMNOCARR after the signal");
        require(link.carrierEvent(), "the carrier event");
        require(link.pollFd() == -1, "nothing more to wait on");
        link.COMCLOSE();
        require(isOpen(c.board) && socketHandleProblem(c.board).empty(),
                "the board's socket still open and connected");
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorel
