// The local screen drawn on a terminal: the renderer's output is fed to
// libvterm, an independent terminal emulator, and what it then shows is
// compared with the grid.
#include "door/terminal/screen_render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "door/terminal/cp437.h"
#include "support/door_fixture.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using testing::visible;
using testing::VtermScreen;

// The palette index a terminal uses for each PC colour: the PC orders them
// blue-green-red, ANSI red-green-blue.
constexpr int kTerminalIndexOfPcColour[16] = {
    0,   // black
    4,   // blue
    2,   // green
    6,   // cyan
    1,   // red
    5,   // magenta
    3,   // brown: dark yellow
    7,   // grey
    8,   // dark grey
    12,  // light blue
    10,  // light green
    14,  // light cyan
    9,   // light red
    13,  // light magenta
    11,  // yellow
    15,  // white
};

// Whether the terminal shows cell (row, col) of `screen`: its glyph, its
// colours as palette indexes (never the terminal's defaults, never bold) and
// its blink.
::testing::AssertionResult showsCell(const VtermScreen& term, const LocalScreen& screen, int row,
                                     int col) {
  const Cell want = screen.at(row, col);
  const VtermScreen::CellView got = term.cell(row, col);
  const char32_t glyph = cp437ToUnicode(want.ch);
  const int fg = kTerminalIndexOfPcColour[want.attr & 0x0F];
  const int bg = kTerminalIndexOfPcColour[(want.attr >> 4) & 0x07];
  const bool blink = (want.attr & 0x80) != 0;
  if (got.ch == glyph && got.fg == fg && got.bg == bg && got.blink == blink && !got.bold &&
      !got.reverse) {
    return ::testing::AssertionSuccess();
  }
  std::ostringstream why;
  why << "at " << row << "," << col << " (code " << int(want.ch) << ", attribute " << int(want.attr)
      << "): want U+" << std::hex << uint32_t(glyph) << std::dec << " fg " << fg << " bg " << bg
      << " blink " << blink << "; shows U+" << std::hex << uint32_t(got.ch) << std::dec << " fg "
      << got.fg << " bg " << got.bg << " blink " << got.blink << " bold " << got.bold << " reverse "
      << got.reverse;
  return ::testing::AssertionFailure() << why.str();
}

// Whether the terminal shows all of `screen` that fits on it.
::testing::AssertionResult showsScreen(const VtermScreen& term, const LocalScreen& screen) {
  for (int row = 1; row <= std::min(term.rows(), LocalScreen::kRows); ++row) {
    for (int col = 1; col <= std::min(term.cols(), LocalScreen::kCols); ++col) {
      auto shown = showsCell(term, screen, row, col);
      if (!shown) return shown;
    }
  }
  return ::testing::AssertionSuccess();
}

// Every code and every attribute somewhere on the screen: code i & 255 in
// cell i; 97 is odd, so any 256 cells in a row carry all 256 attributes.
LocalScreen everyCodeAndAttribute() {
  LocalScreen screen;
  for (int i = 0; i < LocalScreen::kRows * LocalScreen::kCols; ++i) {
    screen.put(i / LocalScreen::kCols + 1, i % LocalScreen::kCols + 1,
               Cell{static_cast<uint8_t>(i & 0xFF), static_cast<uint8_t>((i * 97) & 0xFF)});
  }
  return screen;
}

// A screen of a letter per row, so that a shift or a wrap shows.
LocalScreen lettersByRow() {
  LocalScreen screen;
  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    for (int col = 1; col <= LocalScreen::kCols; ++col) {
      screen.put(row, col, Cell{static_cast<uint8_t>('A' + row - 1), 0x1F});
    }
  }
  return screen;
}

// The cursor positions (CUP, ESC [ row ; col H) in `bytes`.
std::vector<std::pair<int, int>> cursorMoves(const std::string& bytes) {
  std::vector<std::pair<int, int>> moves;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    int row = 0, col = 0;
    char final = 0;
    if (std::sscanf(bytes.c_str() + at + 2, "%d;%d%c", &row, &col, &final) == 3 && final == 'H') {
      moves.emplace_back(row, col);
    }
  }
  return moves;
}

int countOf(const std::string& bytes, const std::string& what) {
  int n = 0;
  for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
  return n;
}

TEST(FrameRenderer, EveryGlyphAndColourReachesTheTerminal) {
  const LocalScreen screen = everyCodeAndAttribute();
  VtermScreen term(25, 80);
  FrameRenderer renderer;
  const std::string out = renderer.render(screen, 25, 80);
  term.feed(out);
  EXPECT_TRUE(showsScreen(term, screen));
  // Codes 7, 10 and 13 are glyphs on the PC, not a bell and line ends.
  EXPECT_EQ(term.bells(), 0);
  EXPECT_EQ(term.linesScrolledOff(), 0) << "writing the bottom-right cell must not scroll";
  EXPECT_EQ(out.find_first_of(std::string("\x07\x08\x0A\x0D", 4)), std::string::npos)
      << visible(out.substr(0, 200));
}

TEST(FrameRenderer, NamedGlyphsAndColours) {
  struct Case {
    const char* name;
    uint8_t ch, attr;
    char32_t glyph;
    int fg, bg;  // palette indexes
    bool blink;
  };
  const Case cases[] = {
      {"double box corner, yellow on blue", 0xC9, 0x1E, U'\u2554', 11, 4, false},
      {"double horizontal line", 0xCD, 0x1E, U'\u2550', 11, 4, false},
      {"full block in brown: dark yellow, not red", 0xDB, 0x06, U'\u2588', 3, 0, false},
      {"light shade, light red on cyan", 0xB0, 0x3C, U'\u2591', 9, 6, false},
      {"upper half block", 0xDF, 0x47, U'\u2580', 7, 1, false},
      {"smiling face, code 1", 0x01, 0x0F, U'\u263A', 15, 0, false},
      {"heart, code 3, blinking light red", 0x03, 0x8C, U'\u2665', 9, 0, true},
      {"quaver, code 13, is no carriage return", 0x0D, 0x0B, U'\u266A', 14, 0, false},
      {"code 10 is no line feed", 0x0A, 0x07, U'\u25D9', 7, 0, false},
      {"code 27 is no escape", 0x1B, 0x0A, U'\u2190', 10, 0, false},
      {"code 0 is a blank, dark grey on grey", 0x00, 0x78, U' ', 8, 7, false},
      {"house, code 127", 0x7F, 0x0D, U'\u2302', 13, 0, false},
      {"blink on a magenta background", 0xE1, 0xD9, U'\u00DF', 12, 5, true},
      {"black on grey", 'x', 0x70, U'x', 0, 7, false},
  };
  LocalScreen screen;
  int col = 1;
  for (const auto& c : cases) {
    screen.put(3, col, Cell{c.ch, c.attr});
    col += 2;
  }
  VtermScreen term(25, 80);
  FrameRenderer renderer;
  term.feed(renderer.render(screen, 25, 80));
  col = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = term.cell(3, col);
    EXPECT_EQ(uint32_t(got.ch), uint32_t(c.glyph));
    EXPECT_EQ(got.fg, c.fg);
    EXPECT_EQ(got.bg, c.bg);
    EXPECT_EQ(got.blink, c.blink);
    EXPECT_FALSE(got.bold) << "bright colours are 90-97, not bold";
    EXPECT_TRUE(showsCell(term, screen, 3, col + 1)) << "the blank after it is grey on black";
    col += 2;
  }
}

TEST(FrameRenderer, ColoursAreSentOnlyWhenTheyChange) {
  LocalScreen screen;
  screen.setColour(14, 1);
  screen.writeCons("Yellow");
  screen.setColour(14, 1);
  screen.locate(2, 1);
  screen.writeCons("Again");
  FrameRenderer renderer;
  const std::string out = renderer.render(screen, 25, 80);
  // Grey on black for the rest, yellow on blue for both words: a row-to-row
  // cursor move does not resend the colour.
  EXPECT_EQ(countOf(out, sgrForAttribute(0x1E)), 2) << visible(out.substr(0, 300));
  EXPECT_EQ(countOf(out, sgrForAttribute(0x07)), 2);
  EXPECT_EQ(countOf(out, "\x1b[0;"), 4) << "yellow, grey, yellow, grey";
}

// A terminal that has been shown one frame of `before`.
struct DrawnTerminal {
  LocalScreen screen;
  VtermScreen term{25, 80};
  FrameRenderer renderer;
  explicit DrawnTerminal(LocalScreen before) : screen(std::move(before)) {
    term.feed(renderer.render(screen, 25, 80));
  }
  std::string next() {
    const std::string out = renderer.render(screen, 25, 80);
    term.feed(out);
    return out;
  }
};

TEST(FrameRenderer, AnUnchangedScreenSendsNothing) {
  DrawnTerminal t(everyCodeAndAttribute());
  EXPECT_EQ(visible(t.next()), "");
}

TEST(FrameRenderer, OnlyChangedCellsAreRedrawn) {
  DrawnTerminal t(everyCodeAndAttribute());
  t.screen.put(5, 10, Cell{0xC5, 0x2E});   // a cross of lines, yellow on green
  t.screen.put(17, 80, Cell{0x02, 0x8F});  // a face in the last column, blinking white
  const std::string out = t.next();
  EXPECT_TRUE(showsScreen(t.term, t.screen));
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "no clear";
  // Two moves and two colours and two glyphs, and the cursor put back:
  // nothing near a row's worth.
  EXPECT_LE(out.size(), 70u) << visible(out);
  const std::vector<std::pair<int, int>> moves = cursorMoves(out);
  ASSERT_EQ(moves.size(), 3u) << visible(out);
  EXPECT_EQ(moves[0], std::make_pair(5, 10));
  EXPECT_EQ(moves[1], std::make_pair(17, 80));
}

TEST(FrameRenderer, ARunOfChangedCellsIsOneMove) {
  DrawnTerminal t(everyCodeAndAttribute());
  t.screen.locate(9, 30);
  t.screen.setColour(15, 4);
  t.screen.writeCons("\xC9\xCD\xCD\xCD\xBB");  // wide glyphs: three bytes each in UTF-8
  t.screen.put(9, 36, Cell{'!', 0x4F});        // after one unchanged cell
  t.screen.locate(9, 35);
  const std::string out = t.next();
  EXPECT_TRUE(showsScreen(t.term, t.screen));
  const std::vector<std::pair<int, int>> moves = cursorMoves(out);
  ASSERT_EQ(moves.size(), 3u) << visible(out);
  EXPECT_EQ(moves[0], std::make_pair(9, 30));
  EXPECT_EQ(moves[1], std::make_pair(9, 36)) << "the unchanged cell is stepped over";
  EXPECT_EQ(moves[2], std::make_pair(9, 35)) << "the cursor put back";
  EXPECT_EQ(countOf(out, sgrForAttribute(0x4F)), 1) << "one colour for both";
  EXPECT_EQ(t.term.cursorRow(), 9);
  EXPECT_EQ(t.term.cursorCol(), 35);
}

TEST(FrameRenderer, InvalidateDrawsEverythingOverWhateverIsShown) {
  DrawnTerminal t(everyCodeAndAttribute());
  // Someone else wrote on the terminal meanwhile (a shell, after a stop).
  t.term.feed("\x1b[0m\x1b[H\x1b[2J$ ls\r\nfiles\r\n\x1b[44m\x1b[K\x1b[12;40Hmore");
  t.renderer.invalidate();
  t.next();
  EXPECT_TRUE(showsScreen(t.term, t.screen));
}

TEST(FrameRenderer, ANewSizeDrawsEverything) {
  const LocalScreen screen = everyCodeAndAttribute();
  FrameRenderer renderer;
  VtermScreen before(25, 80);
  before.feed(renderer.render(screen, 25, 80));
  // After a resize a terminal may have reflowed or cleared what it showed.
  VtermScreen after(30, 100);
  after.feed("\x1b[28;1Hleft\x1b[3;90Hover");
  const std::string out = renderer.render(screen, 30, 100);
  after.feed(out);
  EXPECT_TRUE(showsScreen(after, screen));
  EXPECT_EQ(after.rowText(28), std::string(100, ' ')) << "the part beyond the screen is cleared";
  for (int col = 81; col <= 100; ++col) EXPECT_EQ(after.cell(3, col).ch, U' ') << col;
}

TEST(FrameRenderer, ASmallTerminalGetsWhatFitsAndNothingMore) {
  struct Case {
    const char* name;
    int rows, cols;
  };
  const Case cases[] = {
      {"fewer rows and columns", 20, 60},
      {"one column short", 25, 79},
      {"one row short", 24, 80},
      {"a single cell", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen screen = lettersByRow();
    screen.locate(25, 80);
    VtermScreen term(c.rows, c.cols);
    FrameRenderer renderer;
    const std::string first = renderer.render(screen, c.rows, c.cols);
    term.feed(first);
    EXPECT_TRUE(showsScreen(term, screen));
    EXPECT_EQ(term.linesScrolledOff(), 0);
    for (const auto& [row, col] : cursorMoves(first)) {
      EXPECT_LE(row, c.rows);
      EXPECT_LE(col, c.cols);
    }
    EXPECT_EQ(term.cursorRow(), c.rows) << "the cursor as near as it can be";
    EXPECT_EQ(term.cursorCol(), c.cols);

    // Changes beyond the terminal's edge send nothing; one at its edge does
    // not wrap onto the next row.
    screen.put(25, 80, Cell{'#', 0x0E});
    screen.put(c.rows + 1, 1, Cell{'#', 0x0E});
    screen.put(1, c.cols + 1, Cell{'#', 0x0E});
    EXPECT_EQ(visible(renderer.render(screen, c.rows, c.cols)), "");
    screen.put(1, c.cols, Cell{'*', 0x0E});
    term.feed(renderer.render(screen, c.rows, c.cols));
    EXPECT_TRUE(showsScreen(term, screen));
    EXPECT_EQ(term.linesScrolledOff(), 0);
  }
}

TEST(FrameRenderer, CursorFollowsTheScreen) {
  struct Case {
    const char* name;
    int row, col;
    bool visible;
  };
  const Case cases[] = {
      {"home, shown", 1, 1, true},
      {"middle, hidden", 12, 40, false},
      {"bottom-right after writing that cell", 25, 80, true},
      {"last column of a row", 7, 80, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawnTerminal t(lettersByRow());
    t.screen.locate(c.row, c.col);
    t.screen.showCursor(c.visible);
    t.screen.put(25, 80, Cell{'z', 0x0C});
    t.next();
    EXPECT_EQ(t.term.cursorRow(), c.row);
    EXPECT_EQ(t.term.cursorCol(), c.col);
    EXPECT_EQ(t.term.cursorVisible(), c.visible);
    // Typing on from there lands in the cell after the cursor.
    t.term.feed("@");
    EXPECT_EQ(t.term.cell(c.row, c.col).ch, U'@');
  }
}

TEST(FrameRenderer, CursorChangesAloneSendOnlyThemselves) {
  DrawnTerminal t(lettersByRow());
  t.screen.locate(4, 9);
  EXPECT_EQ(visible(t.next()), visible("\x1b[4;9H"));
  t.screen.showCursor(false);
  EXPECT_EQ(visible(t.next()), visible("\x1b[?25l"));
  EXPECT_FALSE(t.term.cursorVisible());
  t.screen.showCursor(true);
  EXPECT_EQ(visible(t.next()), visible("\x1b[?25h"));
  EXPECT_TRUE(t.term.cursorVisible());
}

TEST(FrameRenderer, AFirstFrameHidesTheCursorOfATerminalThatShowedIt) {
  LocalScreen screen;
  screen.showCursor(false);
  VtermScreen term(25, 80);
  ASSERT_TRUE(term.cursorVisible());
  FrameRenderer renderer;
  term.feed(renderer.render(screen, 25, 80));
  EXPECT_FALSE(term.cursorVisible());
}

}  // namespace
}  // namespace quorel
