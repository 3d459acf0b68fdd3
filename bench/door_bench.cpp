// Figures for the door at work, each beside its floor measured in the same
// run on the same pseudo-terminal set-up: the built vexlot as a board runs
// it (its game folder, DOOR.SYS, /FD) or as a sysop plays it (LOCAL), with
// the bench as the caller who answers the cursor-position request; against
// a raw-mode echo program and a one-byte program (bench/floors/).  Then the
// exit with a player.dat of 100,000 through the real program: its page
// turns, a hang-up at its scoreboard, and a telnet caller's page turns on a
// loopback socket.  Prints the table's rows (figures.h); scripts/bench.sh
// runs it.  A row's target is printed beside its figure; none is a test.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "big_player_file.h"
#include "door_runs.h"
#include "figures.h"
#include "league_round_trip.h"

namespace vexlot::bench {
namespace {

constexpr int kKeys = 1000;
constexpr int kStarts = 11;
// Enough pages for the socket's page turns to show, few enough that a
// stalling socket does not hold the bench for minutes.
constexpr int kSocketPlayers = 1000;

void progress(const char* what) {
  std::fprintf(stderr, "== %s\n", what);
}

std::string onPath(const char* program) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t from = 0; from <= dirs.size();) {
    const size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::string candidate = dirs.substr(from, to - from) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return {};
}

// A verdict only when the floor it is held against was measured.
std::optional<bool> against(bool floorKnown, bool met) {
  return floorKnown ? std::optional<bool>(met) : std::nullopt;
}

bool idleRows(const std::vector<std::optional<Idle>>& idle) {
  const std::optional<Idle>& floor = idle[0];
  const std::string floorCpu = floor ? fixed(floor->cpuPercent, 4, "%") : "?";
  const std::string floorWakeups = floor ? fixed(floor->wakeupsPerSecond, 2, "/s") : "?";
  // Only the headless door has a target: in local play the door refreshes
  // the status lines the sysop watches.
  const struct {
    const char* seat;
    const std::optional<Idle>& door;
    bool target;
  } seats[] = {{"headless", idle[1], true}, {"LOCAL", idle[2], false}};
  for (const auto& s : seats) {
    const std::string cpu = std::string("idle CPU at the bet prompt, ") + s.seat;
    const std::string wakeups = std::string("wake-ups idle at the bet prompt, ") + s.seat;
    if (!s.door) {
      printMissing(cpu, "failed");
      printMissing(wakeups, "failed");
      continue;
    }
    const double perSecond = s.door->wakeupsPerSecond;
    printRow({cpu, fixed(s.door->cpuPercent, 4, "%"), floorCpu, "", std::nullopt});
    printRow({wakeups, fixed(perSecond, 2, "/s"), floorWakeups, s.target ? "<= 0.1 /s" : "",
              s.target ? std::optional<bool>(perSecond <= 0.1) : std::nullopt});
  }
  return floor && idle[1] && idle[2];
}

bool echoRows(std::unique_ptr<WaitingProgram> floor, std::unique_ptr<WaitingProgram> door) {
  progress(
      "1,000 keys, a letter and a backspace by turns, to the echo program and the door in turn");
  std::vector<double> floorMicros, doorMicros;
  for (int key = 0; key < kKeys && door; ++key) {
    // In turn, so that the machine's state of the moment touches both alike.
    const bool letter = key % 2 == 0;
    // A program whose echo does not come is dropped.
    for (auto [program, micros] :
         {std::pair{&floor, &floorMicros}, std::pair{&door, &doorMicros}}) {
      if (!*program) continue;
      if (const auto echo = (*program)->echoMicros(letter)) {
        micros->push_back(*echo);
      } else {
        program->reset();
      }
    }
  }
  if (!door) {
    printMissing("key to echo, median of 1,000", "failed");
    return false;
  }
  const bool floorKnown = floor != nullptr;
  const auto row = [&](const char* figure, double q, bool target) {
    const double got = quantile(doorMicros, q), least = quantile(floorMicros, q);
    printRow({figure, fixed(got, 0, "us"), floorKnown ? fixed(least, 0, "us") : "?",
              target ? "<= floor + 10 us" : "",
              target ? against(floorKnown, got <= least + 10) : std::nullopt});
  };
  row("key to echo, median of 1,000", 0.5, true);
  row("key to echo, 99th percentile", 0.99, false);
  return floorKnown;
}

bool waitingRows(const Programs& p) {
  progress(
      "the raw-mode echo program, vexlot under /FD and vexlot LOCAL each at its prompt, idle "
      "for 10 s side by side");
  auto floor = WaitingProgram::floor(p);
  auto board = WaitingProgram::door(p, Seat::kBoard);
  auto local = WaitingProgram::door(p, Seat::kLocal);
  const auto idle = idleSideBySide({floor.get(), board.get(), local.get()});
  local.reset();
  const bool idleWhole = idleRows(idle);
  return echoRows(std::move(floor), std::move(board)) && idleWhole;
}

struct Starts {
  std::vector<double> floorByte, doorByte, doorScreen;
  int roundTrips = 0;
  long floorPeakKb = 0;
};

Starts startRuns(const Programs& p) {
  progress(
      "exec to first byte and to first screen, 11 runs each: one-byte program and vexlot, its "
      "caller 20 ms away");
  Starts s;
  for (int run = 0; run < kStarts; ++run) {
    // Turn about, so that a drift of the machine touches both alike.
    if (const auto floor = floorStart(p)) {
      s.floorByte.push_back(floor->firstByteMs);
      s.floorPeakKb = std::max(s.floorPeakKb, floor->peakKb);
    }
    if (const auto door = doorStart(p)) {
      s.doorByte.push_back(door->firstByteMs);
      s.doorScreen.push_back(door->firstScreenMs);
      s.roundTrips = std::max(s.roundTrips, door->roundTrips);
    }
  }
  return s;
}

constexpr const char* kScreenRow =
    "exec to first screen, caller 20 ms away whose terminal answers where its cursor is";

bool startRows(const Starts& s) {
  const bool floorKnown = !s.floorByte.empty();
  const double floor = quantile(s.floorByte, 0.5);
  const std::string floorText = floorKnown ? fixed(floor, 2, "ms") : "?";
  if (s.doorByte.empty()) {
    printMissing("exec to first byte, median of 11", "failed");
    printMissing(kScreenRow, "failed");
    return false;
  }
  const double byte = quantile(s.doorByte, 0.5);
  const double screen = quantile(s.doorScreen, 0.5);
  printRow({"exec to first byte, median of 11", fixed(byte, 2, "ms"), floorText,
            "<= floor + 0.5 ms", against(floorKnown, byte <= floor + 0.5)});
  // Its floor: the round trips themselves after the least first byte.
  const double trips = s.roundTrips * static_cast<double>(kCallerRoundTrip.count());
  printRow({kScreenRow, fixed(screen, 2, "ms"), floorKnown ? fixed(floor + trips, 2, "ms") : "?",
            "<= 50 ms", screen <= 50});
  printRow({"round trips to the first screen", std::to_string(s.roundTrips), "", "", std::nullopt});
  return floorKnown && s.doorByte.size() == kStarts;
}

bool visitRows(const Programs& p, long floorPeakKb) {
  progress("the scripted visit: start, P, 20 spins, Q, exit");
  const auto visit = scriptedVisit(p);
  if (!visit) {
    printMissing("peak RSS of the scripted visit", "failed");
    return false;
  }
  std::fprintf(stderr, "  %zu bytes to the caller in %.2f s\n", visit->callerBytes, visit->seconds);
  // ru_maxrss counts KiB.
  const auto mb = [](long kb) { return fixed(static_cast<double>(kb) / 1024, 2, "MiB"); };
  printRow({"peak RSS of the scripted visit", mb(visit->peakKb),
            floorPeakKb > 0 ? mb(floorPeakKb) : "?", "<= 2 MiB", visit->peakKb <= 2 * 1024});
  return floorPeakKb > 0;
}

bool traceRows(const Programs& p) {
  // The visit as the other rows play it, each answer's keys in one write,
  // and as a caller types, a key at a time.
  const char* calls = "system calls, scripted visit, each answer in one write";
  const char* writes = "write calls, scripted visit, each answer in one write";
  const char* keyCalls = "system calls, scripted visit, keys one at a time";
  if (p.strace.empty()) {
    for (const char* row : {calls, writes, keyCalls})
      printMissing(row, "skipped: strace is not installed");
    return true;
  }
  progress("the scripted visit under strace -f -c, twice, and the one-byte program");
  const auto floor = tracedFloor(p);
  const auto visit = tracedVisit(p, Typing::kAnswerAtOnce);
  const auto keyByKey = tracedVisit(p, Typing::kKeyByKey);
  const auto count = [](long n) { return std::to_string(n); };
  const std::string floorCalls = floor ? count(floor->total) : "?";
  if (visit) {
    printRow({calls, count(visit->total), floorCalls, "< 600", visit->total < 600});
    printRow({writes, count(visit->writes), floor ? count(floor->writes) : "?", "", std::nullopt});
  } else {
    printMissing(calls, "failed");
    printMissing(writes, "failed");
  }
  if (keyByKey) {
    printRow({keyCalls, count(keyByKey->total), floorCalls, "< 450", keyByKey->total < 450});
  } else {
    printMissing(keyCalls, "failed");
  }
  return floor && visit && keyByKey;
}

bool instructionRows(const Programs& p) {
  const char* row = "instructions, scripted visit (callgrind)";
  if (p.valgrind.empty()) {
    printMissing(row, "skipped: valgrind is not installed");
    return true;
  }
  progress("the scripted visit under callgrind");
  const auto instructions = visitInstructions(p);
  if (!instructions) {
    printMissing(row, "failed");
    return false;
  }
  const double millions = static_cast<double>(*instructions) / 1e6;
  printRow({row, fixed(millions, 2, "M"), "", "< 6.5 M", millions < 6.5});
  return true;
}

// The exit with the week's 100,000 players through the real program, a
// hang-up at its scoreboard, and page turns on the board's socket.
bool bigExitRows(const Programs& p) {
  progress("player.dat of 100,000 through vexlot: start, load, Q, every scoreboard page, save");
  const char* exitRow = "player.dat of 100,000 through vexlot: start, load, Q, scoreboard, save";
  const char* ptyPage = "scoreboard page turn, pseudo-terminal caller";
  const char* hangUp = "hang-up at the scoreboard of 100,000: to the door's end";
  const char* socketPage = "scoreboard page turn, telnet caller on a loopback socket";
  const auto exit = bigExit(p, kBigTablePlayers);
  if (exit) {
    printRow({std::string(exitRow) + " (" + std::to_string(exit->pages) + " pages)",
              fixed(exit->seconds * 1000, 0, "ms"), "", "", std::nullopt});
    printRow({ptyPage, fixed(exit->msPerPage, 3, "ms"), "", "", std::nullopt});
  } else {
    printMissing(exitRow, "failed");
    printMissing(ptyPage, "failed");
  }
  progress("the same, the caller hanging up at the scoreboard's first page");
  const auto hangUpMs = hangUpAtScoreboard(p, kBigTablePlayers);
  if (hangUpMs) {
    printRow({hangUp, fixed(*hangUpMs, 1, "ms"), "", "<= 80 ms", *hangUpMs <= 80});
  } else {
    printMissing(hangUp, "failed");
  }
  progress("the same exit with 1,000 players by a telnet caller on a loopback socket");
  const auto socketMs = socketPageTurn(p, kSocketPlayers);
  // Its floor: the same page turn on a pseudo-terminal.
  if (socketMs) {
    printRow({socketPage, fixed(*socketMs, 3, "ms"), exit ? fixed(exit->msPerPage, 3, "ms") : "?",
              "", std::nullopt});
  } else {
    printMissing(socketPage, "failed");
  }
  return exit && hangUpMs && socketMs;
}

bool watchRows(const Programs& p) {
  progress("100 spins with no watcher, then with vexlot watch 1 attached");
  const auto alone = spinsCpu(p, false);
  const auto watched = spinsCpu(p, true);
  const auto ms = [](const SpinsCpu& c) { return fixed(c.doorSeconds * 1000, 1, "ms"); };
  if (alone) std::fprintf(stderr, "  alone: %.2f s of visit\n", alone->visitSeconds);
  if (watched) std::fprintf(stderr, "  watched: %.2f s of visit\n", watched->visitSeconds);
  if (!watched) {
    printMissing("door CPU, 100 spins, a watcher attached", "failed");
    return false;
  }
  // The floor is the same visit with nobody watching.
  printRow({"door CPU, 100 spins, a watcher attached", ms(*watched), alone ? ms(*alone) : "?", "",
            std::nullopt});
  return alone.has_value();
}

// `vexlot odds`: the whole exact report, from exec to exit.
bool oddsRows(const Programs& p) {
  progress("vexlot odds, 11 runs");
  std::vector<double> ms;
  for (int run = 0; run < kStarts; ++run) {
    Board board;
    PtyProgram odds({p.vexlot, "odds"}, board.game(), board.errFile());
    const auto end = odds.finish(Steady::now() + std::chrono::seconds(5));
    if (!end || end->status != 0) break;
    ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - odds.execAt()).count());
  }
  if (ms.size() != kStarts) {
    printMissing("vexlot odds, exec to exit, median of 11", "failed");
    return false;
  }
  const double median = quantile(ms, 0.5);
  printRow({"vexlot odds, exec to exit, median of 11", fixed(median, 1, "ms"), "", "< 100 ms",
            median < 100});
  return true;
}

// The league's snapshot from a board to the hub and the hub's table back,
// through the real binkd: as daemons, and by a board's one-shot polls.
bool leagueRows(const Programs& p) {
  constexpr int kTrips = 5;
  progress(
      "league: 5 round trips, a board's vexlot league send to the hub's table kept by the board, "
      "both binkd daemons (rescan-delay 1, the hub's tables crash)");
  const auto daemons = leagueRoundTrips(p.vexlot, Carrier::kDaemons, kTrips);
  const char* daemonsRow =
      "league: a board -> hub -> board round trip through two binkd on loopback";
  if (daemons) {
    printRow({daemonsRow, fixed(daemons->medianSeconds, 3, "s"), "", "", std::nullopt});
  } else {
    printMissing(daemonsRow, "failed");
  }
  progress("the same, the hub's binkd serving, its tables held, the board's two one-shot polls");
  const auto polls = leagueRoundTrips(p.vexlot, Carrier::kPolls, kTrips);
  const char* pollsRow = "league: the same round trip by the board's one-shot polls (hold)";
  if (polls) {
    printRow({pollsRow, fixed(polls->medianSeconds, 3, "s"), "", "", std::nullopt});
  } else {
    printMissing(pollsRow, "failed");
  }
  return daemons && polls;
}

}  // namespace
}  // namespace vexlot::bench

// With names, only those groups of rows run: waiting, starts, visit, trace,
// instructions, watch, odds, exit, league.
int main(int argc, char** argv) {
  using namespace vexlot::bench;
  const std::vector<std::string> only(argv + 1, argv + argc);
  const auto runs = [&](const char* group) {
    return only.empty() || std::find(only.begin(), only.end(), group) != only.end();
  };
  const Programs programs{VEXLOT_BINARY_DIR "/vexlot",
                          VEXLOT_BINARY_DIR "/raw_echo",
                          VEXLOT_BINARY_DIR "/one_byte",
                          VEXLOT_BINARY_DIR "/launcher",
                          onPath("strace"),
                          onPath("valgrind")};
  try {
    bool whole = true;
    if (runs("waiting")) whole = waitingRows(programs) && whole;
    if (runs("starts") || runs("visit")) {
      const Starts starts = startRuns(programs);
      if (runs("starts")) whole = startRows(starts) && whole;
      // The floor's peak memory comes from its start runs.
      if (runs("visit")) whole = visitRows(programs, starts.floorPeakKb) && whole;
    }
    if (runs("trace")) whole = traceRows(programs) && whole;
    if (runs("instructions")) whole = instructionRows(programs) && whole;
    if (runs("watch")) whole = watchRows(programs) && whole;
    if (runs("odds")) whole = oddsRows(programs) && whole;
    if (runs("exit")) whole = bigExitRows(programs) && whole;
    if (runs("league")) whole = leagueRows(programs) && whole;
    return whole ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "door_bench: %s\n", e.what());
    return 1;
  }
}
