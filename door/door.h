// The door: the context that every procedure of the door library works in.
//
// It owns the caller session record and the door's own state (its cursor,
// its flags, its input line) and holds the platform adapters it was given:
// the clock, the caller's line, the local screen and, when there is one, the
// sysop's terminal.  Tests build one on fakes in a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/ansi_colour.h"
#include "door/caller_session.h"
#include "door/platform/clock.h"
#include "door/platform/link.h"
#include "door/platform/local_screen.h"
#include "door/platform/sysop_display.h"

namespace quorel {

// The switches of one DISPTEXT call, read at the call site:
//   door.DISPTEXT("Bet?", {.fg = 14, .row = 17, .col = 25});
// Each is "not 0 means yes" unless said otherwise.
struct Disp {
  int16_t fg = 0;        // colour 0..15; other values show bright white
  int16_t bg = 0;        // background 0..7
  int16_t blink = 0;     // the whole text blinks
  int16_t beep = 0;      // a bell to the caller after the text
  int16_t row = 0;       // 0 keeps the door's row
  int16_t col = 0;       // 0 keeps the door's column
  int16_t newline = 0;   // end the line after the text
  int16_t centre = 0;    // 1 centres the text on the 80-column line
  int16_t textCase = 0;  // 1 upper case, -1 lower case
  int16_t codes = 1;     // interpret the colour markup
};

struct DoorPlatform {
  Clock& clock;
  LocalScreen& screen;
};

class Door {
 public:
  explicit Door(DoorPlatform platform);

  CallerSession session;

  // The door's output state.  It never asks the caller's terminal where its
  // cursor is: this is where the door has put it.
  int16_t cursorRow = 1;  // 1..23
  int16_t cursorCol = 1;  // 1..80
  int16_t noMarkup = 0;   // 1: the next DISPTEXT takes its text as it is
  std::string inputLine;
  const std::string ESC = "\x1b";
  const std::string crlf = "\r\n";

  Clock& clock() { return clock_; }
  LocalScreen& screen() { return screen_; }
  Link& link() { return *link_; }
  // The caller's line is opened at start-up, once the drop file says how.
  void attachLink(Link& link) { link_ = &link; }
  // The sysop's terminal, when the door has one of its own.
  void attachSysopDisplay(SysopDisplay* display) { display_ = display; }

  // Output to the caller and the local screen.
  void DISPTEXT(std::string& text, const Disp& how);  // changes the case of text in place
  void DISPTEXT(std::string_view text, const Disp& how);
  ColourParts ANSICOLR(int16_t fg, int16_t bg) const;
  void NEWLINE(int16_t count = 1);
  int16_t CLRSCR(int16_t background = 0);  // returns the background as reduced
  void CLRMOL(int16_t row, int16_t col, int16_t length, int16_t background);
  void CLREOL(int16_t row, int16_t col, int16_t background);
  void BIGTEXT(std::string_view text, std::string_view fill, int16_t row, int16_t col,
               int16_t attribute);

  // The sysop status lines.
  void STATLINE();

  // Shows the local screen on the sysop's terminal, if there is one.
  void presentLocal();

 private:
  bool mirrorsLocally() const { return session.localDisplay.isYes(); }
  bool hasCaller() const { return session.localMode.value == 0; }
  // Writes through the console device at the door's cursor.
  void writeConsAt(int16_t row, int16_t col, std::string_view bytes);

  Clock& clock_;
  LocalScreen& screen_;
  NoLink noLink_;
  Link* link_ = &noLink_;
  SysopDisplay* display_ = nullptr;
};

}  // namespace quorel
