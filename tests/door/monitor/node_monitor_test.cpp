// The node's monitor on real Unix sockets in a fresh folder.  The test is
// the door (it calls present() and readKey() as the door's passes would) and
// plays the watchers with small clients of its own.
#include "door/monitor/node_monitor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "door/os/descriptor.h"
#include "door/os/input_waiter.h"
#include "door/terminal/local_screen.h"
#include "support/temp_dir.h"
#include "support/virtual_clock.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using vexlot::testing::TempDir;

// The struct starts zeroed and the copy stops one byte short of sun_path, so the stored path ends
// in a NUL.
sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A watcher's end: what it sends, and what the door has sent it so far.
class Client {
 public:
  // A Unix stream connect completes as soon as the listener has room in its backlog, before the
  // door accepts. A refused connect only leaves connected_ false, so a test can judge it either
  // way.
  explicit Client(const std::string& path)
      : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    const sockaddr_un address = addressOf(path);
    connected_ =
        ::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  bool connected() const { return connected_; }
  int fd() const { return fd_.get(); }

  void send(MonitorType type, std::string_view payload = {}) {
    sendBytes(encodeMonitorMessage(type, payload));
  }
  // MSG_NOSIGNAL turns a send to a closed peer into a failed assertion; without it SIGPIPE would
  // end the whole test program. The bytes must go in one call, since nothing here sends a
  // remainder.
  void sendBytes(std::string_view bytes) {
    ASSERT_EQ(::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // Everything the door has sent by now (the door writes before present()
  // returns, so nothing is in flight).
  // `midway`: the door may still hold the rest of a frame this one has
  // not been able to take.
  std::vector<MonitorMessage> take(bool midway = false) {
    char bytes[65536];
    for (;;) {
      // Drains the socket until recv has nothing more to give. Zero means the door closed its end
      // and is remembered in ended_; a negative result just means there is nothing to read now,
      // and also leaves the loop.
      const ssize_t n = ::recv(fd_.get(), bytes, sizeof bytes, MSG_DONTWAIT);
      if (n > 0) {
        reader_.feed(std::string_view(bytes, static_cast<size_t>(n)));
        continue;
      }
      if (n == 0) ended_ = true;
      break;
    }
    std::vector<MonitorMessage> messages;
    while (auto message = reader_.next()) messages.push_back(*message);
    // The reader outlives each call, so a frame cut in two is completed by a later take(). Bytes
    // it cannot parse fail the test at once.
    EXPECT_FALSE(reader_.failed());
    if (!midway) {
      EXPECT_FALSE(reader_.partial()) << "a message sent in part";
    }
    return messages;
  }
  // Any message that is not a screen fails the test, so use take() where a peer expects an info or
  // a full message.
  std::vector<ScreenUpdate> frames(bool midway = false) {
    std::vector<ScreenUpdate> out;
    for (const auto& message : take(midway)) {
      EXPECT_EQ(message.type, MonitorType::kScreen);
      const auto update = decodeScreenUpdate(message.payload);
      EXPECT_TRUE(update);
      if (update) out.push_back(*update);
    }
    return out;
  }
  // Cut off by the door: the end of its stream once what was sent is read.
  bool ended() {
    // The end of the stream shows only behind the bytes still queued, so they are read first.
    // Those messages are thrown away: a test that wants them must call take() before this.
    take();
    return ended_;
  }

 private:
  Descriptor fd_;
  bool connected_ = false;
  bool ended_ = false;
  MonitorReader reader_;
};

// Each cell is two bytes, the character and then its colour, so column c (from 0) has its
// character at 2 * c. Trailing blanks are cut; for an all-blank row the search gives npos, and
// npos + 1 wraps to 0, which yields an empty string.
std::string rowText(const ScreenUpdate::Row& row) {
  std::string text;
  for (int col = 0; col < kMonitorCols; ++col) text += static_cast<char>(row.cells[2 * col]);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<int> rowNumbers(const ScreenUpdate& update) {
  std::vector<int> numbers;
  for (const auto& row : update.rows) numbers.push_back(row.number);
  return numbers;
}

class NodeMonitorTest : public ::testing::Test {
 protected:
  NodeMonitorTest() {
    screen.locate(1, 1);
    screen.print("Vexlot node 1");
    screen.locate(10, 5);
    // Colour 14 on 1 packs into the attribute byte 1 * 16 + 14 = 0x1e, which the whole-frame test
    // looks for.
    screen.setColour(14, 1);
    screen.print("Mabel Quist spins");
  }

  // The ten second default is far longer than these tests should run, so a stall cut-off happens
  // only where a test asks for a shorter limit. The log callback writes into the fixture's
  // `logged`, so a monitor must not outlive the fixture.
  NodeMonitor::Options options(std::chrono::milliseconds stall = 10s) {
    NodeMonitor::Options o;
    o.folder = dir.path().string();
    o.node = 1;
    o.log = [this](std::string_view line) { logged.emplace_back(line); };
    o.info = [] { return NodeInfo{1, "Mabel Quist", 42, 1500, 600}; };
    o.stallLimit = stall;
    return o;
  }
  // ASSERT_ macros need a void function, so a failure is only noted here and a null pointer goes
  // back. Callers assert on the result before using it.
  std::unique_ptr<NodeMonitor> open(std::chrono::milliseconds stall = 10s) {
    std::string why;
    auto monitor = NodeMonitor::open(options(stall), why);
    EXPECT_TRUE(monitor) << why;
    return monitor;
  }
  std::string path() const { return NodeMonitor::socketPath(dir.path().string(), 1); }

  // The door's passes until `done`, for what only time brings (a stall).
  template <typename Done>
  bool passUntil(NodeMonitor& monitor, Done done, std::chrono::milliseconds patience = 3s) {
    const auto until = Steady::now() + patience;
    while (Steady::now() < until) {
      monitor.present(screen);
      if (done()) return true;
      // The wait ends after 5 ms even when no peer sends anything, since a stall is the absence of
      // traffic and wakes no descriptor. Once patience runs out the answer is false.
      pollfd p{.fd = monitor.pollFd(), .events = POLLIN, .revents = 0};
      ::poll(&p, 1, 5);
    }
    return false;
  }

  TempDir dir;
  LocalScreen screen;
  std::vector<std::string> logged;
};

TEST_F(NodeMonitorTest, TheSocketIsTheOwnersOnlyWhateverTheUmask) {
  // With a umask of 0 nothing is masked off for the monitor, so the 0600 checked below has to be
  // its own doing.
  const mode_t previous = ::umask(0);
  auto monitor = open();
  // umask() returns the mask it replaces, so this one call both restores the test's mask and shows
  // that open() left 0 in place.
  EXPECT_EQ(::umask(previous), 0u) << "the umask was not put back";
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->path(), path());
  struct stat st {};
  ASSERT_EQ(::lstat(path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The mask 07777 takes in the setuid, setgid and sticky bits too, so none of them may be set
  // either.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The private name it was bound under is gone.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"vexlot-node1.sock"});
}

TEST_F(NodeMonitorTest, ALiveDoorKeepsItsName) {
  auto first = open();
  ASSERT_TRUE(first);
  std::string why;
  // The refused open must leave the name as it was, which the client below proves by connecting
  // through it. The reason goes both to the caller's string and to the log, in the same words.
  EXPECT_FALSE(NodeMonitor::open(options(), why));
  EXPECT_EQ(why, "vexlot-node1.sock is taken by a live door");
  EXPECT_EQ(logged, std::vector<std::string>{why});
  // The first still serves.
  Client client(path());
  ASSERT_TRUE(client.connected());
  client.send(MonitorType::kAttach);
  first->present(screen);
  EXPECT_EQ(client.frames().size(), 1u);
}

TEST_F(NodeMonitorTest, AStaleSocketIsReplaced) {
  {
    // Closing a bound Unix socket does not remove its file. That leaves a name nobody listens on,
    // as a door that died without cleaning up would.
    Descriptor dead(::socket(AF_UNIX, SOCK_STREAM, 0));
    const sockaddr_un address = addressOf(path());
    ASSERT_EQ(::bind(dead.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ASSERT_TRUE(std::filesystem::exists(path()));
  auto monitor = open();
  ASSERT_TRUE(monitor);
  // The file existed before open() as well, so its presence proves nothing; only a listener behind
  // the name lets a connect succeed.
  Client client(path());
  EXPECT_TRUE(client.connected());
}

TEST_F(NodeMonitorTest, AFileThatIsNoSocketIsLeftAlone) {
  TempDir::write(path(), "player notes");
  std::string why;
  EXPECT_FALSE(NodeMonitor::open(options(), why));
  EXPECT_NE(why.find("not a socket"), std::string::npos) << why;
  // The content is compared, and not just the file's presence, so a file removed and made anew
  // would be noticed.
  EXPECT_EQ(TempDir::read(path()), "player notes");
}

TEST_F(NodeMonitorTest, TheNameGoesWithTheMonitorButOnlyWhileItIsItsOwn) {
  // The temporary monitor is destroyed on this line, which must remove the name.
  open().reset();
  EXPECT_FALSE(std::filesystem::exists(path()));

  // Another door took the name meanwhile: its socket stays.
  auto monitor = open();
  ASSERT_TRUE(monitor);
  Descriptor other(::socket(AF_UNIX, SOCK_STREAM, 0));
  const std::string elsewhere = (dir.path() / "other.sock").string();
  const sockaddr_un address = addressOf(elsewhere);
  ASSERT_EQ(::bind(other.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // rename() puts the other socket over the monitor's in one step, so the path now leads to a
  // different file. A monitor that removed its name by path alone would delete it.
  ASSERT_EQ(::rename(elsewhere.c_str(), path().c_str()), 0);
  monitor.reset();
  EXPECT_TRUE(std::filesystem::exists(path()));
}

TEST_F(NodeMonitorTest, AnEndingSignalTakesTheNameAway) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The signal has to end a process, so the monitor lives in a child and the parent looks at what
  // is left behind.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string why;
    auto monitor = NodeMonitor::open(options(), why);
    const char byte = monitor ? 'y' : 'n';
    // The byte tells the parent that the socket was open before the signal came. Without it, a
    // missing file at the end could simply mean that open() had failed.
    if (::write(ready[1], &byte, 1) != 1 || !monitor) ::_exit(2);
    ::raise(SIGINT);
    ::_exit(3);
  }
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own write end, so a child that dies before writing makes this read
  // return 0 and the test does not hang.
  EXPECT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(byte, 'y');
  // The child must die of SIGINT itself. Had the monitor swallowed the signal, the child would
  // have gone on to exit with 3.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(NodeMonitorTest, AWatcherGetsAWholeFrameThenOnlyWhatChanged) {
  auto monitor = open();
  ASSERT_TRUE(monitor);
  // A pass with nobody attached, so the first frame the watcher gets later cannot be a leftover of
  // its own joining.
  monitor->present(screen);
  EXPECT_FALSE(monitor->watched());

  Client watcher(path());
  watcher.send(MonitorType::kAttach);
  screen.locate(12, 30);
  monitor->present(screen);
  EXPECT_TRUE(monitor->watched());
  EXPECT_EQ(monitor->watchers(), 1);
  auto frames = watcher.frames();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].rows.size(), 25u);
  EXPECT_EQ(frames[0].rows[0].number, 1);
  EXPECT_EQ(rowText(frames[0].rows[0]), "Vexlot node 1");
  EXPECT_EQ(rowText(frames[0].rows[9]), "    Mabel Quist spins");
  // Column 5 is index 4, so its attribute sits at 2 * 4 + 1 = 9.
  EXPECT_EQ(frames[0].rows[9].cells[2 * 4 + 1], 0x1e);  // yellow on blue
  EXPECT_EQ(frames[0].rows[0].cells[1], 0x07);
  EXPECT_EQ(frames[0].cursorRow, 12);
  EXPECT_EQ(frames[0].cursorCol, 30);

  monitor->present(screen);
  EXPECT_TRUE(watcher.frames().empty()) << "nothing changed";

  screen.locate(5, 1);
  screen.print("Bet 25");
  screen.locate(20, 1);
  screen.print("x");
  monitor->present(screen);
  frames = watcher.frames();
  ASSERT_EQ(frames.size(), 1u);
  // Changed rows come in ascending order, and only those: 5 and 20, not the untouched rows
  // between. The cursor sits at column 2 because "x" was printed in column 1.
  EXPECT_EQ(rowNumbers(frames[0]), (std::vector<int>{5, 20}));
  EXPECT_EQ(rowText(frames[0].rows[0]), "Bet 25");
  EXPECT_EQ(frames[0].cursorCol, 2);

  // The cursor alone is a frame too.
  screen.showCursor(false);
  monitor->present(screen);
  frames = watcher.frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].rows.empty());
  EXPECT_FALSE(frames[0].cursorVisible);

  // A second watcher starts whole; the first goes on with changes.
  Client late(path());
  late.send(MonitorType::kAttach);
  screen.locate(7, 1);
  screen.print("!");
  monitor->present(screen);
  EXPECT_EQ(monitor->watchers(), 2);
  // at(0) throws when no frame came, which fails the test cleanly where [0] would read past the
  // end.
  ASSERT_EQ(late.frames().at(0).rows.size(), 25u);
  EXPECT_EQ(rowNumbers(watcher.frames().at(0)), std::vector<int>{7});
}

TEST_F(NodeMonitorTest, KeysFromEveryWatcherArrive) {
  auto monitor = open();
  ASSERT_TRUE(monitor);
  Client a(path()), b(path());
  a.send(MonitorType::kAttach);
  b.send(MonitorType::kAttach);
  monitor->present(screen);
  EXPECT_FALSE(monitor->keyDecidedIn());

  a.send(MonitorType::kKey, "y");
  // An extended key is a NUL and a scan code. The length is given because a string built from the
  // bare literal would end at the NUL.
  b.send(MonitorType::kKey, std::string("\0\x44", 2));  // F10
  a.send(MonitorType::kKey, "n");
  // Keys come without present(): the wait wakes on pollFd for them.
  pollfd p{.fd = monitor->pollFd(), .events = POLLIN, .revents = 0};
  EXPECT_EQ(::poll(&p, 1, 0), 1);
  // Only the set of keys is checked, since the order in which two watchers are served is not
  // promised here. A multiset still catches a key delivered twice.
  std::multiset<std::string> keys;
  keys.insert(monitor->readKey());
  // The rest are queued, and the wait must not sleep on them.
  ASSERT_TRUE(monitor->keyDecidedIn());
  EXPECT_EQ(*monitor->keyDecidedIn(), 0us);
  keys.insert(monitor->readKey());
  keys.insert(monitor->readKey());
  EXPECT_EQ(keys, (std::multiset<std::string>{"y", "n", std::string("\0\x44", 2)}));
  EXPECT_EQ(monitor->readKey(), "");
  EXPECT_FALSE(monitor->keyDecidedIn());
  // All input has been consumed, so the descriptor must be quiet again; otherwise the door's wait
  // would return at once every time and spin.
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "woken with nothing to read";
}

// The door's wait is the monitor's look: a wait that saw nothing answers
// for it while it is fresh, and the next wait wakes for what came since.
TEST_F(NodeMonitorTest, AWaitThatSawNothingAnswersTheLooksAfterIt) {
  // `answersFor` is how long a wait's finding may stand in for a look at the sockets;
  // `keyBeforeTheNextWait` says whether a key sent after that wait is then seen at once.
  struct Case {
    const char* name;
    std::chrono::milliseconds answersFor;
    bool keyBeforeTheNextWait;
  };
  const Case cases[] = {
      {"while the wait is fresh", 1h, false},
      {"once it is not", 0ms, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto monitor = open();
    ASSERT_TRUE(monitor);
    VirtualClock clock(LocalTime{} + 24h * 10000);
    PollWaiter waiter(clock);
    monitor->answerLooksFrom(&waiter.record(), c.answersFor);
    Client a(path());
    monitor->present(screen);  // accepted
    a.send(MonitorType::kAttach);
    // Woken by the line (a pipe with a byte in it): the monitor is quiet.
    int line[2];
    ASSERT_EQ(::pipe(line), 0);
    ASSERT_EQ(::write(line[1], "!", 1), 1);
    // Reads the attach message, so the monitor's descriptor has nothing pending when the wait
    // begins and only the pipe wakes it.
    EXPECT_EQ(monitor->readKey(), "");
    // The byte in the pipe is never read, so this wait and the one below both return without the
    // hour passing.
    waiter.waitForInput(clock.now() + 1h, {line[0], monitor->pollFd()});
    a.send(MonitorType::kKey, "y");
    pollfd p{.fd = monitor->pollFd(), .events = POLLIN, .revents = 0};
    // Makes sure the key has arrived. An empty answer on the next line then comes from the
    // recorded wait and not from slow delivery.
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    // With 1h the earlier wait still answers and the key stays unread; with 0ms its answer has
    // expired, so readKey() looks for itself and returns "y".
    EXPECT_EQ(monitor->readKey(), c.keyBeforeTheNextWait ? "y" : "");
    waiter.waitForInput(clock.now() + 1h, {line[0], monitor->pollFd()});
    if (!c.keyBeforeTheNextWait) {
      EXPECT_EQ(monitor->readKey(), "y") << "the next wait saw it";
    }
    EXPECT_EQ(monitor->readKey(), "");
    ::close(line[0]);
    ::close(line[1]);
  }
}

TEST_F(NodeMonitorTest, APeerThatBreaksTheProtocolIsCutOffAndTheOthersGoOn) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string oversized = encodeMonitorMessage(MonitorType::kKey, "");
  // The length is stored low byte first from offset 5: 0x01 + 0x20 * 256 = 8193.
  oversized[5] = 0x01, oversized[6] = 0x20;  // 8193
  const Case cases[] = {
      {"garbage", "hello door\r\n"},
      {"an oversized length", oversized},
      {"a key of three bytes", encodeMonitorMessage(MonitorType::kKey, "abc")},
      {"an empty key", encodeMonitorMessage(MonitorType::kKey, "")},
      {"a NUL with no scan code", encodeMonitorMessage(MonitorType::kKey, std::string(1, '\0'))},
      {"two characters as one key", encodeMonitorMessage(MonitorType::kKey, "ab")},
      {"the door's own frame", encodeMonitorMessage(MonitorType::kScreen, "")},
  };
  auto monitor = open();
  ASSERT_TRUE(monitor);
  Client good(path());
  good.send(MonitorType::kAttach);
  monitor->present(screen);
  ASSERT_EQ(good.frames().size(), 1u);
  int row = 1;
  for (const auto& c : cases) {
    Client bad(path());
    // Each bad peer attaches properly first, so the cut-off is tested on a real watcher and the
    // count has to fall back to 1 in the same pass.
    bad.send(MonitorType::kAttach);
    bad.sendBytes(c.bytes);
    // A new row for each case, from 2 on, lets the good watcher's frame be tied to this very pass.
    screen.locate(++row, 1);
    screen.print("+");
    monitor->present(screen);
    EXPECT_TRUE(bad.ended()) << c.what;
    EXPECT_EQ(monitor->watchers(), 1) << c.what;
    EXPECT_EQ(monitor->readKey(), "") << c.what;
    EXPECT_EQ(rowNumbers(good.frames().at(0)), std::vector<int>{row}) << c.what;
  }
  good.send(MonitorType::kKey, "q");
  EXPECT_EQ(monitor->readKey(), "q");
}

TEST_F(NodeMonitorTest, APeerThatLeavesHalfAMessageIsCutOffAfterTheStallLimit) {
  auto monitor = open(50ms);
  ASSERT_TRUE(monitor);
  Client good(path()), half(path());
  good.send(MonitorType::kAttach);
  half.send(MonitorType::kAttach);
  // Six bytes end after the first byte of the length, so the door cannot yet know how long the
  // message will be.
  half.sendBytes(encodeMonitorMessage(MonitorType::kKey, "z").substr(0, 6));
  const auto began = Steady::now();
  monitor->present(screen);
  // One pass is not enough to be cut off: an unfinished message gets the whole limit to arrive.
  EXPECT_FALSE(half.ended());
  ASSERT_TRUE(passUntil(*monitor, [&] { return half.ended(); }));
  EXPECT_GE(Steady::now() - began, 50ms);
  EXPECT_EQ(monitor->watchers(), 1);
  EXPECT_EQ(monitor->readKey(), "");
  // The good watcher has been silent just as long but owes no bytes, so silence alone must not
  // count as a stall.
  EXPECT_FALSE(good.ended());
}

TEST_F(NodeMonitorTest, AWatcherThatNeverReadsNeverHoldsTheDoorUp) {
  // The limit must outlast the 250 passes below, or the stuck watcher would be cut off before its
  // backlog is examined.
  auto monitor = open(300ms);
  ASSERT_TRUE(monitor);
  Client reading(path());
  reading.send(MonitorType::kAttach);
  int churn = 0;
  // The character moves on with each call, so every row differs from the frame before and each
  // pass has a whole screen to send.
  const auto changeEveryRow = [&] {
    ++churn;
    for (int r = 1; r <= LocalScreen::kRows; ++r)
      screen.put(r, 1, Cell{static_cast<uint8_t>('A' + churn % 26), static_cast<uint8_t>(churn)});
  };
  {
    Client stuck(path());
    stuck.send(MonitorType::kAttach);
    const int kFrames = 250;  // about 1 MB of whole screens
    auto slowest = Steady::duration::zero();
    size_t readingGot = 0;
    for (int i = 0; i < kFrames; ++i) {
      changeEveryRow();
      const auto before = Steady::now();
      monitor->present(screen);
      slowest = std::max(slowest, Steady::now() - before);
      readingGot += reading.frames().size();
    }
    // A single blocking send to the full socket would show up here, since the stuck client reads
    // nothing during the loop.
    EXPECT_LT(slowest, 50ms);
    EXPECT_EQ(readingGot, static_cast<size_t>(kFrames)) << "a watcher that reads misses nothing";
    EXPECT_EQ(monitor->watchers(), 2);
    // What the stuck one holds is whole frames, far fewer than were made.
    const auto held = stuck.frames(true);
    EXPECT_FALSE(held.empty());
    EXPECT_LT(held.size(), static_cast<size_t>(kFrames) / 2);
    // Once it has read, it gets the rest of the frame on the way, then a
    // whole one, since those between were dropped.
    screen.put(1, 1, Cell{'#', 7});
    monitor->present(screen);
    const auto after = stuck.frames();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().rows.size(), 25u);
    EXPECT_EQ(after.back().rows[0].cells[0], '#');
  }
  monitor->present(screen);
  EXPECT_EQ(monitor->watchers(), 1) << "a watcher that left";

  // Stuck for good: cut off once it has taken nothing for the stall limit.
  Client never(path());
  never.send(MonitorType::kAttach);
  monitor->present(screen);
  ASSERT_EQ(monitor->watchers(), 2);
  const auto began = Steady::now();
  // The screen keeps changing so there is always something the stuck watcher fails to take, and
  // the reading one is drained on each pass so that it does not stall too.
  ASSERT_TRUE(passUntil(*monitor, [&] {
    changeEveryRow();
    reading.frames();
    return monitor->watchers() == 1;
  }));
  EXPECT_GE(Steady::now() - began, 300ms);
  EXPECT_TRUE(never.ended());
  EXPECT_FALSE(reading.ended());
}

TEST_F(NodeMonitorTest, AListerIsToldWhoIsOnAndLetGo) {
  auto monitor = open();
  ASSERT_TRUE(monitor);
  Client lister(path());
  lister.send(MonitorType::kAskInfo);
  // No present() is called: readKey() alone must accept the peer, answer it and close the
  // connection.
  EXPECT_EQ(monitor->readKey(), "");
  const auto messages = lister.take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, MonitorType::kInfo);
  const auto info = decodeNodeInfo(messages[0].payload);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->caller, "Mabel Quist");
  EXPECT_EQ(info->minutesLeft, 42);
  EXPECT_EQ(info->bankroll, 1500);
  EXPECT_TRUE(lister.ended());
  EXPECT_EQ(monitor->watchers(), 0);
}

TEST_F(NodeMonitorTest, APeerOfAnotherUserIsRefusedAndLogged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  auto monitor = open();
  ASSERT_TRUE(monitor);
  // Root could connect through 0600; the check that matters is the door's.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path().c_str(), 0666), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child drops root before it connects, so the door sees user 65534. The exit codes tell a
    // failed setuid (2) from a failed connect (3), and _exit() skips the destructor of the
    // inherited monitor.
    if (::setuid(65534) != 0) ::_exit(2);
    Client other(path());
    if (!other.connected()) ::_exit(3);
    other.send(MonitorType::kAttach);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The child has already exited, its connection still waiting to be accepted, so the refusal has
  // to rest on the user it connected as.
  monitor->present(screen);
  EXPECT_EQ(monitor->watchers(), 0);
  // The door's log puts "Vexlot monitor: " before it.
  EXPECT_EQ(logged,
            std::vector<std::string>{"refused a peer with user id 65534 on vexlot-node1.sock"});

  Client mine(path());
  mine.send(MonitorType::kAttach);
  monitor->present(screen);
  EXPECT_EQ(monitor->watchers(), 1);
}

TEST_F(NodeMonitorTest, AWatcherPastTheSixteenthIsToldTheNodeIsFull) {
  auto monitor = open();
  ASSERT_TRUE(monitor);
  std::vector<std::unique_ptr<Client>> watchers;
  for (int i = 0; i < 16; ++i) {
    watchers.push_back(std::make_unique<Client>(path()));
    watchers.back()->send(MonitorType::kAttach);
    monitor->present(screen);  // taken from the backlog as they come
  }
  ASSERT_EQ(monitor->watchers(), 16);
  const std::string full =
      "node 1 has 16 watchers, the most it takes: refused one more on "
      "vexlot-node1.sock";
  // Told why, then let go; the sysop hears of it once while the node is full.
  for (int extra = 0; extra < 3; ++extra) {
    Client late(path());
    late.send(MonitorType::kAttach);
    monitor->present(screen);
    // The reason must be read before ended() is asked, which would discard it.
    const auto messages = late.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, MonitorType::kFull);
    const auto limit = decodeNodeLimit(messages[0].payload);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->of, NodeLimit::Of::kWatchers);
    EXPECT_EQ(limit->most, 16);
    EXPECT_TRUE(late.ended());
    EXPECT_EQ(monitor->watchers(), 16);
  }
  EXPECT_EQ(logged, std::vector<std::string>{full});

  // A lister is still told who is on.
  Client lister(path());
  lister.send(MonitorType::kAskInfo);
  monitor->present(screen);
  const auto info = lister.take();
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].type, MonitorType::kInfo);

  // One leaves: the next comes in, and a node full again is logged again.
  watchers.pop_back();
  Client next(path());
  next.send(MonitorType::kAttach);
  monitor->present(screen);
  EXPECT_EQ(monitor->watchers(), 16);
  EXPECT_EQ(next.frames().size(), 1u);
  Client again(path());
  again.send(MonitorType::kAttach);
  monitor->present(screen);
  EXPECT_TRUE(again.ended());
  // Two lines for four refusals: one for the three in a row, and one after a place had been freed
  // and taken again.
  EXPECT_EQ(logged, (std::vector<std::string>{full, full}));
  for (const auto& watcher : watchers) EXPECT_FALSE(watcher->ended());
}

TEST_F(NodeMonitorTest, PeersThatSayNothingAreCappedAndThePastOnesTold) {
  auto monitor = open();
  ASSERT_TRUE(monitor);
  std::vector<std::unique_ptr<Client>> silent;
  // These peers connect but send nothing, so they take up connections without being watchers. The
  // refusal below therefore names kConnections, although no watcher is attached.
  for (int i = 0; i < 32; ++i) {
    silent.push_back(std::make_unique<Client>(path()));
    ASSERT_TRUE(silent.back()->connected());
    monitor->present(screen);
  }
  Client past(path());
  past.send(MonitorType::kAttach);
  monitor->present(screen);
  const auto messages = past.take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, MonitorType::kFull);
  const auto limit = decodeNodeLimit(messages[0].payload);
  ASSERT_TRUE(limit);
  EXPECT_EQ(limit->of, NodeLimit::Of::kConnections);
  EXPECT_TRUE(past.ended());
  EXPECT_EQ(logged.size(), 1u);
  EXPECT_EQ(monitor->watchers(), 0);
}

TEST_F(NodeMonitorTest, ANodeOutsideWhatTheWatcherTakesHasNoSocket) {
  // -1 and 32768 lie just outside the two ends of the accepted range 0 to 32767.
  for (const int node : {-5, -1, 32768}) {
    NodeMonitor::Options o = options();
    o.node = node;
    std::string why;
    EXPECT_FALSE(NodeMonitor::open(o, why)) << node;
    EXPECT_EQ(why, "node " + std::to_string(node) +
                       " has no socket: vexlot watch takes nodes 0 to 32767");
  }
  // The refusal must come before anything is created, so not even a temporary name may be left.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Two doors of one node opening at the same moment, in two processes, a
// hundred times, half of them over a stale socket: exactly one listens each
// time, and the other is told the name is taken.
TEST_F(NodeMonitorTest, OfTwoDoorsStartingTogetherExactlyOneTakesTheName) {
  int together = 0;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    // Every round ends with the name gone, so even rounds start in an empty folder and odd ones
    // over a bound socket nobody listens on.
    if (round % 2 == 1) {
      Descriptor dead(::socket(AF_UNIX, SOCK_STREAM, 0));
      const sockaddr_un address = addressOf(path());
      ASSERT_EQ(::bind(dead.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    // `go` releases both children at once, `told` carries their answers back, and closing `done`
    // lets them leave. Each child closes its copies of go[1] and done[1]; a copy kept open would
    // stop the read on `done` from ever seeing the end.
    int go[2], told[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t doors[2];
    for (pid_t& door : doors) {
      door = ::fork();
      ASSERT_GE(door, 0);
      if (door == 0) {
        ::close(go[1]);
        ::close(done[1]);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) ::_exit(2);
        std::string why;
        auto monitor = NodeMonitor::open(options(), why);
        // Any other reason gives '?', so a loser that failed for the wrong cause does not pass as
        // an "n".
        const char answer = monitor                                              ? 'y'
                            : why == "vexlot-node1.sock is taken by a live door" ? 'n'
                                                                                 : '?';
        if (::write(told[1], &answer, 1) != 1) ::_exit(2);
        // Held open until both have tried.
        while (::read(done[0], &byte, 1) > 0) {
        }
        // _exit() runs no destructors, so the monitor has to be destroyed by hand for the name to
        // go.
        monitor.reset();
        ::_exit(0);
      }
    }
    ::close(go[0]);
    ::close(told[1]);
    ::close(done[0]);
    // One byte for each child: both are blocked reading one, so they start as close together as
    // the system allows.
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    std::string answers;
    char byte = 0;
    while (answers.size() < 2 && ::read(told[0], &byte, 1) == 1) answers += byte;
    // Either child may answer first. Sorted, one winner and one loser always read "ny".
    std::sort(answers.begin(), answers.end());
    together += answers == "yy";
    EXPECT_EQ(answers, "ny");
    // The one that listens is the name's.
    Client client(path());
    // The winner is still waiting on `done`, so its listener must be the one reached through the
    // name.
    EXPECT_TRUE(client.connected());
    ::close(done[1]);
    // Both children must have exited before the folder is checked, since the winner removes the
    // name on its way out.
    for (const pid_t door : doors) ::waitpid(door, nullptr, 0);
    ::close(go[1]);
    ::close(told[0]);
    EXPECT_FALSE(std::filesystem::exists(path()));
  }
  EXPECT_EQ(together, 0);
}

}  // namespace
}  // namespace quorel
