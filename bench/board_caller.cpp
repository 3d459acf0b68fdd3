#include "board_caller.h"

#include <algorithm>

#include "support/vterm_screen.h"

namespace vexlot::bench {

namespace {

constexpr std::string_view kCursorRequest = "\x1b[6n";
constexpr std::string_view kFixedReport = "\x1b[24;80R";

}  // namespace

BoardCaller::BoardCaller(CallerEnd& line, CallerTerminal terminal, Typing typing)
    : line_(line), terminal_(terminal), typing_(typing) {
  if (terminal_.tracksCursor) screen_ = std::make_unique<quorel::testing::VtermScreen>(25, 80);
}

BoardCaller::~BoardCaller() = default;

bool BoardCaller::met(const Marker& marker) const {
  size_t at = typedAt_;
  for (const std::string_view piece : marker) {
    at = stream_.find(piece, at);
    if (at == std::string::npos) return false;
    at += piece.size();
  }
  return true;
}

void BoardCaller::answerRequests() {
  std::string answer;
  for (size_t at; (at = stream_.find(kCursorRequest, probed_)) != std::string::npos;) {
    probed_ = at + kCursorRequest.size();
    if (!screen_) {
      answer += kFixedReport;
      continue;
    }
    // The terminal answers from where the bytes before the request left it.
    screen_->feed(std::string_view(stream_).substr(drawn_, probed_ - drawn_));
    drawn_ = probed_;
    answer += "\x1b[" + std::to_string(screen_->cursorRow()) + ";" +
              std::to_string(screen_->cursorCol()) + "R";
  }
  // A request cut at the read's end is looked for again with the next read;
  // the rest is never searched twice, however long the visit.
  if (stream_.size() >= kCursorRequest.size())
    probed_ = std::max(probed_, stream_.size() - kCursorRequest.size() + 1);
  if (answer.empty()) return;
  ++roundTrips_;
  pending_.push_back({Steady::now() + terminal_.roundTrip, answer});
  sendDueAnswers();
}

void BoardCaller::sendDueAnswers() {
  const auto now = Steady::now();
  while (!pending_.empty() && pending_.front().due <= now) {
    line_.type(pending_.front().answer);
    pending_.erase(pending_.begin());
  }
}

bool BoardCaller::readSome(Steady::time_point deadline) {
  sendDueAnswers();
  // An answer on its way is sent when it is due, whatever comes meanwhile.
  const Steady::time_point until =
      pending_.empty() ? deadline : std::min(deadline, pending_.front().due);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Steady::now());
  if (Steady::now() >= deadline || line_.hungUp()) return false;
  const std::string got = line_.read(std::max(left, std::chrono::milliseconds(0)));
  if (got.empty()) return true;
  const auto now = Steady::now();
  if (!firstByteAt_) firstByteAt_ = now;
  metAt_ = now;
  stream_ += got;
  answerRequests();
  return true;
}

bool BoardCaller::waitFor(const Marker& marker, std::chrono::milliseconds patience) {
  const auto deadline = Steady::now() + patience;
  while (!met(marker))
    if (!readSome(deadline)) return false;
  return true;
}

bool BoardCaller::readToEnd(std::chrono::milliseconds patience) {
  const auto deadline = Steady::now() + patience;
  while (!line_.hungUp())
    if (!readSome(deadline)) return false;
  return true;
}

bool BoardCaller::play(const std::vector<Answer>& answers) {
  for (const Answer& a : answers) {
    if (!waitFor(a.prompt)) return false;
    if (!type(a.keys)) return false;
  }
  return true;
}

bool BoardCaller::type(std::string_view keys) {
  if (typing_ == Typing::kAnswerAtOnce || keys.size() < 2) {
    typedAt_ = stream_.size();
    line_.type(keys);
    return true;
  }
  // Each key but the last waits for its echo; the last (Enter, as a rule)
  // is answered by the next prompt.
  for (size_t i = 0; i < keys.size(); ++i) {
    typedAt_ = stream_.size();
    line_.type(keys.substr(i, 1));
    if (i + 1 < keys.size() && !waitFor({keys.substr(i, 1)}, std::chrono::seconds(5))) return false;
  }
  return true;
}

}  // namespace vexlot::bench
