// What the door's start-up (Door::DOORINIT) is given and what it leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/line/link.h"
#include "door/os/clock.h"
#include "door/os/environment_lookup.h"

namespace quorel {

class Door;

// A GTUSER.BBS set-up's port or node line, as start-up takes it: its
// number, or 1 when that is not above 0.
int16_t portOrNodeOfLine(std::string_view line);

// How the caller's line is driven.
enum class LineMode {
  kFossil,    // "/FD": the board's own driver, here standard input and output
  kUart,      // the serial device of the port, opened by the door
  kSocket,    // DOOR32.SYS comm type 2: the caller's TCP socket, left open by the board
  kTerminal,  // DOOR32.SYS comm type 1: the caller's serial line, left open by the board
};

// The line start-up asks for: its mode, the port (kUart) or the descriptor
// the board left open (kSocket, kTerminal).
struct LineRequest {
  LineMode mode = LineMode::kFossil;
  int16_t comPort = 0;
  int32_t handle = -1;
};

struct DosVersion {
  int16_t major = 0;
  int16_t minor = 0;
};

// The door's surroundings at start-up, injected so that a test can start a
// door on a made-up environment and a fake line.
struct StartupEnvironment {
  // Environment variables: IRQ, the drop-file path's placeholders, COM<n>.
  EnvironmentLookup environment;
  // Makes (does not open) the caller's line.  May throw RunError with the
  // reason a handle cannot be the line (start-up adds which line gave it).
  std::function<std::unique_ptr<Link>(const LineRequest& request)> makeLink;
  // What the system reports as its DOS version; none: a version that
  // passes, as on every Linux.
  std::function<DosVersion()> dosVersion;

  // Called once the caller's line is open (not in local play): the program
  // gives a door with no sysop's terminal of its own its node's monitor.
  std::function<void(Door& door)> lineOpened;

  // Whether a descriptor the board left open is a connected stream socket:
  // WWIV's socket chain passes the caller's socket with comm type 0.  None:
  // never (a test's made-up descriptors are nothing of the process's).
  std::function<bool(int32_t handle)> isBoardSocket;
  // Why standard input and output cannot carry a caller, or "" when they
  // can: a drop file's local call is played there.  None: they can.
  std::function<std::string()> standardIoProblem;

  // The line start-up made; the door talks through it until the program
  // ends, so this outlives the door's use of it.
  std::unique_ptr<Link> link;
};

// The configuration file as start-up leaves it: read through the door's
// lines and waiting at the first of the game's, for the game to read on and
// close.
class ConfigurationFile {
 public:
  // None open: local play without a configuration file.
  ConfigurationFile() = default;
  explicit ConfigurationFile(std::vector<std::string> lines)
      : lines_(std::move(lines)), open_(true) {}

  bool isOpen() const { return open_; }
  // Lines left to read.
  bool atEnd() const { return next_ >= lines_.size(); }
  // The next whole line, as it stands in the file.  Past the end, or with
  // no file open: error 62, input past end.
  std::string readLine(int16_t location);
  // The number of the line readLine gives next, from 1.
  size_t nextLineNumber() const { return next_ + 1; }
  void close() { open_ = false; }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
  bool open_ = false;
};

}  // namespace quorel
