// The ANSI driver of the console device: turns what the door writes "through
// CONS:" into cursor moves, colours and characters on the local screen.
//
// It follows the DOS console driver, not xterm: it knows cursor position
// (H, f), up/down/forward/back (A B C D), save/restore (s u), clear screen
// (J), clear line (K), colours and blink (m), the line-wrap mode (?7h/l, or
// =7h/l) and the cursor's visibility (?25h/l); every other sequence is
// swallowed.  Codes other than bell, backspace, tab, line feed, carriage
// return and escape show as their code-page-437 glyphs.  A sequence split
// across two writes is carried over.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorel {

class LocalScreen;

class AnsiConsole {
 public:
  void feed(LocalScreen& screen, std::string_view bytes);

 private:
  enum class State : uint8_t { kText, kEscape, kCsi };
  void finishCsi(LocalScreen& screen, char final);
  void selectGraphicRendition(LocalScreen& screen);
  int param(int index, int fallback) const;

  static constexpr int kMaxParams = 16;
  State state_ = State::kText;
  int params_[kMaxParams] = {};
  int paramCount_ = 0;
  char marker_ = 0;            // the first of "<=>?" among the parameters
  bool intermediate_ = false;  // a byte 0x20..0x2f before the final: another function
};

}  // namespace quorel
