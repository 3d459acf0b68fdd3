// The keys in the caller's line: what the caller's terminal sends for one
// key, taken as one key.
//
// An arrow, Home, End or a function key reaches the door as an escape
// sequence (ESC [ parameters final, ESC O final), and the Escape key as ESC
// alone; a meta key sends ESC before the key it is held with.  Each of these
// comes out as one function key, so that none of its bytes is typed into a
// field or answers the next prompt.  Every other byte passes through
// unchanged: the caller's bytes are code page 437 already, and Enter,
// backspace and the rest are the input loop's to read.
//
// Decoding makes no system call and reads no clock; the time of each byte
// is passed in.  An ESC is the Escape key, and a sequence cut short is still
// one key, once nothing has followed for `escapeWait`.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "door/terminal/escape_tokenizer.h"

namespace quorel {

struct CallerKey {
  bool function = false;  // an arrow, Home, End, a function key or Escape
  uint8_t byte = 0;       // the byte, when not a function key
  friend bool operator==(const CallerKey&, const CallerKey&) = default;
};

class CallerKeys {
 public:
  // The door clock's time, passed in: decoding reads no clock.
  using Time = std::chrono::local_time<std::chrono::microseconds>;

  // Long enough for the bytes of one key that a modem, telnet or ssh splits;
  // short enough that the Escape key does not feel slow.  The same as the
  // sysop's keyboard.
  static constexpr std::chrono::milliseconds kEscapeWait{50};

  explicit CallerKeys(std::chrono::milliseconds escapeWait = kEscapeWait)
      : escapeWait_(escapeWait) {}

  // Takes one byte that came from the caller at `now`.  A sequence whose
  // wait ended before `now` is decided first: ESC, then "[A" much later, is
  // Escape, '[' and 'A'.
  void take(uint8_t byte, Time now);

  // The next whole key at `now`, if any.
  std::optional<CallerKey> next(Time now);

  // When next() will give a key if no more bytes come: the end of the wait
  // for a held sequence, or at once when a key is ready; empty when there is
  // neither.
  std::optional<Time> deadline() const;

  // Drops what is held, whole keys and part of a sequence alike.
  void clear();

 private:
  struct Sink;

  void endSequence();

  std::chrono::milliseconds escapeWait_;
  std::deque<CallerKey> keys_;
  EscapeTokenizer tokenizer_{EscapeTokenizer::Mode::kInput, true};
  Time lastByteAt_{};
};

}  // namespace quorel
