// PAUSE and PAUSEEX: the press-Enter prompt and the continue-or-exit prompt
// on row 23, read with GETINPUT.
#include "door/door.h"

namespace quorel {

namespace {

// The prompt's answer, read where its text ends and with the line left
// open; then, in ANSI, row 23 blank again and the door's cursor back where
// the prompt found it.
void readPromptAnswer(Door& door, const Input& how, bool ansi, int16_t row, int16_t col) {
  door.keepLine = true;
  door.GETINPUT(how);
  if (!ansi) return;
  door.CLREOL(23, 1, 0);
  door.cursorRow = row;
  door.cursorCol = col;
  door.screen().locate(row, col);
}

}  // namespace

void Door::PAUSE() {
  if (cursorRow == 23) NEWLINE(1);
  const bool ansi = session.ansiMode.isYes();
  const int16_t row = cursorRow, col = cursorCol;
  if (ansi) {
    CLREOL(23, 1, 0);
    DISPTEXT(" Press (%}ENTER}) to Continue ", {.fg = 12, .row = 23, .col = 1, .centre = 1});
  } else {
    if (cursorRow < 23) NEWLINE(1);
    DISPTEXT(std::string(27, ' ') + " Press (ENTER) to Continue ", {.fg = 15, .codes = 0});
  }
  readPromptAnswer(*this, {.maxLength = 80, .promptFg = 11}, ansi, row, col);
}

void Door::PAUSEEX() {
  if (cursorRow == 23) {
    NEWLINE(1);
  } else {
    CLREOL(23, 1, 0);
  }
  const bool ansi = session.ansiMode.isYes();
  const int16_t row = cursorRow, col = cursorCol;
  if (ansi) {
    DISPTEXT(" Press (%}ENTER}) to Continue or (%}E}) to Exit ",
             {.fg = 12, .row = 23, .col = 1, .centre = 1});
  } else {
    if (cursorRow < 23) NEWLINE(1);
    DISPTEXT(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
             {.fg = 15, .newline = 1, .codes = 0});
  }
  readPromptAnswer(*this, {.maxLength = 1, .echoFg = 10, .autoReturn = 1, .promptFg = 11}, ansi,
                   row, col);
}

}  // namespace quorel
