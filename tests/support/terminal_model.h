// A caller's terminal for process tests: libvterm draws what the door sent,
// and each cursor-position request (ESC [ 6 n) is answered with where the
// cursor really is at that point of the stream, as a real terminal answers
// it.  The door's probes of the terminal then see the columns its glyphs
// really took.  Some terminals answer less, or draw less (Traits).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"

namespace quorel::testing {

enum class TerminalCharset {
  kCp437,  // every byte one glyph of code page 437, as a PC's terminal draws it
  kUtf8,   // the bytes decoded as UTF-8, as a modern terminal draws them
};

// How a terminal differs from a plain ANSI one that answers cursor reports.
struct TerminalTraits {
  // Answers ESC [ 6 n; a telnet client in plain `ansi` mode may not.
  bool answersCursor = true;
  // Answers the RIP question (ESC [ !) with this, when not empty, in turn
  // with the cursor reports.
  std::string ripAnswer = {};
  // Codes 14 and 15 draw nothing and move no cursor, as RIPterm and SyncTERM
  // with RIP on take them.
  bool swallowsShifts = false;
};

// SyncTERM with RIP switched on (RIPv1).
inline TerminalTraits syncTermWithRip() {
  return {.ripAnswer = "RIPSCRIP015410", .swallowsShifts = true};
}

class TerminalModel {
 public:
  explicit TerminalModel(TerminalCharset charset, int rows = 25, int cols = 80,
                         TerminalTraits traits = {});

  // Draws what came and returns the terminal's answers to the requests in
  // it, in order.  A request split across two calls is answered whole.
  std::string feed(std::string_view bytes);

  TerminalCharset charset() const { return charset_; }
  const VtermScreen& screen() const { return screen_; }
  // Every byte fed, as it came.
  const std::string& stream() const { return stream_; }
  int requestsAnswered() const { return answered_; }
  // The screen as text with row numbers, for a failure message.
  std::string dump() const;

 private:
  void draw(std::string_view bytes);

  TerminalCharset charset_;
  TerminalTraits traits_;
  VtermScreen screen_;
  std::string stream_;
  std::string held_;  // the end of the last feed, when it may begin a request
  int answered_ = 0;
};

// The cells of rows 1 to `rows` of a screen, to set two screens side by
// side.
struct ScreenCells {
  int rows = 0, cols = 0;
  std::vector<VtermScreen::CellView> cells;
};
ScreenCells cellsOf(const VtermScreen& screen, int rows);

// Empty when the two are the same cell for cell (glyph, colours,
// attributes); otherwise the first cells that differ and both screens.
std::string cellDifferences(const ScreenCells& expected, const ScreenCells& actual);

}  // namespace quorel::testing
