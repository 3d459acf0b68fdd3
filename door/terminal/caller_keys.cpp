#include "door/terminal/caller_keys.h"

namespace quorel {

// Every sequence, whole or cut short, is one function key; every byte
// outside one is a key of its own.
struct CallerKeys::Sink : EscapeSink {
  CallerKeys& keys;
  explicit Sink(CallerKeys& k) : keys(k) {}

  void text(std::string_view run) {
    for (const char c : run) keys.keys_.push_back({.byte = static_cast<uint8_t>(c)});
  }
  void control(uint8_t byte, const EscapeSequence*) { keys.keys_.push_back({.byte = byte}); }
  // Alt and a key, as a terminal's meta key sends it.
  void escape(uint8_t) { keys.endSequence(); }
  void sequence(const EscapeSequence&) { keys.endSequence(); }
  void consoleKey(uint8_t byte) {
    keys.endSequence();
    // Past ESC [ [ only a final byte belongs to the key.
    if (byte < 0x40) keys.keys_.push_back({.byte = byte});
  }
  // Escape pressed twice, or a control, ESC or 8-bit byte that cannot belong
  // to the sequence: what came before is one key, and the byte counts on
  // its own.
  void cut(Held, uint8_t) { keys.endSequence(); }
};

void CallerKeys::take(uint8_t byte, Time now) {
  if (tokenizer_.holding() && now >= lastByteAt_ + escapeWait_) {
    tokenizer_.reset();
    endSequence();
  }
  lastByteAt_ = now;
  const char c = static_cast<char>(byte);
  Sink sink(*this);
  tokenizer_.feed(std::string_view(&c, 1), sink);
}

void CallerKeys::endSequence() {
  keys_.push_back({.function = true});
}

std::optional<CallerKey> CallerKeys::next(Time now) {
  if (keys_.empty() && tokenizer_.holding() && now >= lastByteAt_ + escapeWait_) {
    tokenizer_.reset();
    endSequence();
  }
  if (keys_.empty()) return std::nullopt;
  const CallerKey key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<CallerKeys::Time> CallerKeys::deadline() const {
  if (!keys_.empty()) return lastByteAt_;
  if (!tokenizer_.holding()) return std::nullopt;
  return lastByteAt_ + escapeWait_;
}

void CallerKeys::clear() {
  keys_.clear();
  tokenizer_.reset();
}

}  // namespace quorel
