#include "door_runs.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "big_player_file.h"
#include "socket_door.h"

namespace vexlot::bench {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kIdleSpell = 10s;

constexpr std::string_view kAnyKey = "<Any Key>";
// The door waits for a bet: the bankroll shown in yellow at row 20, column
// 25, then the cursor put at the bet's field, row 17, column 25.  (The
// caller's bytes of a visit are pinned by a test, so these stay.)
const Marker kBetPrompt = {"\x1b[20;25f\x1b[1;33;40m", "\x1b[17;25f\x1b[0;30;40m\x1b[0m"};
// On the sysop's screen the door draws only when it is about to wait, so the
// machine's starting bankroll there means the door waits for a bet.
const Marker kLocalBetPrompt = {"500000"};

// From the start to the machine: the intro's key, the last jackpot's key,
// and P at the standings.
std::vector<Answer> toTheMachine() {
  return {{{kAnyKey}, " "}, {{kAnyKey}, " "}, {{"uit"}, "P"}};
}

// From the start to the exit's scoreboard: Q at the standings.
std::vector<Answer> toTheScoreboard() {
  return {{{kAnyKey}, " "}, {{kAnyKey}, " "}, {{"uit"}, "Q"}};
}

constexpr std::string_view kMore = "<More>";

// From the machine: `spins` spins of $1,000, Q, the scoreboard's key, the exit.
std::vector<Answer> spinsAndLeave(int spins) {
  std::vector<Answer> answers;
  for (int spin = 0; spin < spins; ++spin) answers.push_back({kBetPrompt, "1000\r"});
  answers.push_back({kBetPrompt, "Q\r"});
  answers.push_back({{"<More>"}, " "});
  return answers;
}

// Start, P, 20 spins of $1,000, Q, the scoreboard's key, the exit.
std::vector<Answer> visitScript() {
  std::vector<Answer> answers = toTheMachine();
  for (const Answer& a : spinsAndLeave(20)) answers.push_back(a);
  return answers;
}

constexpr int kLongVisitSpins = 100;

double cpuSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the program sent goes to a file beside the bench, to be read with
// `cat -v`: a prompt that does not come is found there.
void explain(const char* what, const BoardCaller& caller, const Board& board) {
  const fs::path sent = fs::path(VEXLOT_BINARY_DIR) / "door_bench.failed.caller";
  std::ofstream(sent, std::ios::binary) << caller.stream();
  std::fprintf(stderr, "  %s; what it sent is in %s\n", what, sent.c_str());
  const std::string err = readFile(board.errFile());
  if (!err.empty()) std::fprintf(stderr, "  its standard error: %s\n", err.c_str());
}

double millis(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The door as the board starts it for a caller.
std::vector<std::string> onTheBoard(const Programs& p) {
  return {p.vexlot, "node1.cfg", "/FD"};
}

// The scripted visit of the program `argv` (the door, or a tool running
// it) played to the door's exit.
std::optional<Visit> playedVisit(const std::vector<std::string>& argv, const Board& board,
                                 Typing typing = Typing::kAnswerAtOnce) {
  PtyProgram program(argv, board.game(), board.errFile());
  BoardCaller caller(program, {}, typing);
  if (!caller.play(visitScript()) || !caller.readToEnd(20s)) {
    explain("the visit did not go to its end", caller, board);
    return std::nullopt;
  }
  const auto end = program.finish(Steady::now() + 5s);
  if (!end || end->status != 0) {
    std::fprintf(stderr, "  the visit did not end well (%d)\n", end ? end->status : -1);
    return std::nullopt;
  }
  return Visit{end->usage.ru_maxrss, caller.stream().size(),
               millis(Steady::now() - program.execAt()) / 1000};
}

// The door run by the launcher, which writes its peak memory to `peakFile`.
std::vector<std::string> launched(const Programs& p, const fs::path& peakFile,
                                  const std::vector<std::string>& argv) {
  std::vector<std::string> withLauncher = {p.launcher, peakFile.string()};
  withLauncher.insert(withLauncher.end(), argv.begin(), argv.end());
  return withLauncher;
}

std::optional<long> peakIn(const fs::path& peakFile) {
  long kb = 0;
  if (std::istringstream(readFile(peakFile)) >> kb) return kb;
  std::fprintf(stderr, "  the launcher wrote no peak memory in %s\n", peakFile.c_str());
  return std::nullopt;
}

// The total of a callgrind profile: its "summary:" or "totals:" line.
std::optional<long long> instructionsIn(const fs::path& profile) {
  std::istringstream in(readFile(profile));
  for (std::string line; std::getline(in, line);) {
    for (const std::string_view key : {"summary:", "totals:"}) {
      if (!line.starts_with(key)) continue;
      long long n = 0;
      if (std::istringstream(line.substr(key.size())) >> n) return n;
    }
  }
  std::fprintf(stderr, "  callgrind wrote no total in %s\n", profile.c_str());
  return std::nullopt;
}

// Turns every scoreboard page at once until the door lets go of the line;
// the number of pages and the milliseconds from the first page to the last.
struct Pages {
  int count = 0;
  double firstToLastMs = 0;
};
std::optional<Pages> turnPages(BoardCaller& caller, CallerEnd& line) {
  Pages pages;
  Steady::time_point first{};
  for (;;) {
    if (!caller.waitFor({kMore}, 10s)) {
      if (line.hungUp() && pages.count > 0) return pages;
      return std::nullopt;
    }
    if (pages.count++ == 0) first = caller.metAt();
    pages.firstToLastMs = millis(caller.metAt() - first);
    caller.type(" ");
  }
}

std::string bigPlayerFile(int players) {
  return playerFileOf(bigTable(players), thisWeeksResetDay());
}

std::optional<CallCounts> countsIn(const fs::path& summary) {
  const auto counts = parseStraceSummary(readFile(summary));
  if (!counts) std::fprintf(stderr, "  strace wrote no summary in %s\n", summary.c_str());
  return counts;
}

}  // namespace

WaitingProgram::WaitingProgram(const std::vector<std::string>& argv, bool inGameFolder,
                               std::string erased)
    : program_(argv, inGameFolder ? board_.game() : board_.root(), board_.errFile()),
      caller_(program_),
      erased_(std::move(erased)) {}

std::unique_ptr<WaitingProgram> WaitingProgram::door(const Programs& p, Seat seat) {
  const bool local = seat == Seat::kLocal;
  // The door's erase: back, a blank over the letter, back again.
  std::unique_ptr<WaitingProgram> w(new WaitingProgram(
      local ? std::vector<std::string>{p.vexlot, "LOCAL"} : onTheBoard(p), true, "\b \b"));
  if (!w->caller_.play(toTheMachine()) ||
      !w->caller_.waitFor(local ? kLocalBetPrompt : kBetPrompt)) {
    explain("the door did not come to the bet prompt", w->caller_, w->board_);
    return nullptr;
  }
  return w;
}

std::unique_ptr<WaitingProgram> WaitingProgram::floor(const Programs& p) {
  std::unique_ptr<WaitingProgram> w(new WaitingProgram({p.rawEcho}, false, "\b"));
  for (const auto end = Steady::now() + 5s; !w->program_.inRawMode();) {
    if (Steady::now() >= end) {
      std::fprintf(stderr, "  the echo program did not take its terminal\n");
      return nullptr;
    }
    std::this_thread::sleep_for(1ms);
  }
  return w;
}

std::optional<double> WaitingProgram::echoMicros(bool letter) {
  const auto sent = Steady::now();
  caller_.type(letter ? "x" : "\b");
  if (!caller_.waitFor({letter ? std::string_view("x") : erased_}, 5s)) {
    explain("an echo did not come", caller_, board_);
    return std::nullopt;
  }
  return 1000 * millis(caller_.metAt() - sent);
}

std::optional<ProcessUsage> WaitingProgram::usage() const {
  if (!program_.running()) {
    std::fprintf(stderr, "  a program ended while it should have waited\n");
    return std::nullopt;
  }
  const auto usage = usageOf(program_.pid());
  if (!usage) std::fprintf(stderr, "  no CPU time or context switches in /proc\n");
  return usage;
}

void WaitingProgram::drain() {
  while (!program_.read(0ms).empty()) {
  }
}

std::vector<std::optional<Idle>> idleSideBySide(const std::vector<WaitingProgram*>& programs) {
  // A moment for the last of the prompts' work first.  Nothing is read
  // during the spell, so that the bench wakes nobody; what comes (the sysop's
  // status lines) is far less than a terminal holds.
  std::this_thread::sleep_for(300ms);
  std::vector<std::optional<ProcessUsage>> before;
  for (WaitingProgram* w : programs) before.push_back(w ? w->usage() : std::nullopt);
  const auto from = Steady::now();
  std::this_thread::sleep_for(kIdleSpell);
  const double seconds = std::chrono::duration<double>(Steady::now() - from).count();
  std::vector<std::optional<Idle>> idle;
  for (size_t i = 0; i < programs.size(); ++i) {
    const auto after = programs[i] ? programs[i]->usage() : std::nullopt;
    if (programs[i]) programs[i]->drain();
    if (!before[i] || !after) {
      idle.emplace_back();
      continue;
    }
    idle.push_back(Idle{100 * (after->cpuSeconds - before[i]->cpuSeconds) / seconds,
                        static_cast<double>(after->sleeps - before[i]->sleeps) / seconds});
  }
  return idle;
}

std::optional<Start> doorStart(const Programs& p) {
  Board board;
  PtyProgram door(onTheBoard(p), board.game(), board.errFile());
  BoardCaller caller(door, {.roundTrip = kCallerRoundTrip, .tracksCursor = true});
  if (!caller.waitFor({kAnyKey})) {
    explain("the intro screen did not come", caller, board);
    return std::nullopt;
  }
  return Start{millis(*caller.firstByteAt() - door.execAt()),
               millis(caller.metAt() - door.execAt()), caller.roundTrips(), 0};
}

std::optional<Start> floorStart(const Programs& p) {
  Board board;
  PtyProgram program({p.oneByte}, board.root(), board.errFile());
  BoardCaller caller(program);
  if (!caller.waitFor({"*"})) {
    explain("the one-byte program's byte did not come", caller, board);
    return std::nullopt;
  }
  const double ms = millis(*caller.firstByteAt() - program.execAt());
  if (!program.finish(Steady::now() + 5s)) return std::nullopt;
  // The peak from a run of its own under the launcher, which would add
  // its fork to the time.
  const fs::path peakFile = board.root() / "peak.txt";
  PtyProgram launched(bench::launched(p, peakFile, {p.oneByte}), board.root(), board.errFile());
  BoardCaller launchedCaller(launched);
  if (!launchedCaller.readToEnd(5s) || !launched.finish(Steady::now() + 5s)) return std::nullopt;
  const auto peak = peakIn(peakFile);
  if (!peak) return std::nullopt;
  return Start{ms, ms, 0, *peak};
}

std::optional<Visit> scriptedVisit(const Programs& p) {
  Board board;
  const fs::path peakFile = board.root() / "peak.txt";
  auto visit = playedVisit(launched(p, peakFile, onTheBoard(p)), board);
  if (!visit) return std::nullopt;
  const auto peak = peakIn(peakFile);
  if (!peak) return std::nullopt;
  visit->peakKb = *peak;
  return visit;
}

std::optional<CallCounts> tracedVisit(const Programs& p, Typing typing) {
  Board board;
  const fs::path summary = board.root() / "strace.txt";
  std::vector<std::string> argv = {p.strace, "-f", "-c", "-o", summary.string(), "--"};
  for (const std::string& arg : onTheBoard(p)) argv.push_back(arg);
  if (!playedVisit(argv, board, typing)) return std::nullopt;
  return countsIn(summary);
}

std::optional<long long> visitInstructions(const Programs& p) {
  Board board;
  const fs::path profile = board.root() / "callgrind.out";
  std::vector<std::string> argv = {p.valgrind, "--tool=callgrind", "--quiet",
                                   "--callgrind-out-file=" + profile.string()};
  for (const std::string& arg : onTheBoard(p)) argv.push_back(arg);
  if (!playedVisit(argv, board)) return std::nullopt;
  return instructionsIn(profile);
}

std::optional<BigExit> bigExit(const Programs& p, int players) {
  Board board;
  board.putPlayers(bigPlayerFile(players));
  PtyProgram door(onTheBoard(p), board.game(), board.errFile());
  BoardCaller caller(door);
  if (!caller.play(toTheScoreboard())) {
    explain("the door did not come to its scoreboard", caller, board);
    return std::nullopt;
  }
  const auto pages = turnPages(caller, door);
  const auto end = door.finish(Steady::now() + 10s);
  if (!pages || !end || end->status != 0) {
    explain("the exit did not go to its end", caller, board);
    return std::nullopt;
  }
  return BigExit{millis(Steady::now() - door.execAt()) / 1000, pages->count,
                 pages->firstToLastMs / std::max(pages->count - 1, 1)};
}

std::optional<double> hangUpAtScoreboard(const Programs& p, int players) {
  Board board;
  board.putPlayers(bigPlayerFile(players));
  PtyProgram door(onTheBoard(p), board.game(), board.errFile());
  BoardCaller caller(door);
  if (!caller.play(toTheScoreboard()) || !caller.waitFor({kMore})) {
    explain("the door did not come to its scoreboard", caller, board);
    return std::nullopt;
  }
  const auto from = Steady::now();
  door.hangUp();
  if (!door.finish(Steady::now() + 30s)) {
    std::fprintf(stderr, "  the door did not end after the hang-up\n");
    return std::nullopt;
  }
  return millis(Steady::now() - from);
}

std::optional<double> socketPageTurn(const Programs& p, int players) {
  Board board(25, DropFile::kDoor32SysSocket);
  board.putPlayers(bigPlayerFile(players));
  SocketDoor door({p.vexlot, "node1.cfg"}, board.game(), board.errFile(), kSocketHandle);
  BoardCaller caller(door);
  if (!caller.play(toTheScoreboard())) {
    explain("the socket door did not come to its scoreboard", caller, board);
    return std::nullopt;
  }
  const auto pages = turnPages(caller, door);
  const auto end = door.finish(Steady::now() + 10s);
  if (!pages || pages->count < 2 || !end || end->status != 0) {
    explain("the socket door's exit did not go to its end", caller, board);
    return std::nullopt;
  }
  return pages->firstToLastMs / (pages->count - 1);
}

std::optional<CallCounts> tracedFloor(const Programs& p) {
  Board board;
  const fs::path summary = board.root() / "strace.txt";
  PtyProgram traced({p.strace, "-f", "-c", "-o", summary.string(), "--", p.oneByte}, board.root(),
                    board.errFile());
  BoardCaller caller(traced);
  if (!caller.readToEnd(5s) || !traced.finish(Steady::now() + 5s)) return std::nullopt;
  return countsIn(summary);
}

std::optional<SpinsCpu> spinsCpu(const Programs& p, bool watched) {
  Board board(kLongVisitSpins + 1);  // a turn left, so the visit ends at the bet prompt
  PtyProgram door(onTheBoard(p), board.game(), board.errFile());
  BoardCaller caller(door);
  std::vector<Answer> start = toTheMachine();
  // The intro's key is typed once the door's line is open, and its monitor
  // with it.
  if (!caller.play({start[0]})) {
    explain("the door did not come to its intro", caller, board);
    return std::nullopt;
  }
  std::unique_ptr<PtyProgram> watcher;
  std::atomic<bool> done{false};
  std::atomic<bool> framed{false};
  std::thread drain;
  if (watched) {
    const fs::path socket = board.game() / "vexlot-node1.sock";
    if (!fs::exists(socket)) {
      std::fprintf(stderr, "  the door has no monitor socket\n");
      return std::nullopt;
    }
    watcher = std::make_unique<PtyProgram>(std::vector<std::string>{p.vexlot, "watch", "1"},
                                           board.game(), board.root() / "watch.err");
    // The watcher's terminal is read as a sysop's terminal is, all along.
    drain = std::thread([&] {
      while (!done.load() && !watcher->hungUp())
        if (!watcher->read(100ms).empty()) framed.store(true);
    });
    // The spins start once the door has taken the watcher on: its first
    // frame has reached the watcher's terminal.
    const Steady::time_point patience = Steady::now() + 5s;
    while (!framed.load() && Steady::now() < patience) std::this_thread::sleep_for(5ms);
    if (!framed.load()) std::fprintf(stderr, "  the watcher got no frame\n");
  }
  const Steady::time_point from = Steady::now();
  std::vector<Answer> rest(start.begin() + 1, start.end());
  for (const Answer& a : spinsAndLeave(kLongVisitSpins)) rest.push_back(a);
  const bool played = caller.play(rest) && caller.readToEnd(30s);
  const auto end = door.finish(Steady::now() + 5s);
  done.store(true);
  if (drain.joinable()) drain.join();
  if (!played || !end || end->status != 0) {
    explain("the 100 spins did not go to their end", caller, board);
    return std::nullopt;
  }
  return SpinsCpu{cpuSeconds(end->usage), millis(Steady::now() - from) / 1000};
}

}  // namespace vexlot::bench
