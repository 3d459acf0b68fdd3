#include "door/terminal/screen_render.h"

#include <algorithm>

#include "door/terminal/cp437.h"

namespace quorel {

namespace {

// The PC numbers its colours blue-green-red (1 blue, 4 red, 6 brown); ANSI
// numbers them red-green-blue (1 red, 4 blue, 3 yellow).
constexpr int kAnsiOfPcColour[8] = {
    0,  // black
    4,  // blue
    2,  // green
    6,  // cyan
    1,  // red
    5,  // magenta
    3,  // brown: ANSI's dark yellow
    7,  // grey
};

const char kClear[] = "\x1b[0m\x1b[2J";
const char kShowCursor[] = "\x1b[?25h";
const char kHideCursor[] = "\x1b[?25l";

}  // namespace

std::string sgrForAttribute(uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  // Bright foregrounds are 90-97 rather than bold 30-37: a terminal may draw
  // bold in a heavier font, or not brighten it at all.
  const int fgCode = (fg & 8 ? 90 : 30) + kAnsiOfPcColour[fg & 7];
  std::string out = "\x1b[0;";
  if (attr & 0x80) out += "5;";
  out += std::to_string(fgCode);
  out += ';';
  out += std::to_string(40 + kAnsiOfPcColour[bg]);
  out += 'm';
  return out;
}

void FrameRenderer::moveTo(std::string& out, int row, int col) {
  if (row == cursorRow_ && col == cursorCol_) return;
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
  cursorRow_ = row;
  cursorCol_ = col;
}

void FrameRenderer::setAttribute(std::string& out, uint8_t attr) {
  if (attr == attr_) return;
  out += sgrForAttribute(attr);
  attr_ = attr;
}

std::string FrameRenderer::render(const LocalScreen& screen, int termRows, int termCols) {
  std::string out;
  if (termRows <= 0 || termCols <= 0) {
    // Nothing can be drawn; whatever the terminal shows when it has a size
    // again is unknown.
    valid_ = false;
    return out;
  }
  const bool whole = !valid_ || termRows != rows_ || termCols != cols_;
  if (whole) {
    out += kClear;
    cursorRow_ = cursorCol_ = 0;
    attr_ = -1;
    rows_ = termRows;
    cols_ = termCols;
  }

  const int rows = std::min(termRows, LocalScreen::kRows);
  const int cols = std::min(termCols, LocalScreen::kCols);
  const LocalScreen::Cells& cells = screen.cells();
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const int i = (row - 1) * LocalScreen::kCols + (col - 1);
      const Cell cell = cells[i];
      if (!whole && cell == shown_[i]) continue;
      moveTo(out, row, col);
      setAttribute(out, cell.attr);
      appendCp437AsUtf8(out, cell.ch);
      shown_[i] = cell;
      // Writing the terminal's last column leaves its cursor there with a
      // wrap pending; where the next character would go is not known.
      if (col < termCols) {
        ++cursorCol_;
      } else {
        cursorRow_ = cursorCol_ = 0;
      }
    }
  }

  // The cursor goes where the screen has it, or as near as the terminal
  // allows.
  moveTo(out, std::min(screen.cursorRow(), termRows), std::min(screen.cursorCol(), termCols));
  if (whole || screen.cursorVisible() != cursorShown_) {
    out += screen.cursorVisible() ? kShowCursor : kHideCursor;
    cursorShown_ = screen.cursorVisible();
  }
  valid_ = true;
  return out;
}

}  // namespace quorel
