// Drawing the local screen on a real terminal: the escapes that bring a
// terminal showing the last frame up to date with the grid, as a string.
//
// The renderer remembers what it last drew and sends only the cells that
// differ, each run of adjacent changed cells as one cursor move and its text,
// with a colour change only where the attribute changes.  Characters go out
// as the UTF-8 of their code-page-437 glyphs and colours as explicit SGR
// colours (never the terminal's defaults, which need not be grey on black).
//
// The terminal may be smaller than 80 x 25: only the part that fits is drawn,
// and nothing is written past its last column, so it never wraps or scrolls.
// When its size changes, the next frame is drawn whole.
//
// Bells are not the renderer's business: the terminal that writes the frame
// takes them from the screen and sounds them.
#pragma once

#include <string>

#include "door/terminal/local_screen.h"

namespace quorel {

class FrameRenderer {
 public:
  // The escapes that make a terminal of `termRows` x `termCols` show
  // `screen`, assuming it shows the last frame returned.  The first frame,
  // one after invalidate() and one after a change of size clear the terminal
  // and draw everything.
  std::string render(const LocalScreen& screen, int termRows, int termCols);

  // Forget what the terminal shows (it was cleared, resized, or handed to
  // someone else): the next frame is drawn whole.
  void invalidate() { valid_ = false; }

 private:
  void moveTo(std::string& out, int row, int col);
  void setAttribute(std::string& out, uint8_t attr);

  bool valid_ = false;
  int rows_ = 0, cols_ = 0;  // the terminal's size at the last frame
  LocalScreen::Cells shown_{};
  // Where the terminal's cursor is, 1-based; 0 when not known (after a
  // clear, or with a wrap pending after the last column).
  int cursorRow_ = 0, cursorCol_ = 0;
  int attr_ = -1;  // the SGR in effect as a PC attribute; -1 when not known
  bool cursorShown_ = false;
};

// The SGR sequence that sets PC attribute `attr` (bg * 16 + fg, + 128 for
// blink) from any previous state.
std::string sgrForAttribute(uint8_t attr);

}  // namespace quorel
