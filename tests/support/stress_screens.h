// ANSI screens made for the tests, each aimed at a place where a console
// driver goes wrong: long scrolls, rows that wrap with no line ends, every
// colour and attribute, cursor moves past every edge, saved positions with
// bare LF line ends, and a SAUCE record behind the end of the text.
//
// They keep off the few places where a DOS console and a VT100 differ by
// design, so that a terminal emulator must show them exactly as the door's
// screen model does: no row is filled to column 80 and then ended, moved
// from, or left as the last byte (the DOS console moves on at once, a VT100
// waits with a pending wrap); ESC[2J only with the cursor at home (DOS homes
// it, a VT100 does not); no tab that reaches column 80.
#pragma once

#include <string>

namespace quorel::testing {

// 121 lines with CR LF: each in its own colours, most starting with ESC[A
// to draw over the line above; the screen scrolls 37 times.  Its last line
// is "the last line"; character 26 and a SAUCE record follow.
std::string scrollingScreen();

// Text with no line end at all: 27 rows' worth but one character, each row
// ended only by the wrap at column 80, so the screen scrolls twice.
std::string wrappingScreen();

// Every foreground on every background, plain and with SGR 1, 5, 7 and
// their resets; SGR 3 and 4, which the DOS driver ignores; 39, 49 and an
// empty ESC[m from a pen with everything on; the bright foregrounds 90-97;
// then every code-page-437 glyph in bold on the default colour.
std::string colourScreen();

// Cursor moves past every edge: up, down, forward and back with counts far
// past the screen, positions off the screen and at 0, each followed by a
// mark; ends with a scroll from column 80 of row 25.
std::string edgeScreen();

// 10 lines ended by a bare LF, each drawn with ESC[s and ESC[u (save and
// restore the cursor) and ESC[255D back to column 1; no SAUCE record.  Its
// first line shows "Saved places".
std::string savedCursorScreen();

}  // namespace quorel::testing
