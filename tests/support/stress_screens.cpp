#include "support/stress_screens.h"

#include <string_view>

namespace quorel::testing {

namespace {

const std::string kCsi = "\x1b[";

std::string sgr(std::string_view params) {
  return kCsi + std::string(params) + "m";
}

std::string cursorBy(int count, char final) {
  return kCsi + std::to_string(count) + final;
}

std::string place(int row, int col) {
  return kCsi + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// SGR parameters for a PC-style pen: ANSI colour numbers, bold and blink.
std::string pen(int fg, int bg, bool bold, bool blink) {
  std::string params = "0";
  if (bold) params += ";1";
  if (blink) params += ";5";
  return sgr(params + ";3" + std::to_string(fg) + ";4" + std::to_string(bg));
}

// Shaded blocks and line-drawing glyphs, the stuff of BBS art.
constexpr std::string_view kArtGlyphs = "\xb0\xb1\xb2\xdb\xdc\xdf\xc4\xcd\xba\xfe";

}  // namespace

std::string scrollingScreen() {
  std::string s = kCsi + "2J";  // the first bytes: the cursor is home already
  for (int i = 1; i <= 121; ++i) {
    if (i == 121) {
      s += sgr("0;1;37;44") + "the last line" + sgr("0") + "\r\n";
    } else if (i % 2 == 0) {
      // Back up into the row just drawn and mark it further along.
      s += "\x1b[A" + cursorBy(5 + i % 50, 'C') + pen(i % 8, 7 - i % 8, true, false) + "<" +
           std::to_string(i) + sgr("0") + "\r\n";
    } else {
      const int width = 14 + (i * 37) % 66;  // 14 to 79 columns: never column 80
      std::string text = " line " + std::to_string(i) + " ";
      while (static_cast<int>(text.size()) < width)
        text += kArtGlyphs[(text.size() + static_cast<size_t>(i)) % kArtGlyphs.size()];
      s += pen(i % 8, (i / 8) % 8, i % 3 == 0, i % 5 == 0) + text + sgr("0") + "\r\n";
    }
  }
  // The SAUCE record: a board shows nothing after character 26.
  const size_t size = s.size();
  std::string sauce = "SAUCE00";
  sauce += std::string("Vexlot scrolling test").append(14, ' ');  // title, 35
  sauce += std::string("Vexlot tests").append(8, ' ');            // author, 20
  sauce += std::string(20, ' ');                                  // group
  sauce += "20261222";
  for (int shift = 0; shift < 32; shift += 8) sauce += static_cast<char>((size >> shift) & 0xff);
  // Character art, ANSI, 80 columns, 121 lines, no comments, iCE colours.
  sauce += std::string("\x01\x01\x50\x00\x79\x00\x00\x00\x00\x00\x00\x01", 12);
  sauce += std::string(22, '\0');  // font name
  s += "\x1a" + sauce;
  return s;
}

std::string wrappingScreen() {
  std::string s = sgr("0");
  constexpr int kCells = 27 * 80 - 1;
  for (int k = 0; k < kCells; ++k) {
    // A new colour every 13 cells, but never at the start of a row: the DOS
    // console scrolls as column 80 is written, a VT100 only when the next
    // character comes, so the new bottom row would be blanked in another
    // colour.
    if (k % 13 == 0 && k % 80 != 0) s += pen(k % 8, (k / 13) % 8, k % 2 == 0, false);
    // Each row starts with its own letter, so a wrap one column off shows.
    s += k % 80 == 0 ? static_cast<char>('A' + (k / 80) % 26) : static_cast<char>('0' + k % 10);
  }
  return s;
}

std::string colourScreen() {
  std::string s = sgr("0") + kCsi + "2J";
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 8; ++fg) {
      s += sgr("0;3" + std::to_string(fg) + ";4" + std::to_string(bg)) + "a";
      s += sgr("1") + "b" + sgr("5") + "c" + sgr("7") + "d";
      s += sgr("22") + "e" + sgr("25") + "f" + sgr("27") + "g";
    }
    // Italic and underline, which the DOS driver ignores; then the defaults
    // coming back one by one from a pen with everything on.
    s += sgr("3") + "i" + sgr("4") + "u";
    s += sgr("1;5;7;3" + std::to_string(1 + bg % 6) + ";4" + std::to_string(1 + (bg + 3) % 7));
    s += "all" + sgr("39") + "x" + sgr("49") + "y" + sgr("") + "z" + "\r\n";
  }
  // The bright foregrounds of aixterm's 90-97, which the DOS driver takes too.
  for (int fg = 0; fg < 8; ++fg) s += sgr("9" + std::to_string(fg) + ";44") + "bright";
  s += sgr("0") + "\r\n";
  // Every glyph but the codes a terminal acts on, and 26, which ends a file;
  // bold on the default colour.
  s += sgr("0;1");
  for (int code = 0; code < 256; ++code) {
    if (code == 7 || code == 8 || code == 9 || code == 10 || code == 13 || code == 26 || code == 27)
      continue;
    s += static_cast<char>(code);
  }
  return s + sgr("0") + "\r\n";
}

std::string edgeScreen() {
  std::string s = sgr("0") + kCsi + "2J";
  // A field to draw over: 24 rows of 79 columns, each row its own digit.
  for (int row = 1; row <= 24; ++row)
    s += pen(row % 8, 0, row % 2 == 0, false) + std::string(79, static_cast<char>('0' + row % 10)) +
         "\r\n";
  s += pen(3, 1, true, false);
  s += place(12, 40) + "C";
  s += cursorBy(99, 'A') + "top";                  // row 1
  s += cursorBy(9999, 'B') + "bottom";             // row 25
  s += place(12, 40) + cursorBy(200, 'C') + "RR";  // column 80, then the wrap to row 13
  s += place(14, 40) + cursorBy(255, 'D') + "left";
  s += place(15, 40) + "\x1b[0A" + "zero";  // a count of 0 moves one
  s += kCsi + "0;0H" + "home";
  s += kCsi + "A" + kCsi + "D" + "in";        // nowhere further from home
  s += place(30, 5) + "below";                // row 25
  s += place(7, 200) + "far";                 // column 80 of row 7, wrapping
  s += place(20, 10) + "tab\tstop\tx";        // tab stops every 8 columns
  s += place(21, 1) + "\b" + "back\b\b\bXY";  // backspace at column 1 stays
  s += place(22, 30) + "\a" + "bell";
  s += place(99, 99) + "Ee";  // column 80 of row 25: the screen scrolls once
  return s + sgr("0");
}

std::string savedCursorScreen() {
  std::string s;
  for (int n = 1; n <= 10; ++n) {
    const std::string colour = std::to_string(1 + n % 7);
    // The bare LF that ended the line before went down a row and kept its
    // column.  The moves down and back to column 1 hold also where the door
    // sends the screen with its line ends taken out.
    if (n > 1) s += "\x1b[B" + kCsi + "255D";
    s += sgr("0;1;3" + colour) + (n == 1 ? "Saved places" : "place " + std::to_string(n));
    s += "\x1b[s" + sgr("0;3" + colour) + std::string(static_cast<size_t>(3 * n), '.') + "\x1b[u";
    // A VT100's restore brings back the pen too: set it again at once.
    s += sgr("0;1;37") + "!" + "\n";
  }
  return s;
}

}  // namespace quorel::testing
