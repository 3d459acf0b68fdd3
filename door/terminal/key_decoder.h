// The sysop's keys as the PC's keyboard gave them, from the bytes a UTF-8
// terminal sends (xterm and its kin, tmux and screen, the Linux console).
//
// A key comes out as a DOS key string: one character for an ordinary key,
// or character 0 followed by the scan code for an extended one ("\0H" is
// Up, "\0;" is F1, "\0-" is Alt-X).  Decoding makes no system call and
// reads no clock: the time is passed in.  The time matters for one thing
// only: Escape.  The key sends ESC alone, and every arrow and function key
// starts with ESC too, so an ESC is taken as the Escape key only when
// nothing has followed it for `escapeWait`.
//
//  - Arrows, Home, End, Insert, Delete, PgUp, PgDn and F1 to F10 in every
//    form these terminals send them, with modifiers (Ctrl-Up is Up).
//  - Alt-X and Alt-N as the meta key sends them, ESC then the letter.
//  - Sequences with no DOS key (F11, Alt-Q, a terminal's report) are
//    swallowed whole, and so is a sequence cut off by the wait or by a
//    byte that cannot belong to it: none of their bytes come out as typed.
//  - Backspace: DEL and Ctrl-H both give "\b".
//  - Enter: CR, a lone LF, and CR LF each give one "\r".
//  - A character typed in UTF-8 gives its code page 437 code; one that code
//    page lacks is dropped, and so are NUL and malformed UTF-8.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "door/terminal/escape_tokenizer.h"

namespace quorel {

class KeyDecoder {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // How long an ESC waits for the rest of a sequence: long enough for the
  // bytes of one key that a terminal or an ssh session splits, short enough
  // that the Escape key does not feel slow.
  static constexpr std::chrono::milliseconds kEscapeWait{50};

  explicit KeyDecoder(std::chrono::milliseconds escapeWait = kEscapeWait)
      : escapeWait_(escapeWait) {}

  // Takes the bytes read from the terminal at `now`.  Held bytes of a
  // sequence whose wait ended before `now` are decided first, so that
  // "ESC" and, later, "[A" are Escape, '[' and 'A', not Up.
  void feed(std::string_view bytes, Time now);

  // The next key, or "" when no key is complete at `now`.
  std::string next(Time now);

  // When the bytes held for an unfinished sequence are decided (an ESC
  // becomes Escape, anything else is dropped) if nothing else comes; empty
  // when nothing is held.
  std::optional<Time> deadline() const;

 private:
  struct Sink;

  void takeInGround(unsigned char byte);
  void takeUtf8(unsigned char byte);
  void finishSequence(const EscapeSequence& seq);
  void decideHeld();
  bool holding() const { return tokenizer_.holding() || continuations_ > 0; }
  void emit(std::string key) { keys_.push_back(std::move(key)); }

  std::chrono::milliseconds escapeWait_;
  std::deque<std::string> keys_;
  EscapeTokenizer tokenizer_{EscapeTokenizer::Mode::kInput, true};
  Time heldSince_{};          // when the last held byte came
  bool afterCr_ = false;      // the last byte was CR: an LF now is the same Enter
  bool swallowNext_ = false;  // the byte after ESC is an Alt key the door has no use for
  char32_t codePoint_ = 0;
  int continuations_ = 0;  // UTF-8 continuation bytes still to come (0: none is held)
  char32_t smallest_ = 0;  // the least code point of this length (no overlong forms)
};

}  // namespace quorel
