// The caller's end of the line: what the program sends is kept, and each
// cursor-position request is answered at once, as an ANSI terminal of 24
// rows answers it (a RIP query gets no answer).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_program.h"

namespace vexlot::bench {

// Pieces of what the program sends, in this order, since the last keys
// typed: the sign that it waits at a given prompt.
using Marker = std::vector<std::string_view>;

// A prompt to wait for and the keys to answer it with.
struct Answer {
  Marker prompt;
  std::string keys;
};

class BoardCaller {
 public:
  explicit BoardCaller(PtyProgram& program) : program_(program) {}

  // Reads until `marker` has come since the last keys typed; false when the
  // patience runs out or the program lets go of the line first.
  bool waitFor(const Marker& marker, std::chrono::milliseconds patience = std::chrono::seconds(10));
  // Each answer in turn; false at the first prompt that does not come.
  bool play(const std::vector<Answer>& answers);
  // Reads until the program lets go of the line; false after `patience`.
  bool readToEnd(std::chrono::milliseconds patience);
  void type(std::string_view keys);

  const std::string& stream() const { return stream_; }
  // When the first byte came, and when the last marker was met.
  std::optional<Steady::time_point> firstByteAt() const { return firstByteAt_; }
  Steady::time_point metAt() const { return metAt_; }

 private:
  bool met(const Marker& marker) const;
  // One read, with the cursor-position requests in it answered; false once
  // the deadline has passed or the program has let go of the line.
  bool readSome(Steady::time_point deadline);

  PtyProgram& program_;
  std::string stream_;
  size_t typedAt_ = 0;  // the stream's length when keys were last typed
  size_t probed_ = 0;   // cursor-position requests before this are answered
  std::optional<Steady::time_point> firstByteAt_;
  Steady::time_point metAt_{};
};

}  // namespace vexlot::bench
