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

#include "door/terminal/escape_tokenizer.h"

namespace quorel {

class LocalScreen;

class AnsiConsole {
 public:
  void feed(LocalScreen& screen, std::string_view bytes);

 private:
  struct Sink;
  static void finishCsi(LocalScreen& screen, const EscapeSequence& seq);
  static void selectGraphicRendition(LocalScreen& screen, const EscapeSequence& seq);

  EscapeTokenizer tokenizer_{EscapeTokenizer::Mode::kOutput};
};

}  // namespace quorel
