/*
 * Runs a league of three boards as separate programs: the door on a pseudo-terminal, the league
 * commands, and a binkd node for each board. The constructor picks ports, makes folders and nodes,
 * has each board make its key, and writes the league.cfg files last; if a step fails it stops and
 * ready() tells why, so a test asks ready() first. A test then calls visit() to play, league() to
 * run commands, and serveHub() before poll() to carry packets. visit() also records in weeks_ what
 * each board's players hold, which playersOf() returns as the figures to expect. Every program
 * gets its time through VEXLOT_NOW.
 */
#include "support/league_world.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <tuple>

#include "door/os/bso_outbound.h"
#include "game/contest/player_file_text.h"
#include "game/league/board_tables.h"
#include "game/league/league_setup.h"
#include "support/pseudo_terminal.h"

namespace vexlot::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorel::testing::PseudoTerminal;
using quorel::testing::VtermScreen;

namespace {

constexpr const char* kHubAddress = "1:1/1";

// The place in the table is the board's number less one, and the same index is used for the ports
// and for boards_.
struct BoardPlan {
  const char* label;
  const char* folder;
  const char* address;
  const char* name;      // in the roster
  const char* password;  // of its session with the hub
};
// The hub's password is empty because each link uses the password of the board at its other end.
constexpr BoardPlan kPlans[] = {
    {"hub", "hub", "1:1/1", "Hub Board", ""},
    {"board 2", "board2", "1:1/2", "Board Two", "two2secret"},
    {"board 3", "board3", "1:1/3", "Board Three", "three3secret"},
};

// Cuts the end of a text alone; a command's output or a one-line file loses its newline before it
// is parsed.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

// The caller's DOOR.SYS: the board's usual one, with another caller's name.
std::string doorSysFor(const std::string& caller) {
  std::string text = boardDoorSys();
  const std::string usual = "Jane Caller\n";
  // The usual name must be in the text: replace() throws std::out_of_range when find() returns
  // npos.
  text.replace(text.find(usual), usual.size(), caller + "\n");
  return text;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t countOf(const std::string& text, const std::string& what, size_t from = 0) {
  size_t n = 0;
  for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

bool screenHas(const VtermScreen& s, std::string_view text) {
  for (int row = 1; row <= s.rows(); ++row)
    if (rowHas(s, row, text)) return true;
  return false;
}

// The machine waiting for a bet with `turns` left.
bool machineWaits(const VtermScreen& s, int turns) {
  // Both the counter and the cursor must be right: after the first spin that is "24" at row 15,
  // column 42, with the cursor at row 17, column 25.
  return fieldAt(s, 15, 42) == std::to_string(turns) && s.cursorRow() == 17 && s.cursorCol() == 25;
}

}  // namespace

LeagueWorld::LeagueWorld(const Options& options) : options_(options) {
  std::vector<int> ports;
  // A port offered twice is dropped and another asked for, since the three nodes need different
  // ones.
  while (ports.size() < 3) {
    const int port = freeLoopbackPort();
    if (port <= 0) {
      problem_ = "no free port on 127.0.0.1";
      return;
    }
    if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
  }
  // The vector keeps this size from here on, so the pointers boards() hands out stay good for the
  // life of the world.
  boards_.resize(3);
  // Folders and addresses are filled in for all the boards first, because the nodes made below
  // need them for their exec lines.
  for (size_t i = 0; i < 3; ++i) {
    LeagueBoard& b = boards_[i];
    b.label = kPlans[i].label;
    b.number = static_cast<int32_t>(i + 1);
    b.address = kPlans[i].address;
    b.root = dir.path() / kPlans[i].folder;
    b.folders = makeBoardFolders(b.root);
    if (b.number == 3) b.clockAheadSeconds = options.board3ClockAheadSeconds;
  }
  // The hub links every board; each board links the hub alone.
  std::vector<BinkdLink> hubLinks;
  for (size_t i = 1; i < 3; ++i)
    hubLinks.push_back({kPlans[i].address, ports[i], kPlans[i].password});
  for (size_t i = 0; i < 3; ++i) {
    LeagueBoard& b = boards_[i];
    // Both ends of a link take the password from the same plan: the hub's link to board 2 and
    // board 2's link to the hub both carry "two2secret".
    const std::vector<BinkdLink> links =
        i == 0 ? hubLinks : std::vector<BinkdLink>{{kHubAddress, ports[0], kPlans[i].password}};
    b.binkd = std::make_unique<BinkdNode>(b.root / "binkd", b.address, ports[i], links,
                                          execLine(b) + (i == 0 ? options.hubBinkdMore : ""));
  }

  // Each sysop makes the board's key; the public halves go round as a link
  // request would carry them.
  for (LeagueBoard& b : boards_) {
    // The command prints the public key, which is read from its output; the secret half stays in
    // the board's game folder.
    const CommandRun run = runCommand({"league", "key", "--folder", b.game().string()}, b.root);
    const std::optional<PublicKey> key = parsePublicKey(trimmed(run.out));
    if (run.exitCode != 0 || !key) {
      problem_ = b.label + ": vexlot league key: " + run.out + run.err;
      return;
    }
    b.publicKey = *key;
  }
  // This waits until all keys are made: the hub's file lists every board's public key, and each
  // board's file holds the hub's.
  for (const LeagueBoard& b : boards_) writeLeagueConfig(b);
}

LeagueWorld::~LeagueWorld() {
  // The server is stopped while the folders it works in are still there.
  stopHub();
}

bool LeagueWorld::ready(std::string* why) const {
  // `why` may be null, and is left alone when the world is ready.
  if (!problem_.empty() && why) *why = problem_;
  return problem_.empty();
}

std::vector<LeagueBoard*> LeagueWorld::boards() {
  std::vector<LeagueBoard*> all;
  for (LeagueBoard& b : boards_) all.push_back(&b);
  return all;
}

std::string LeagueWorld::execLine(const LeagueBoard& board) const {
  // With no exec line binkd leaves received packets in the inbound, and the test runs the toss
  // itself.
  if (!options_.execTosses) return "";
  // *F is the file received; binkd runs the line once for each, after the
  // session.  The second pattern is binkd's name for a second copy.
  return "exec \"" + vexlotProgram() + " league toss --folder " + board.game().string() +
         " *F\" *.vxl *.vxl.*\n";
}

// Needs the board's node for the two folder names and the public keys already in boards_.
void LeagueWorld::writeLeagueConfig(const LeagueBoard& b) {
  std::string cfg = "# written by the test, as the sysop writes it\n";
  cfg += std::string("league ") + kLeagueName + "\n";
  cfg += b.number == 1 ? "role hub\n" : "role board\n";
  cfg += "board " + std::to_string(b.number) + "\n";
  cfg += "address " + b.address + "\n";
  if (b.number != 1) {
    cfg += std::string("hub ") + kHubAddress + "\n";
    cfg += "hub-key " + publicKeyText(hub().publicKey) + "\n";
  }
  cfg += "outbound " + b.binkd->outbound().string() + "\n";
  cfg += "inbound " + b.binkd->inbound().string() + "\n";
  if (b.number == 1) {
    for (size_t i = 0; i < 3; ++i)
      cfg += "member " + std::to_string(i + 1) + " " + kPlans[i].address + " " +
             publicKeyText(boards_[i].publicKey) + " \"" + kPlans[i].name + "\"\n";
  }
  TempDir::write(b.game() / kLeagueConfigName, cfg);
}

std::string LeagueWorld::clockAt(const LeagueBoard& board, int64_t unixSeconds) const {
  // A board whose clock is 90 seconds ahead is told 1090 when the test says 1000.
  return "VEXLOT_NOW=" + std::to_string(unixSeconds + board.clockAheadSeconds);
}

// Plays one whole visit: the opening screens, `spins` bets of 100, the scoreboard and the exit.
// Then it reads player.dat, so what it records is what the door really saved.
void LeagueWorld::visit(LeagueBoard& board, const std::string& callerName, int spins, int64_t now) {
  SCOPED_TRACE(board.label + ": " + callerName + "'s visit");
  TempDir::write(board.folders.node / "DOOR.SYS", doorSysFor(callerName));
  PseudoTerminal pty{25, 80};
  Caller caller(pty);
  Child door;
  int seed = 7;
  // The seed comes from the name, so a caller gets the same draws at every run. "A" gives 7 * 31 +
  // 65 = 282; the remainder keeps the product well inside an int.
  for (const char c : callerName) seed = (seed * 31 + static_cast<unsigned char>(c)) % 100000;
  door.addEnvironment("VEXLOT_SEED=" + std::to_string(seed));
  door.addEnvironment(clockAt(board, now));
  const fs::path errFile = board.root / "vexlot.err";
  door.start(vexlotProgram(), {"node1.cfg", "/FD"}, board.game(), pty.terminalFd(), -1, -1,
             errFile);

  // Types the keys, then waits for the screen they should lead to. The steps are joined by &&, so
  // after a failure no more keys are sent to a door that is not where the test thinks it is.
  const auto step = [&](const char* what, std::string_view keys,
                        const std::function<bool(const VtermScreen&)>& shown) {
    caller.type(keys);
    if (caller.waitFor(shown, kPatience + 3s)) return true;
    ADD_FAILURE() << what << ": not shown\n" << caller.dump();
    return false;
  };
  bool ok =
      step("the intro", "", [](const VtermScreen& s) { return rowHas(s, 22, "<Any Key>"); }) &&
      step("the jackpot screen", " ",
           [](const VtermScreen& s) {
             return rowHas(s, 20, "Jackpot Paid") && rowHas(s, 23, "<Any Key>");
           }) &&
      step("the standings", " ",
           [](const VtermScreen& s) { return rowHas(s, 20, "Play or Quit"); }) &&
      step("the machine", "P", [](const VtermScreen& s) { return machineWaits(s, 25); });
  // A spin is over when the counter has fallen by one and the cursor is back at the bet: spin 1
  // waits for 24 turns, spin 2 for 23.
  for (int i = 1; ok && i <= spins; ++i)
    ok = step("a spin", "100\r", [i](const VtermScreen& s) { return machineWaits(s, 25 - i); });
  // Every page of the scoreboard, however many players the week has.
  if (ok) caller.type("Q\r");
  // The bound ends the loop even if the closing screen never comes.
  for (int page = 0; ok && page < 1000; ++page) {
    const size_t mores = countOf(caller.stream(), "<More>");
    ok = caller.waitFor(
        [&](const VtermScreen& s) {
          // The screen may still show the last page's prompt, so a new page is known by one more
          // "<More>" in the whole stream.
          return countOf(caller.stream(), "<More>") > mores || screenHas(s, "Returning To");
        },
        kPatience);
    if (!ok) ADD_FAILURE() << "the scoreboard's next page: not shown\n" << caller.dump();
    if (screenHas(caller.screen(), "Returning To")) break;
    caller.type(" ");
  }
  // The terminal is still read while the door ends, since a program can block on writing to a
  // terminal nobody reads.
  const std::optional<int> code = door.wait(Steady::now() + kPatience, [&] { caller.pump(); });
  EXPECT_EQ(code, 0) << caller.dump() << TempDir::read(errFile);
  EXPECT_EQ(TempDir::read(errFile), "") << "the door said something to the sysop";

  const PlayerTable table = parsePlayerFile(TempDir::read(board.game() / "player.dat"));
  // The week is taken from the player file's own reset day, not from `now`, because the board's
  // clock may be ahead.
  const std::optional<WeekId> week = weekOfResetDay(table.header.nextResetDay);
  ASSERT_TRUE(week.has_value());
  std::vector<Standing>& players = weeks_[*week][board.number];
  // The file holds all the board's players, so the new list replaces the one from an earlier visit
  // and nobody is counted twice.
  players.clear();
  for (const PlayerRecord& p : table.players)
    players.push_back(
        {packetName(p.name), board.number, packetBankroll(p.bankroll), p.gamesThisWeek});
}

// Runs one league command under the board's clock. `words` starts with the command's name and must
// not be empty. A failing exit code is left to the caller to judge, while error text is also kept
// for logs().
CommandRun LeagueWorld::league(LeagueBoard& board, const std::vector<std::string>& words,
                               int64_t now) {
  // The hook runs before the command starts, so a test can look at or change the folders as the
  // toss will find them.
  if (!words.empty() && words[0] == "toss" && beforeToss) beforeToss(board, now);
  std::vector<std::string> args = {"league"};
  args.insert(args.end(), words.begin(), words.end());
  args.insert(args.end(), {"--folder", board.game().string()});
  const CommandRun run = runCommand(args, board.root, {clockAt(board, now)});
  if (!run.err.empty()) commandErrors_ += board.label + ": league " + words[0] + ": " + run.err;
  return run;
}

// Cuts a toss short at some point in its work. With a long delay the toss may have ended by
// itself, so a test must accept both outcomes.
void LeagueWorld::tossKilledAfter(LeagueBoard& board, int64_t now,
                                  std::chrono::microseconds delay) {
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  Child toss;
  toss.addEnvironment(clockAt(board, now));
  toss.start(vexlotProgram(), {"league", "toss", "--folder", board.game().string()}, board.root, -1,
             nothing, nothing, board.root / "killed-toss.err");
  ::close(nothing);
  std::this_thread::sleep_for(delay);
  // SIGKILL cannot be caught, so the toss gets no chance to tidy up; the wait then collects the
  // ended process before the test goes on.
  toss.signal(SIGKILL);
  toss.wait(Steady::now() + kPatience, nullptr);
}

void LeagueWorld::serveHub(int64_t now) {
  // A running server keeps the clock it was started with, so it is stopped and a new one started
  // with the new time.
  stopHub();
  // The server's first session is the probe that found it listening: its
  // end is waited for, so that it is never taken for a poll's.
  const int before = hubSessionsEnded();
  if (!hub().binkd->serve({clockAt(hub(), now)}) || !waitForHubSessions(before + 1, 5s))
    ADD_FAILURE() << "the hub's binkd does not serve\n" << binkdLog(*hub().binkd);
}

void LeagueWorld::setHubBinkdMore(const std::string& more) {
  // The exec line is put in again ahead of the added lines, as the constructor does, so that
  // changing them does not turn the tosses off.
  hub().binkd->reconfigure(execLine(hub()) + more);
}

void LeagueWorld::stopHub() {
  // The constructor may have stopped before there were any boards or nodes, and the destructor
  // still comes here.
  if (!boards_.empty() && hub().binkd) hub().binkd->stop();
}

int LeagueWorld::hubSessionsEnded() const {
  // The server's manager logs each session's end as "rc(<its pid>)=".
  return static_cast<int>(countOf(TempDir::read(boards_[0].binkd->log()), "] rc("));
}

bool LeagueWorld::waitForHubSessions(int count, std::chrono::milliseconds patience) {
  // A change in the node's folder is just the signal to count again; the log decides.
  return waitForChange(
      {hub().binkd->root()}, [&] { return hubSessionsEnded() >= count; }, patience);
}

// One session from the board to the hub, which must already be serving. On return both ends are
// done with it.
void LeagueWorld::poll(LeagueBoard& board, int64_t now) {
  SCOPED_TRACE(board.label + " polls the hub");
  // Taken before the poll, because the hub may log the session's end before the polling program
  // has exited.
  const int before = hubSessionsEnded();
  EXPECT_EQ(board.binkd->poll(kHubAddress, 20, {clockAt(board, now)}), 0) << binkdLog(*board.binkd);
  // The poller's exit says nothing about the hub's side, which may still be at work on what it
  // received.
  EXPECT_TRUE(waitForHubSessions(before + 1, 10s)) << "the hub's session did not end\n"
                                                   << binkdLog(*hub().binkd);
  // binkd's exec line has taken what the session brought, on both sides
  // (a copy a test put beside a packet waits for the sweep).
  if (options_.execTosses) {
    for (const LeagueBoard* side : {&board, &hub()}) {
      EXPECT_TRUE(quorel::listRegularFiles(side->binkd->inbound().string(), "*.vxl").empty())
          << side->label << "'s inbound after the session\n"
          << logs();
    }
  }
  // The hook comes last, when the session and its tosses are over, so it sees the folders at rest.
  if (afterPoll) afterPoll(board, now);
}

// A week or board with no recorded visit gives an empty list, and asking adds no entry to weeks_.
std::vector<Standing> LeagueWorld::playersOf(int32_t board, WeekId week) const {
  const auto w = weeks_.find(week);
  if (w == weeks_.end()) return {};
  const auto b = w->second.find(board);
  return b == w->second.end() ? std::vector<Standing>{} : b->second;
}

// Reads the board's table file and decodes it here, so the signature is checked apart from the
// board's own commands. When nothing is returned `why` holds the reason, so it must not be null.
std::optional<LeagueTable> LeagueWorld::keptTable(const LeagueBoard& board, WeekId week,
                                                  std::string* why) const {
  const fs::path file = leaguePaths(board.game().string()).table(week);
  if (!fs::exists(file)) {
    *why = board.label + " keeps no table of " + weekIdText(week);
    return std::nullopt;
  }
  const PublicKey hubKey = boards_[0].publicKey;
  // A key is given for tables alone; a packet of another kind in this file finds no key to be
  // checked with.
  const KeyLookup keys = [&](PacketKind kind, int32_t) -> std::optional<PublicKey> {
    if (kind == PacketKind::kTable) return hubKey;
    return std::nullopt;
  };
  const DecodedPacket decoded =
      decodeLeaguePacket(TempDir::read(file), kLeagueName, keys, tableLimits());
  if (!decoded.packet || !std::holds_alternative<LeagueTable>(*decoded.packet)) {
    *why = board.label + "'s table of " + weekIdText(week) + " is refused: " + decoded.reason;
    return std::nullopt;
  }
  return std::get<LeagueTable>(*decoded.packet);
}

std::optional<int64_t> LeagueWorld::sequenceOf(const LeagueBoard& board) const {
  const std::string text = trimmed(TempDir::read(board.league() / "sequence"));
  // Digits alone are let through, so an empty file, "-1" or "12a" gives nothing instead of a
  // number read in part.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

// Gathers all the boards' logs into one text for a failure message, with the commands' errors at
// the end.
std::string LeagueWorld::logs() const {
  std::string text;
  for (const LeagueBoard& b : boards_) {
    text += "==== " + b.label + "'s league.log\n" + TempDir::read(b.league() / "league.log");
    text += "==== " + b.label + "'s binkd\n" + binkdLog(*b.binkd);
  }
  return text + "==== the commands' errors\n" + commandErrors_;
}

// Sleeps until something changes in the folders, and asks `done` again after each change. The
// folders' subfolders are not watched, so `done` should depend on files directly in them.
bool waitForChange(const std::vector<fs::path>& folders, const std::function<bool()>& done,
                   std::chrono::milliseconds patience) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  for (const fs::path& folder : folders)
    ::inotify_add_watch(fd, folder.c_str(),
                        IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                            IN_DELETE | IN_ATTRIB);
  const auto deadline = Steady::now() + patience;
  // The first check comes after the watches are set: a change made between the two is then queued
  // as an event and not missed.
  bool held = done();
  while (!held) {
    // Rounded up, so that 0.4 ms left sleeps for 1 ms; rounded down it would be 0 and end the wait
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
    if (left.count() <= 0) break;
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
    alignas(inotify_event) char events[4096];
    // What the events say does not matter, but they must all be read, or the next poll() would
    // return at once. The descriptor does not block, so the loop ends when the queue is empty.
    while (::read(fd, events, sizeof events) > 0) {
    }
    // Also reached when the time has run out, so `done` gets one last check after the deadline.
    held = done();
  }
  ::close(fd);
  return held;
}

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code a missing folder gives an empty list instead of an exception.
  for (const auto& e : fs::directory_iterator(folder, error)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<Standing> sortedStandings(std::vector<Standing> standings) {
  // Orders by board, then name, then the figures, not by rank, so two lists of the same players
  // compare equal however they were gathered.
  std::sort(standings.begin(), standings.end(), [](const Standing& a, const Standing& b) {
    return std::tie(a.board, a.name, a.bankroll, a.games) <
           std::tie(b.board, b.name, b.bankroll, b.games);
  });
  return standings;
}

}  // namespace vexlot::testing
