#include "board_caller.h"

namespace vexlot::bench {

namespace {

constexpr std::string_view kCursorRequest = "\x1b[6n";
constexpr std::string_view kCursorReport = "\x1b[24;80R";

}  // namespace

bool BoardCaller::met(const Marker& marker) const {
  size_t at = typedAt_;
  for (const std::string_view piece : marker) {
    at = stream_.find(piece, at);
    if (at == std::string::npos) return false;
    at += piece.size();
  }
  return true;
}

bool BoardCaller::readSome(Steady::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
  if (left.count() <= 0 || program_.hungUp()) return false;
  const std::string got = program_.read(left);
  if (got.empty()) return true;
  const auto now = Steady::now();
  if (!firstByteAt_) firstByteAt_ = now;
  metAt_ = now;
  stream_ += got;
  for (size_t at; (at = stream_.find(kCursorRequest, probed_)) != std::string::npos;) {
    probed_ = at + kCursorRequest.size();
    program_.type(kCursorReport);
  }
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
  while (!program_.hungUp())
    if (!readSome(deadline)) return false;
  return true;
}

bool BoardCaller::play(const std::vector<Answer>& answers) {
  for (const Answer& a : answers) {
    if (!waitFor(a.prompt)) return false;
    type(a.keys);
  }
  return true;
}

void BoardCaller::type(std::string_view keys) {
  typedAt_ = stream_.size();
  program_.type(keys);
}

}  // namespace vexlot::bench
