#include "door/terminal/caller_keys.h"

namespace quorel {

namespace {

constexpr uint8_t kEsc = 0x1B;

bool isParameter(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;  // parameters 0x30-0x3F, intermediates 0x20-0x2F
}

bool isFinal(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void CallerKeys::take(uint8_t byte, Time now) {
  if (state_ != State::kGround && now >= lastByteAt_ + escapeWait_) endSequence();
  lastByteAt_ = now;
  switch (state_) {
    case State::kGround:
      takeInGround(byte);
      return;

    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsiOpened;
      } else if (byte == 'O') {
        state_ = State::kSequence;
      } else if (byte == kEsc) {
        // Escape pressed twice: the first is whole, the second waits.
        keys_.push_back({.function = true});
      } else if (isParameter(byte) || isFinal(byte)) {
        endSequence();  // Alt and a key, as a terminal's meta key sends it
      } else {
        // Escape, then Enter, backspace or a byte of 128 and up of its own.
        endSequence();
        takeInGround(byte);
      }
      return;

    case State::kCsiOpened:
      if (byte == '[') {
        state_ = State::kConsole;
      } else {
        inSequence(byte);
      }
      return;

    case State::kSequence:
      inSequence(byte);
      return;

    case State::kConsole:
      endSequence();
      if (!isFinal(byte)) takeInGround(byte);
      return;
  }
}

void CallerKeys::inSequence(uint8_t byte) {
  if (isParameter(byte)) {
    state_ = State::kSequence;
    return;
  }
  endSequence();
  // A control, ESC or 8-bit byte cannot belong to the sequence: what came
  // of it is one key, and the byte counts on its own.
  if (!isFinal(byte)) takeInGround(byte);
}

void CallerKeys::takeInGround(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else {
    keys_.push_back({.byte = byte});
  }
}

void CallerKeys::endSequence() {
  keys_.push_back({.function = true});
  state_ = State::kGround;
}

std::optional<CallerKey> CallerKeys::next(Time now) {
  if (keys_.empty() && state_ != State::kGround && now >= lastByteAt_ + escapeWait_) endSequence();
  if (keys_.empty()) return std::nullopt;
  const CallerKey key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<CallerKeys::Time> CallerKeys::deadline() const {
  if (!keys_.empty()) return lastByteAt_;
  if (state_ == State::kGround) return std::nullopt;
  return lastByteAt_ + escapeWait_;
}

void CallerKeys::clear() {
  keys_.clear();
  state_ = State::kGround;
}

}  // namespace quorel
