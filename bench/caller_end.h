// The caller's end of a door's line, as the bench holds it: a
// pseudo-terminal's controlling side, or a telnet client's socket.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vexlot::bench {

using Steady = std::chrono::steady_clock;

class CallerEnd {
 public:
  virtual ~CallerEnd() = default;
  // What has come, waiting up to `patience` for the first byte: empty once
  // the patience is out or the door has let go of the line.
  virtual std::string read(std::chrono::milliseconds patience) = 0;
  virtual void type(std::string_view keys) = 0;
  // The door has let go of the line (it has ended, as a rule).
  virtual bool hungUp() const = 0;
};

}  // namespace vexlot::bench
