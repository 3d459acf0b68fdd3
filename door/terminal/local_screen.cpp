#include "door/terminal/local_screen.h"

#include <algorithm>
#include <utility>

namespace quorel {

LocalScreen::LocalScreen() {
  cells_.fill(Cell{});
}

namespace {
bool onScreen(int row, int col) {
  return row >= 1 && row <= LocalScreen::kRows && col >= 1 && col <= LocalScreen::kCols;
}
int index(int row, int col) {
  return (row - 1) * LocalScreen::kCols + (col - 1);
}
}  // namespace

Cell LocalScreen::at(int row, int col) const {
  return onScreen(row, col) ? cells_[index(row, col)] : Cell{};
}

void LocalScreen::put(int row, int col, Cell cell) {
  if (onScreen(row, col)) cells_[index(row, col)] = cell;
}

void LocalScreen::locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
}

void LocalScreen::setWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, top, kRows);
  windowTop_ = top;
  windowBottom_ = bottom;
}

void LocalScreen::setColour(int fg, int bg) {
  pen_ = Pen{};
  pen_.fg = static_cast<uint8_t>(fg & 7);
  pen_.bright = (fg & 8) != 0;
  pen_.blink = (fg & 16) != 0;
  pen_.bg = static_cast<uint8_t>(bg & 7);
}

uint8_t LocalScreen::attribute() const {
  int fg = pen_.fg + (pen_.bright ? 8 : 0);
  int bg = pen_.bg;
  if (pen_.reverse) {
    fg = pen_.bg + (pen_.bright ? 8 : 0);
    bg = pen_.fg;
  }
  if (pen_.conceal) fg = bg;
  return static_cast<uint8_t>((pen_.blink ? 0x80 : 0) | (bg << 4) | fg);
}

void LocalScreen::writeCons(std::string_view bytes) {
  ansi_.feed(*this, bytes);
}

void LocalScreen::print(std::string_view text) {
  for (const char c : text) teletype(static_cast<uint8_t>(c));
}

void LocalScreen::teletype(uint8_t ch) {
  switch (ch) {
    case 7:
      ringBell();
      return;
    case 8:
      if (col_ > 1) --col_;
      return;
    case 9:
      col_ = std::min(kCols, ((col_ - 1) / 8 + 1) * 8 + 1);
      return;
    case 10:
      consLineFeed();
      return;
    case 13:
      col_ = 1;
      return;
    default:
      break;
  }
  put(row_, col_, Cell{ch, attribute()});
  if (col_ < kCols) {
    ++col_;
  } else if (autoWrap) {
    // The DOS console moves on as soon as column 80 is written; there is no
    // pending wrap as on a VT100.
    col_ = 1;
    consLineFeed();
  }
}

void LocalScreen::consLineFeed() {
  if (row_ < kRows) {
    ++row_;
  } else {
    scrollUp(1, kRows);
  }
}

void LocalScreen::scrollUp(int top, int bottom) {
  for (int row = top; row < bottom; ++row) {
    std::copy_n(cells_.begin() + index(row + 1, 1), kCols, cells_.begin() + index(row, 1));
  }
  fill(bottom, 1, kCols, Cell{' ', attribute()});
}

void LocalScreen::fill(int row, int fromCol, int toCol, Cell cell) {
  for (int col = std::max(1, fromCol); col <= std::min(kCols, toCol); ++col) put(row, col, cell);
}

void LocalScreen::newLine() {
  col_ = 1;
  if (row_ >= windowBottom_) {
    row_ = windowBottom_;
    scrollUp(windowTop_, windowBottom_);
  } else if (row_ < windowTop_) {
    row_ = windowTop_;
  } else {
    ++row_;
  }
}

void LocalScreen::clearWindow() {
  for (int row = windowTop_; row <= windowBottom_; ++row) fill(row, 1, kCols, {' ', attribute()});
  locate(windowTop_, 1);
}

void LocalScreen::clearAll() {
  for (int row = 1; row <= kRows; ++row) fill(row, 1, kCols, {' ', attribute()});
  locate(1, 1);
}

int LocalScreen::takeBells() {
  return std::exchange(bells_, 0);
}

std::string LocalScreen::rowText(int row) const {
  std::string text;
  for (int col = 1; col <= kCols; ++col) text += static_cast<char>(at(row, col).ch);
  return text;
}

}  // namespace quorel
