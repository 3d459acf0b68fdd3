// SCRSAVE and SCRSHOW: the local screen copied before chat or shell, and
// sent again to both screens after, so the caller sees what was there.
#include <string>

#include "door/door.h"
#include "door/output/attributes.h"

namespace quorel {

namespace {

struct Colours {
  int16_t fg, bg, blink;
  friend bool operator==(const Colours&, const Colours&) = default;
};

Colours coloursOf(Cell cell) {
  const ColourPair pair = SPLITATTR(cell.attr);
  // A foreground above 15 carries the blink bit.
  if (pair.fg > 15) return {static_cast<int16_t>(pair.fg - 16), pair.bg, 1};
  return {pair.fg, pair.bg, 0};
}

}  // namespace

void Door::SCRSAVE(ScreenCopy& copy) const {
  copy = screen_.cells();
}

void Door::SCRSHOW(const ScreenCopy& copy) {
  CLRSCR(0);
  const auto cellAt = [&](int row, int col) {
    return copy[(row - 1) * LocalScreen::kCols + col - 1];
  };
  Colours current = coloursOf(cellAt(1, 1));
  // Runs of one colour go out as one text each; the saved screen is shown
  // as it stands, so its characters are never taken as colour markup.
  const auto send = [&](const std::string& text, Colours c, int16_t newline) {
    DISPTEXT(text, {.fg = c.fg, .bg = c.bg, .blink = c.blink, .newline = newline, .codes = 0});
  };
  for (int row = 1; row <= 23; ++row) {
    std::string pending;
    for (int col = 1; col <= LocalScreen::kCols; ++col) {
      const Cell cell = cellAt(row, col);
      const Colours colours = coloursOf(cell);
      if (colours == current) {
        pending += static_cast<char>(cell.ch);
        continue;
      }
      send(pending, current, 0);
      send(std::string(1, static_cast<char>(cell.ch)), colours, 0);
      pending.clear();
      current = colours;
    }
    send(pending, current, row < 23 ? 1 : 0);
  }
  if (mirrorsLocally()) {
    // The console moves to the next row as soon as column 80 is written, so
    // the line end after a full row 22 would scroll the local window: the
    // copy itself is what the local screen has to show.
    for (int row = 1; row <= 23; ++row) {
      for (int col = 1; col <= LocalScreen::kCols; ++col) screen_.put(row, col, cellAt(row, col));
    }
  }
}

}  // namespace quorel
