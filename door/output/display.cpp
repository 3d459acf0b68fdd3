// DISPTEXT and its companions: every character the door shows goes through
// here, to the caller and to the local screen.
#include <algorithm>

#include "door/door.h"
#include "door/output/markup.h"

namespace quorel {

ColourParts Door::ANSICOLR(int16_t fg, int16_t bg) const {
  return ansiColour(fg, bg, session.colorMode.value != 0);
}

void Door::DISPTEXT(std::string_view text, const Disp& how) {
  std::string copy(text);
  DISPTEXT(copy, how);
}

void Door::DISPTEXT(std::string& text, const Disp& how) {
  if (how.row != 0) cursorRow = how.row;
  if (how.col != 0) cursorCol = how.col;

  // Only the letters A to Z change case; code-page-437 letters stay.
  if (how.textCase == 1) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  } else if (how.textCase == -1) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }

  const bool colourAllowed = session.colorMode.value != 0;
  std::string coloured;
  std::string plain;
  if (how.codes != 0 && !noMarkup) {
    MarkupText expanded = expandMarkup(text, how.fg, how.bg, how.blink != 0, colourAllowed);
    coloured = std::move(expanded.coloured);
    plain = std::move(expanded.plain);
  } else {
    coloured = colourSequence(how.fg, how.bg, how.blink != 0, colourAllowed) + text;
    plain = text;
  }

  cursorRow = std::clamp<int16_t>(cursorRow, 1, 23);
  cursorCol = std::clamp<int16_t>(cursorCol, 1, 80);
  if (how.centre == 1 && plain.size() <= 80) {
    const int spare = 80 - static_cast<int>(plain.size());
    cursorCol = static_cast<int16_t>(spare > 1 ? spare / 2 : 1);
  }

  std::string sent;
  if (session.ansiMode.isYes()) {
    sent = ESC + "[" + std::to_string(cursorRow) + ";" + std::to_string(cursorCol) + "f";
    sent += session.colorMode.isYes() ? coloured : plain;
    sent += ESC + "[0m";
  } else {
    sent = plain;
  }

  if (mirrorsLocally()) writeConsAt(cursorRow, cursorCol, sent);
  if (hasCaller()) link().COMSEND(how.beep != 0 ? sent + '\a' : sent);

  cursorCol = static_cast<int16_t>(std::min<size_t>(80, cursorCol + plain.size()));
  if (how.newline != 0) NEWLINE(1);
  screen_.setColour(15, 0);
  noMarkup = false;
  checkCarrierEvent();
}

void Door::NEWLINE(int16_t count) {
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    if (hasCaller()) link().COMSEND(crlf);
    if (mirrorsLocally()) screen_.newLine();
    ++cursorRow;
    if (cursorRow > 23) {
      cursorRow = 23;
      // Past the last row the caller gets one line end more, except while
      // the input line is a lone Enter.
      if (hasCaller() && inputLine != "\r") link().COMSEND(crlf);
    }
  }
  cursorCol = 1;
  checkCarrierEvent();
}

int16_t Door::CLRSCR(int16_t background) {
  cursorRow = 1;
  cursorCol = 1;
  if (background >= 8 && background <= 15)
    background = static_cast<int16_t>(background - 8);
  else if (background >= 16 && background <= 23)
    background = static_cast<int16_t>(background - 16);
  else if (background >= 24 && background <= 31)
    background = static_cast<int16_t>(background - 24);
  else if (background >= 32)
    background = 0;

  const std::string clear = ANSICOLR(15, background).both() + ESC + "[2J";
  const bool ansi = session.ansiMode.isYes();
  if (hasCaller()) link().COMSEND(ansi ? clear : "\f");
  if (mirrorsLocally()) {
    screen_.locate(1, 1);
    if (ansi) {
      screen_.writeCons(clear + crlf);
    } else {
      screen_.clearWindow();
    }
    STATLINE();
  }
  checkCarrierEvent();
  return background;
}

}  // namespace quorel
