// The caller's end of the line: what the door sends is kept, and each
// cursor-position request is answered as the caller's terminal answers it:
// at once with a fixed report of row 24, column 80 (a RIP query gets no
// answer), or, for a caller far from the board, a round trip later with the
// place where the cursor really stands on a terminal that draws what came
// (libvterm, UTF-8).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller_end.h"

namespace quorel::testing {
class VtermScreen;
}

namespace vexlot::bench {

// Pieces of what the door sends, in this order, since the last keys typed:
// the sign that it waits at a given prompt.
using Marker = std::vector<std::string_view>;

// A prompt to wait for and the keys to answer it with.
struct Answer {
  Marker prompt;
  std::string keys;
};

// How the caller types an answer's keys: in one write, or one at a time,
// each once the door has echoed the one before (as a caller types).
enum class Typing { kAnswerAtOnce, kKeyByKey };

// How the caller's terminal answers a cursor-position request.
struct CallerTerminal {
  // From the request leaving the door to the answer reaching it.
  std::chrono::milliseconds roundTrip{0};
  // Answers where its cursor stands, else row 24, column 80.
  bool tracksCursor = false;
};

class BoardCaller {
 public:
  explicit BoardCaller(CallerEnd& line, CallerTerminal terminal = {},
                       Typing typing = Typing::kAnswerAtOnce);
  ~BoardCaller();
  BoardCaller(const BoardCaller&) = delete;
  BoardCaller& operator=(const BoardCaller&) = delete;

  // Reads until `marker` has come since the last keys typed; false when the
  // patience runs out or the door lets go of the line first.
  bool waitFor(const Marker& marker, std::chrono::milliseconds patience = std::chrono::seconds(10));
  // Each answer in turn; false at the first prompt that does not come.
  bool play(const std::vector<Answer>& answers);
  // Reads until the door lets go of the line; false after `patience`.
  bool readToEnd(std::chrono::milliseconds patience);
  // The keys, as the caller types (`Typing`); false when an echo does not come.
  bool type(std::string_view keys);

  const std::string& stream() const { return stream_; }
  // When the first byte came, and when the last marker was met.
  std::optional<Steady::time_point> firstByteAt() const { return firstByteAt_; }
  Steady::time_point metAt() const { return metAt_; }
  // How many times the door waited for the terminal's answer: the requests
  // that came in one read are answered in one write, one round trip.
  int roundTrips() const { return roundTrips_; }

 private:
  bool met(const Marker& marker) const;
  // One read, with the cursor-position requests in it answered; false once
  // the deadline has passed or the door has let go of the line.
  bool readSome(Steady::time_point deadline);
  void answerRequests();
  void sendDueAnswers();

  CallerEnd& line_;
  CallerTerminal terminal_;
  Typing typing_;
  std::unique_ptr<quorel::testing::VtermScreen> screen_;  // when it tracks the cursor
  std::string stream_;
  size_t typedAt_ = 0;  // the stream's length when keys were last typed
  size_t probed_ = 0;   // cursor-position requests before this are answered
  size_t drawn_ = 0;    // the stream's bytes the terminal has drawn
  struct Pending {
    Steady::time_point due;
    std::string answer;
  };
  std::vector<Pending> pending_;
  int roundTrips_ = 0;
  std::optional<Steady::time_point> firstByteAt_;
  Steady::time_point metAt_{};
};

}  // namespace vexlot::bench
