// The runs the bench times: the door and its floors on the same
// pseudo-terminal set-up, each in a board's folders of its own.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board.h"
#include "board_caller.h"
#include "process_usage.h"
#include "pty_program.h"
#include "strace_summary.h"

namespace vexlot::bench {

// The built programs: the door, the floors (bench/floors/) and the
// launcher that reads a program's own peak memory (bench/launcher.c).
struct Programs {
  std::string vexlot, rawEcho, oneByte, launcher;
  std::string strace;    // empty when strace is not installed
  std::string valgrind;  // the same for valgrind
};

// How a program does while it waits for a key.
struct Idle {
  double cpuPercent = 0;  // of one core
  double wakeupsPerSecond = 0;
};

enum class Seat { kBoard, kLocal };

// A program waiting for a key on a pseudo-terminal of its own, with the
// bench as its caller: the door at the bet prompt, or the raw-mode echo
// program.
class WaitingProgram {
 public:
  // Nothing when it does not come to wait (said on standard error).
  static std::unique_ptr<WaitingProgram> door(const Programs& p, Seat seat);
  static std::unique_ptr<WaitingProgram> floor(const Programs& p);

  // A letter, or a backspace that takes it back, timed in microseconds from
  // its write to the last byte of its echo; nothing when no echo comes.
  std::optional<double> echoMicros(bool letter);
  // What it has used so far.
  std::optional<ProcessUsage> usage() const;
  // Reads (and drops) what it has sent meanwhile.
  void drain();

 private:
  WaitingProgram(const std::vector<std::string>& argv, bool inGameFolder, std::string erased);

  Board board_;
  PtyProgram program_;
  BoardCaller caller_;
  std::string erased_;  // what a backspace shows
};

// The programs left alone side by side for 10 s, each idle figure in the
// order given; nothing for a null one or one whose figures are not found.
std::vector<std::optional<Idle>> idleSideBySide(const std::vector<WaitingProgram*>& programs);

// How fast a program shows its first byte and (for the door) its first
// screen, in milliseconds from its execve, and how many times the door
// waited for the caller's terminal on the way; for the one-byte program,
// its peak memory too (the door's comes from a whole visit).
struct Start {
  double firstByteMs = 0;
  double firstScreenMs = 0;
  int roundTrips = 0;
  long peakKb = 0;
};

// The caller of the first-screen runs: this far from the board.
inline constexpr std::chrono::milliseconds kCallerRoundTrip{20};

// One scripted visit that ended well: the peak memory, the bytes the caller
// got and the time it took.
struct Visit {
  long peakKb = 0;
  size_t callerBytes = 0;
  double seconds = 0;
};

// The door's processor time over a visit of 100 spins, in seconds, with
// `watched`: a `vexlot watch 1` attached from the intro to the end.
struct SpinsCpu {
  double doorSeconds = 0;
  double visitSeconds = 0;
};

// A whole exit through the real program with a big player.dat: from the
// execve to the end, and how many scoreboard pages the caller turned.
struct BigExit {
  double seconds = 0;
  int pages = 0;
  double msPerPage = 0;
};

// Every run says what went wrong on standard error and gives nothing.
// The first screen with a caller kCallerRoundTrip away whose terminal
// answers where its cursor stands.
std::optional<Start> doorStart(const Programs& p);
std::optional<Start> floorStart(const Programs& p);
// The peak memory from the launcher.
std::optional<Visit> scriptedVisit(const Programs& p);
std::optional<CallCounts> tracedVisit(const Programs& p, Typing typing);
std::optional<CallCounts> tracedFloor(const Programs& p);
// The instructions the door runs over the scripted visit (callgrind).
std::optional<long long> visitInstructions(const Programs& p);
std::optional<SpinsCpu> spinsCpu(const Programs& p, bool watched);
// Start, the week's `players` loaded, Q at the standings, every scoreboard
// page turned at once, the save.
std::optional<BigExit> bigExit(const Programs& p, int players);
// The same exit; the caller hangs up at the scoreboard's first page: the
// milliseconds from the hang-up to the door's end.
std::optional<double> hangUpAtScoreboard(const Programs& p, int players);
// The same exit by a telnet caller on a loopback socket: milliseconds a page.
std::optional<double> socketPageTurn(const Programs& p, int players);

}  // namespace vexlot::bench
