// The caller's line on real descriptors, with the caller's end held by the
// test: the board's pseudo-terminal handed over as standard input and output
// (FOSSIL mode), the same pseudo-terminal opened as the serial device COM2
// (UART mode), or plain pipes, as a board or a script may give them.  The
// caller's end is the pseudo-terminal's master, or the other ends of the
// pipes.  Nothing here needs a terminal attached to the test runner.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "door/line/descriptor_link.h"

namespace quorel::testing {

// How long a test waits for bytes that should come at once.
inline constexpr std::chrono::seconds kPatience{2};

enum class Kind { kFossilPty, kUartPty, kFossilPipes };

inline constexpr Kind kAllKinds[] = {Kind::kFossilPty, Kind::kUartPty, Kind::kFossilPipes};
inline constexpr Kind kTerminalKinds[] = {Kind::kFossilPty, Kind::kUartPty};
// The kinds on the board's own descriptors.
inline constexpr Kind kFossilKinds[] = {Kind::kFossilPty, Kind::kFossilPipes};

const char* kindName(Kind kind);

// Waits until `fd` has something to read, at most until `until`.
bool readable(int fd, std::chrono::steady_clock::time_point until);

// A caller's line under test, and the caller's end of it.
class LineEnds {
 public:
  explicit LineEnds(Kind kind,
                    std::chrono::milliseconds stallLimit = DescriptorLink::kDefaultStallLimit);
  ~LineEnds();
  LineEnds(const LineEnds&) = delete;
  LineEnds& operator=(const LineEnds&) = delete;

  Link& link() { return *link_; }
  // Destroys the door's line; the caller's end and the test's descriptors stay.
  void dropLink() { link_.reset(); }
  // The terminal whose modes the line changes; -1 on pipes.
  int terminal() const { return slave_; }
  // The board's descriptor that the door writes to in FOSSIL mode; -1 in UART mode.
  int boardOutput() const { return doorOut_; }

  void callerTypes(std::string_view bytes);
  // What reaches the caller: `n` bytes, or what came within the patience.
  std::string callerSees(size_t n);
  bool callerHasMore();
  // What the door reads: `n` bytes, or what came within the patience.
  std::string doorReceives(size_t n);
  // The caller's side goes away: the master is closed, or both pipes.
  void hangUp();
  // The caller stops reading, for good: only the door's output pipe closes.
  void callerClosesOutput();

 private:
  Kind kind_;
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  int doorIn_ = -1, doorOut_ = -1;
  int callerIn_ = -1, callerOut_ = -1;
  std::unique_ptr<Link> link_;
};

// In a child process of a death test: a failed check ends it with its reason.
void require(bool ok, const char* what);
// A child that ends on SIGSEGV or SIGABRT leaves no core file behind.
void noCoreDumps();
// Ended by its signal, or by a sanitizer's report of it.
bool endedBySignal(int status);

}  // namespace quorel::testing
