// A program started the way a board starts a door: a session of its own
// whose controlling terminal, standard input and output are a fresh
// pseudo-terminal of 25 rows and 80 columns; the bench holds the other end,
// as the board's telnet server would.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller_end.h"

namespace vexlot::bench {

// How a program ended: its exit status (128 + the signal that ended it) and
// what it used.
struct Ending {
  int status = -1;
  rusage usage{};
};

// The program `pid` once it has ended, reading what it still says from
// `end` meanwhile (or it could block on a full line); nothing if it has not
// ended by `deadline`.  `pid` is -1 once it has.
std::optional<Ending> finishReading(pid_t& pid, CallerEnd& end, Steady::time_point deadline);

class PtyProgram final : public CallerEnd {
 public:
  // `argv[0]` is the program's path; standard error goes to `errFile`.
  PtyProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
             const std::filesystem::path& errFile);
  // A program still running is killed.
  ~PtyProgram() override;
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Not yet ended (an ended program's figures in /proc stand still).
  bool running() const;
  // The moment the child called execve, on the bench's clock.
  Steady::time_point execAt() const;

  // What has come, waiting up to `patience` for the first byte: empty once
  // the patience is out or the program has let go of the terminal.
  std::string read(std::chrono::milliseconds patience) override;
  void type(std::string_view keys) override;
  // The program has let go of the terminal (it has ended, as a rule).
  bool hungUp() const override { return hungUp_; }
  // The caller hangs up: the bench closes its end of the terminal, and the
  // program's session gets SIGHUP as from a board whose caller has gone.
  void hangUp();
  // The terminal is in raw mode: the program has taken it over.
  bool inRawMode() const;

  // Waits for the end, reading (and dropping) what still comes meanwhile;
  // nothing if it is still running at `deadline`.
  std::optional<Ending> finish(Steady::time_point deadline);
  // Ends it now.
  Ending kill();

 private:
  pid_t pid_ = -1;
  int controller_ = -1;
  bool hungUp_ = false;
  // Shared with the child, which writes its execve time there.
  int64_t* execNanos_ = nullptr;
};

}  // namespace vexlot::bench
