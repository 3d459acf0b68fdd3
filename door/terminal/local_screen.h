// The sysop's local screen: an 80 x 25 colour text screen kept as cells of
// character code and attribute, exactly like text-mode video memory.
//
// Two ways write to it, as on the PC:
//  - the console device ("CONS:"), through an ANSI driver: writeCons() takes
//    the same bytes the caller gets and interprets their escape sequences.
//    Like the BIOS teletype under it, it knows nothing of the text window:
//    writing in column 80 moves the cursor to the next line at once, and only
//    a line feed on row 25 scrolls, the whole screen.
//  - the program's own printing (new lines, clearing the text window): kept
//    inside the text window, rows 1 to 23 normally, which scrolls at its
//    bottom so that the sysop's status lines below it never move.
// Direct cell writes (large letters, status lines, a saved screen) go by
// put(), like writes to video memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/terminal/ansi_console.h"

namespace quorel {

// One text-mode cell. The attribute is background * 16 + foreground, with
// 128 for blink; the character is a code-page-437 code.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class LocalScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  using Cells = std::array<Cell, kRows * kCols>;

  LocalScreen();

  // Rows and columns count from 1. Out-of-range reads give a blank cell and
  // out-of-range writes are ignored.
  Cell at(int row, int col) const;
  void put(int row, int col, Cell cell);
  const Cells& cells() const { return cells_; }
  void restoreCells(const Cells& saved) { cells_ = saved; }

  // The cursor. locate() clamps to the screen.
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }
  void locate(int row, int col);
  bool cursorVisible() const { return cursorVisible_; }
  void showCursor(bool visible) { cursorVisible_ = visible; }

  // The text window (VIEW PRINT top TO bottom).
  void setWindow(int top, int bottom);
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }

  // The current text colour, as COLOR fg, bg would set it: fg 0..15, plus 16
  // for blink; bg 0..7.
  void setColour(int fg, int bg);
  uint8_t attribute() const;

  // The console device: bytes with ANSI sequences.
  void writeCons(std::string_view bytes);

  // The program's own output, inside the text window.
  void newLine();
  void clearWindow();
  void clearAll();

  // Bells rung since the last call; the sysop's terminal sounds them.
  int takeBells();

  // What the ANSI driver and teletype work with.
  struct Pen {
    uint8_t fg = 7;  // 0..7
    uint8_t bg = 0;  // 0..7
    bool bright = false;
    bool blink = false;
    bool reverse = false;
    bool conceal = false;
  };
  Pen& pen() { return pen_; }
  const Pen& pen() const { return pen_; }

  // Teletype primitives of the console device.
  void teletype(uint8_t ch);
  // Each byte of `text` through teletype(): how a program prints on the
  // sysop's screen, at the cursor in the current colour.
  void print(std::string_view text);
  void consLineFeed();
  void scrollUp(int top, int bottom);
  void fill(int row, int fromCol, int toCol, Cell cell);
  void saveCursor() { savedRow_ = row_, savedCol_ = col_; }
  void restoreCursor() { locate(savedRow_, savedCol_); }
  bool autoWrap = true;
  void ringBell() { ++bells_; }

  // The row as its character codes, for tests and logs.
  std::string rowText(int row) const;

 private:
  Cells cells_;
  int row_ = 1, col_ = 1;
  int savedRow_ = 1, savedCol_ = 1;
  bool cursorVisible_ = true;
  int windowTop_ = 1, windowBottom_ = kRows;
  Pen pen_;
  int bells_ = 0;
  AnsiConsole ansi_;
};

}  // namespace quorel
