// The console device's ANSI driver and the program's text window on the local
// screen: bytes in, cells and cursor out.  The driver follows the DOS console,
// so several rows pin where it parts from a VT100 (no pending wrap, ESC[2J
// homes, control codes show as glyphs).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door/terminal/local_screen.h"

namespace quorel {
namespace {

using namespace std::string_literals;

const std::string E = "\x1b";

struct CellIs {
  int row, col;
  uint8_t ch;
  uint8_t attr = 0x07;
};

std::string describe(Cell c) {
  char text[32];
  std::snprintf(text, sizeof text, "code %d attr 0x%02X", c.ch, c.attr);
  return text;
}

void expectCells(const LocalScreen& s, const std::vector<CellIs>& cells, int row, int col) {
  for (const CellIs& want : cells) {
    EXPECT_EQ(describe(s.at(want.row, want.col)), describe(Cell{want.ch, want.attr}))
        << "at row " << want.row << ", column " << want.col;
  }
  EXPECT_EQ(s.cursorRow(), row) << "cursor row";
  EXPECT_EQ(s.cursorCol(), col) << "cursor column";
}

std::string repeat(char ch, int n) {
  return std::string(static_cast<size_t>(n), ch);
}

const std::string kFullRow = repeat('x', 80);
const std::string kAt10x10 = E + "[10;10H";
const std::string kRow2 = E + "[2;1HABCDEFGH" + E + "[3;1HZ" + E + "[2;4H";

TEST(ConsoleDevice, SequencesAndControls) {
  struct Case {
    const char* name;  // the fault the row would catch
    std::string in;
    std::vector<CellIs> cells;
    int row, col;  // the cursor afterwards
    int bells = 0;
    bool cursorVisible = true;
  };
  const Case cases[] = {
      // Cursor position.
      {"ESC[H without parameters does not home", kAt10x10 + E + "[H", {}, 1, 1},
      {"row and column swapped", E + "[5;10H", {}, 5, 10},
      {"f not taken as H", E + "[12;40f", {}, 12, 40},
      {"a missing column not 1", E + "[5H", {}, 5, 1},
      {"an empty row not 1", kAt10x10 + E + "[;10H", {}, 1, 10},
      {"an empty column after the row not 1", kAt10x10 + E + "[7;H", {}, 7, 1},
      {"zero taken as zero, not 1", kAt10x10 + E + "[0;0H", {}, 1, 1},
      {"a place past the edge not clamped", E + "[99;200H", {}, 25, 80},
      {"a huge parameter overflows", E + "[99999999999;3H", {}, 25, 3},
      {"positioning writes a cell", E + "[3;3HX", {{3, 3, 'X'}, {3, 2, ' '}}, 3, 4},

      // Up, down, forward, back.
      {"ESC[A does not default to 1", kAt10x10 + E + "[A", {}, 9, 10},
      {"ESC[0A moves by zero", kAt10x10 + E + "[0A", {}, 9, 10},
      {"ESC[3B moves by the wrong count", kAt10x10 + E + "[3B", {}, 13, 10},
      {"ESC[C does not default to 1", kAt10x10 + E + "[C", {}, 10, 11},
      {"ESC[0C moves by zero", kAt10x10 + E + "[0C", {}, 10, 11},
      {"ESC[4D moves by the wrong count", kAt10x10 + E + "[4D", {}, 10, 6},
      {"up runs off the top", kAt10x10 + E + "[99A", {}, 1, 10},
      {"down at row 25 scrolls", "T" + E + "[25;1H" + E + "[5B", {{1, 1, 'T'}}, 25, 1},
      {"forward wraps past column 80", kAt10x10 + E + "[255C", {}, 10, 80},
      {"back wraps to the line above (ESC[255D is a common 'column 1')",
       kAt10x10 + E + "[255D",
       {},
       10,
       1},

      // Save and restore.
      {"restore does not return to the saved place",
       E + "[5;6H" + E + "[s" + E + "[20;20HX" + E + "[uY",
       {{20, 20, 'X'}, {5, 6, 'Y'}},
       5,
       7},

      // Clearing the screen.
      {"2J leaves cells or does not home (a VT100 stays put)",
       "X" + E + "[25;79HY" + E + "[12;40H" + E + "[2J",
       {{1, 1, ' '}, {25, 79, ' '}, {12, 40, ' '}},
       1,
       1},
      {"2J blanks in black, not the current background",
       E + "[44m" + E + "[2J",
       {{1, 1, ' ', 0x17}, {25, 80, ' ', 0x17}},
       1,
       1},
      {"J clears before the cursor or misses the rows below",
       "ABC" + E + "[3;1HZ" + E + "[1;2H" + E + "[J",
       {{1, 1, 'A'}, {1, 2, ' '}, {1, 3, ' '}, {3, 1, ' '}},
       1,
       2},

      // Clearing the line.
      {"K erases before the cursor",
       kRow2 + E + "[K",
       {{2, 3, 'C'}, {2, 4, ' '}, {2, 8, ' '}},
       2,
       4},
      {"0K not taken as K", kRow2 + E + "[0K", {{2, 3, 'C'}, {2, 4, ' '}}, 2, 4},
      {"1K spares the cursor's cell",
       kRow2 + E + "[1K",
       {{2, 1, ' '}, {2, 4, ' '}, {2, 5, 'E'}},
       2,
       4},
      {"2K misses part of the line or moves the cursor or the next line",
       kRow2 + E + "[2K",
       {{2, 1, ' '}, {2, 8, ' '}, {3, 1, 'Z'}},
       2,
       4},
      {"K blanks in black, not the current background",
       kRow2 + E + "[41m" + E + "[K",
       {{2, 3, 'C', 0x07}, {2, 4, ' ', 0x47}, {2, 80, ' ', 0x47}},
       2,
       4},

      // Colours.  The attribute is PC order: blue = 1, red = 4.
      {"ANSI colour numbers not mapped to the PC's",
       E + "[34mA" + E + "[33mB" + E + "[36mC",
       {{1, 1, 'A', 0x01}, {1, 2, 'B', 0x06}, {1, 3, 'C', 0x03}},
       1,
       4},
      {"bold does not brighten the foreground", E + "[1;31mX", {{1, 1, 'X', 0x0C}}, 1, 2},
      {"background numbers not mapped", E + "[42mX", {{1, 1, 'X', 0x27}}, 1, 2},
      {"5 does not set the blink bit", E + "[5;33;44mX", {{1, 1, 'X', 0x96}}, 1, 2},
      {"0 leaves colour, bold or blink", E + "[1;5;31;44m" + E + "[0mX", {{1, 1, 'X', 0x07}}, 1, 2},
      {"an empty ESC[m does not reset", E + "[1;31m" + E + "[mX", {{1, 1, 'X', 0x07}}, 1, 2},
      {"parameters not applied in order", E + "[1;31;0;32mX", {{1, 1, 'X', 0x02}}, 1, 2},
      {"7 does not swap foreground and background", E + "[7mX", {{1, 1, 'X', 0x70}}, 1, 2},
      {"bold reverse puts brightness on the background, which a PC cannot show",
       E + "[1;7mX",
       {{1, 1, 'X', 0x78}},
       1,
       2},
      {"27 does not end reverse", E + "[7;27mX", {{1, 1, 'X', 0x07}}, 1, 2},
      {"22 or 25 do not end bold and blink",
       E + "[1;5;33m" + E + "[22;25mX",
       {{1, 1, 'X', 0x06}},
       1,
       2},
      {"8 does not conceal", E + "[8;31;44mX", {{1, 1, 'X', 0x11}}, 1, 2},
      {"28 does not reveal", E + "[8;28;31mX", {{1, 1, 'X', 0x04}}, 1, 2},
      {"39 and 49 do not restore the defaults",
       E + "[31;44m" + E + "[39;49mX",
       {{1, 1, 'X', 0x07}},
       1,
       2},
      {"90-97 not bright", E + "[92mX", {{1, 1, 'X', 0x0A}}, 1, 2},
      {"100-107 not a background", E + "[104mX", {{1, 1, 'X', 0x17}}, 1, 2},
      {"an extended colour's index taken as blink", E + "[38;5;5;1mX", {{1, 1, 'X', 0x0F}}, 1, 2},
      {"an extended colour's RGB taken as attributes",
       E + "[48;2;1;5;7mX",
       {{1, 1, 'X', 0x07}},
       1,
       2},
      {"the colour lost after one character", E + "[1;33mAB", {{1, 2, 'B', 0x0E}}, 1, 3},

      // The DOS wrap at column 80.
      {"column 80 leaves a pending wrap (VT100) instead of moving on",
       kFullRow,
       {{1, 80, 'x'}, {2, 1, ' '}},
       2,
       1},
      {"CR LF after a full row does not leave a blank row",
       kFullRow + "\r\ny",
       {{2, 1, ' '}, {3, 1, 'y'}},
       3,
       2},
      {"the 81st character not at row 2", kFullRow + "y", {{1, 80, 'x'}, {2, 1, 'y'}}, 2, 2},
      {"?7l still wraps", E + "[?7l" + kFullRow + "y", {{1, 80, 'y'}, {2, 1, ' '}}, 1, 80},
      {"?7h does not turn wrapping back on", E + "[?7l" + E + "[?7h" + kFullRow, {}, 2, 1},
      {"=7l (the DOS driver's form) not known", E + "[=7l" + kFullRow + "y", {{1, 80, 'y'}}, 1, 80},

      // Scrolling.
      {"LF on row 25 does not scroll the whole screen",
       "TOP" + E + "[2;1HSECOND" + E + "[25;1HLAST\n",
       {{1, 1, 'S'}, {24, 1, 'L'}, {25, 1, ' '}},
       25,
       5},
      {"writing column 80 of row 25 does not scroll",
       E + "[25;80HZ",
       {{24, 80, 'Z'}, {25, 80, ' '}},
       25,
       1},
      {"LF returns the carriage", "A\nB", {{1, 1, 'A'}, {2, 2, 'B'}}, 2, 3},

      // Tabs, backspace, carriage return.
      {"tab not to column 9", "\t", {}, 1, 9},
      {"tab at a stop stays", E + "[1;9H\t", {}, 1, 17},
      {"tab between stops not to the next", "abc\t", {}, 1, 9},
      {"tab near the end wraps", E + "[1;75H\t\t", {}, 1, 80},
      {"backspace erases", "AB\b", {{1, 2, 'B'}}, 1, 2},
      {"backspace does not let the next character overwrite", "AB\bC", {{1, 2, 'C'}}, 1, 3},
      {"backspace at column 1 goes to the line above", E + "[2;1H\b", {}, 2, 1},
      {"CR erases or moves down", "ABC\rX", {{1, 1, 'X'}, {1, 2, 'B'}}, 1, 2},

      // What the driver does not know.
      {"an unknown final shows", "A" + E + "[6nB", {{1, 1, 'A'}, {1, 2, 'B'}}, 1, 3},
      {"xterm's private modes show", E + "[?1049h" + E + "[?1hA", {{1, 1, 'A'}}, 1, 2},
      {"xterm's key mode ESC[>4;1m taken as bold", E + "[>4;1mA", {{1, 1, 'A', 0x07}}, 1, 2},
      {"ESC[2 A (scroll right) taken as cursor up", kAt10x10 + E + "[2 A", {}, 10, 10},
      {"a doubled escape shows", E + E + "[1mX", {{1, 1, 'X', 0x0F}}, 1, 2},

      // Glyphs.
      {"control codes acted on or dropped instead of shown",
       "\x1a\x0c\x00\x01\x1f\x7f"s,
       {{1, 1, 26}, {1, 2, 12}, {1, 3, 0}, {1, 4, 1}, {1, 5, 31}, {1, 6, 127}},
       1,
       7},
      {"high codes changed", "\xdb\xb0\xff", {{1, 1, 219}, {1, 2, 176}, {1, 3, 255}}, 1, 4},
      {"bells written or not counted", "A\aB\a", {{1, 1, 'A'}, {1, 2, 'B'}, {1, 3, ' '}}, 1, 3, 2},
      {"?25l does not hide the cursor", E + "[?25l", {}, 1, 1, 0, false},
      {"?25h does not show it again", E + "[?25l" + E + "[?25h", {}, 1, 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen s;
    s.writeCons(c.in);
    expectCells(s, c.cells, c.row, c.col);
    EXPECT_EQ(s.takeBells(), c.bells);
    EXPECT_EQ(s.cursorVisible(), c.cursorVisible);
  }
}

TEST(ConsoleDevice, TakeBellsCountsOnlySinceTheLastCall) {
  LocalScreen s;
  s.writeCons("\a\a");
  EXPECT_EQ(s.takeBells(), 2);
  EXPECT_EQ(s.takeBells(), 0);
}

// Whatever way the door's output is cut into writes, the screen comes out the
// same: the driver carries a half-read sequence over to the next write.
TEST(ConsoleDevice, SequencesSplitAcrossWritesAreCarriedOver) {
  const std::string bytes = E + "[2J" + E + "[1;5;33;44mAB" + E + "[12;40H" + E + "[s" + E +
                            "[0mC\tD" + E + "[u" + E + "[2K" + E + "[38;5;200;1mE" + E + "[?7l" +
                            E + "[;78Hwrap" + E + "[25;1H\nF\x1a" + E + "[99D" + E + "[3A" + E +
                            "[?25l\a";
  LocalScreen whole;
  whole.writeCons(bytes);
  // The sequences did act: E went to row 12 in bright white, and the whole
  // screen has scrolled up one row since.
  ASSERT_EQ(describe(whole.at(11, 40)), describe(Cell{'E', 0x0F}));
  ASSERT_EQ(whole.cursorRow(), 22);

  const auto expectSame = [&](const LocalScreen& s) {
    EXPECT_TRUE(s.cells() == whole.cells());
    EXPECT_EQ(s.cursorRow(), whole.cursorRow());
    EXPECT_EQ(s.cursorCol(), whole.cursorCol());
    EXPECT_EQ(s.attribute(), whole.attribute());
    EXPECT_EQ(s.cursorVisible(), whole.cursorVisible());
    EXPECT_EQ(s.autoWrap, whole.autoWrap);
  };
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut));
    LocalScreen split;
    split.writeCons(bytes.substr(0, cut));
    split.writeCons(bytes.substr(cut));
    expectSame(split);
  }
  LocalScreen byteByByte;
  for (const char c : bytes) byteByByte.writeCons(std::string(1, c));
  SCOPED_TRACE("one byte a write");
  expectSame(byteByByte);
}

// The program's own printing stays inside the text window, so that the status
// lines below it never move; the console device knows nothing of the window.
TEST(TextWindow, NewLineClearAndTheConsoleBeside) {
  struct Case {
    const char* name;  // the fault the row would catch
    void (*act)(LocalScreen&);
    std::vector<CellIs> cells;
    int row, col;
  };
  const Case cases[] = {
      {"newLine at the bottom scrolls the status lines too",
       [](LocalScreen& s) {
         s.setWindow(1, 23);
         s.locate(23, 5);
         s.newLine();
       },
       {{1, 1, 'B'}, {22, 1, 'W'}, {23, 1, ' '}, {24, 1, 'X'}, {25, 1, 'Y'}},
       23,
       1},
      {"the rows above a window's top scroll",
       [](LocalScreen& s) {
         s.setWindow(5, 20);
         s.locate(20, 1);
         s.newLine();
       },
       {{4, 1, 'D'}, {5, 1, 'F'}, {19, 1, 'T'}, {20, 1, ' '}, {21, 1, 'U'}},
       20,
       1},
      {"newLine inside the window scrolls or keeps the column",
       [](LocalScreen& s) {
         s.setWindow(1, 23);
         s.locate(10, 30);
         s.newLine();
       },
       {{1, 1, 'A'}, {11, 1, 'K'}},
       11,
       1},
      {"the new bottom row not in the current colour",
       [](LocalScreen& s) {
         s.setWindow(1, 23);
         s.setColour(14, 1);
         s.locate(23, 1);
         s.newLine();
       },
       {{23, 1, ' ', 0x1E}, {23, 80, ' ', 0x1E}, {24, 1, 'X', 0x07}},
       23,
       1},
      {"clearWindow clears outside the window or not in the colour or not homing",
       [](LocalScreen& s) {
         s.setWindow(3, 22);
         s.setColour(7, 1);
         s.locate(10, 10);
         s.clearWindow();
       },
       {{2, 1, 'B'}, {3, 1, ' ', 0x17}, {22, 80, ' ', 0x17}, {23, 1, 'W'}},
       3,
       1},
      {"a console LF on row 25 keeps to the window (DOS scrolls the whole screen)",
       [](LocalScreen& s) {
         s.setWindow(1, 23);
         s.locate(25, 1);
         s.writeCons("\n");
       },
       {{1, 1, 'B'}, {23, 1, 'X'}, {24, 1, 'Y'}, {25, 1, ' '}},
       25,
       1},
      {"console output stops at the window's bottom",
       [](LocalScreen& s) {
         s.setWindow(1, 23);
         s.writeCons(E + "[23;1H\n\n");
       },
       {{1, 1, 'A'}, {24, 1, 'X'}},
       25,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts with its letter, A on row 1 to Y on row 25.
    LocalScreen s;
    for (int row = 1; row <= LocalScreen::kRows; ++row) {
      s.put(row, 1, Cell{static_cast<uint8_t>('A' + row - 1), 0x07});
    }
    c.act(s);
    expectCells(s, c.cells, c.row, c.col);
  }
}

}  // namespace
}  // namespace quorel
