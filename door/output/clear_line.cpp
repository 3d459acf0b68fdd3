// CLRMOL and CLREOL: blanking part of a line, or the rest of it.
#include "door/door.h"

namespace quorel {

namespace {

bool onDoorRow(int16_t row, int16_t col) {
  return row >= 1 && row <= 23 && col >= 1 && col <= 80;
}

// The blanking sequence goes to both screens even in plain mode; only the
// cursor moves around it depend on ANSI.  With a caller the door's cursor
// ends at the start of the blanked cells, in local mode where it was.
void clearCells(Door& door, int16_t row, int16_t col, const std::string& blanking) {
  if (door.session.localDisplay.isYes()) {
    door.screen().locate(row, col);
    door.screen().writeCons(blanking + door.crlf);
  }
  if (door.session.localMode.value == 0) {
    door.DISPTEXT(std::string_view{}, {.row = row, .col = col, .codes = 0});
    door.link().COMSEND(blanking);
  }
  door.DISPTEXT(std::string_view{}, {.row = door.cursorRow, .col = door.cursorCol, .codes = 0});
  door.screen().locate(door.cursorRow, door.cursorCol);
}

}  // namespace

void Door::CLRMOL(int16_t row, int16_t col, int16_t length, int16_t background) {
  if (!onDoorRow(row, col) || col + length > 80) return;
  clearCells(*this, row, col,
             ANSICOLR(15, background).both() + std::string(length > 0 ? length : 0, ' '));
}

void Door::CLREOL(int16_t row, int16_t col, int16_t background) {
  if (!onDoorRow(row, col)) return;
  clearCells(*this, row, col, ANSICOLR(15, background).both() + ESC + "[0K");
}

}  // namespace quorel
