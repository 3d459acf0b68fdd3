// What DISPTEXT and its companions send to the caller and show locally.
#include <gtest/gtest.h>

#include "door/output/attributes.h"
#include "support/door_fixture.h"

namespace quorel {
namespace {

using testing::DoorFixture;
using testing::visible;

const std::string E = "\x1b";
// Thirty bytes, of which the caller sees 27: the percent sign and the two braces are markup. The
// columns expected in the tests below are worked out from 27.
const std::string kPrompt = " Press (%}ENTER}) to Continue ";

// The bytes in order are the position, the call's light red, the text up to the bracket, a reset,
// bright white and again with blink, ENTER, a reset, light red once more for the rest, and a
// closing reset. The opening brace is prefixed by a percent sign, which is why white comes twice.
TEST(Disptext, PressEnterPromptIsSentByteForByte) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.DISPTEXT(kPrompt, {.fg = 12, .row = 23, .centre = 1});
  EXPECT_EQ(visible(f.link.sent()),
            visible(E + "[23;26f" + E + "[1;31;40m Press (" + E + "[0m" + E + "[1;37;40m" + E +
                    "[5;37;40mENTER" + E + "[0m" + E + "[1;31;40m) to Continue " + E + "[0m"));
  EXPECT_EQ(f.link.sends(), 1) << "one piece per call";
  // The text starts at column 26, half of the 80 - 27 = 53 spare columns rounded down, and 26 + 27
  // = 53 is the column after its last character.
  EXPECT_EQ(f.door.cursorCol, 53);
  EXPECT_EQ(f.door.cursorRow, 23);
}

TEST(Disptext, PressEnterPromptOnTheLocalScreen) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.DISPTEXT(kPrompt, {.fg = 12, .row = 23, .centre = 1});
  LocalScreen& s = f.screen;
  // Strings count from 0 and screen columns from 1, so index 25 is column 26.
  EXPECT_EQ(s.rowText(23).substr(25, 27), " Press (ENTER) to Continue ");
  EXPECT_EQ(s.at(23, 26).attr, 0x0C) << "light red";
  // The eight characters before ENTER fill columns 26 to 33, so the word lies on 34 to 38 and the
  // closing bracket on 39. In 0x8F the top bit is blink and the low four bits are bright white.
  EXPECT_EQ(s.at(23, 34).attr, 0x8F) << "ENTER blinks in bright white";
  EXPECT_EQ(s.at(23, 38).attr, 0x8F);
  EXPECT_EQ(s.at(23, 39).attr, 0x0C) << "the rest is light red again, not blinking";
  EXPECT_EQ(s.at(23, 25).ch, ' ');
  EXPECT_EQ(s.takeBells(), 0);
}

// The two switches are tested apart: without ANSI mode no escape sequence goes out at all, while
// without colour the cursor is still placed and the final reset still sent.
TEST(Disptext, PlainAndColourlessModes) {
  struct Case {
    const char* name;
    int16_t ansiMode, colorMode;
    std::string sent;
  };
  const Case cases[] = {
      {"plain mode sends the visible text alone", 0, -1, " Press (ENTER) to Continue "},
      {"colour off keeps the position and the reset only", -1, 0,
       E + "[23;26f Press (ENTER) to Continue " + E + "[0m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    // The modes are overwritten after remoteAnsi(), so that the values of the case are the ones in
    // force during the call.
    f.door.session.ansiMode.value = c.ansiMode;
    f.door.session.colorMode.value = c.colorMode;
    f.door.DISPTEXT(kPrompt, {.fg = 12, .row = 23, .centre = 1});
    EXPECT_EQ(visible(f.link.sent()), visible(c.sent));
    // The door's own cursor is kept even when no position is sent: plain mode also ends at 26 + 27
    // = 53.
    EXPECT_EQ(f.door.cursorCol, 53);
  }
}

// Each span opens with a reset and its own colour and closes with a reset and the call's colour. A
// star lowers the span's colour by 8, from bright to dark: the closing brace stands for 15, so
// with a star it becomes 7 and is sent as 0;37.
TEST(Disptext, MarkupSpans) {
  struct Case {
    const char* name;
    std::string text;
    int16_t fg;
    std::string sent;  // after the cursor position, before the final reset
  };
  const std::string r = E + "[0m";
  const Case cases[] = {
      {"star takes the dark twin", "*} on }", 14,
       E + "[1;33;40m" + r + E + "[0;37;40m on " + r + E + "[1;33;40m"},
      {"two capitals in bright white", "}P}lay", 9,
       E + "[1;34;40m" + r + E + "[1;37;40mP" + r + E + "[1;34;40mlay"},
      {"percent-star blinks the dark colour", "%*~a~", 7,
       E + "[0;37;40m" + r + E + "[5;34;40ma" + r + E + "[0;37;40m"},
      {"star-percent does the same", "*%~a~", 7,
       E + "[0;37;40m" + r + E + "[5;34;40ma" + r + E + "[0;37;40m"},
      {"a code without its twin is text", "50% off ^", 7, E + "[0;37;40m50% off ^"},
      {"a span inside a span; after it the call's colour returns", "~a@b@c~", 7,
       E + "[0;37;40m" + r + E + "[1;34;40ma" + r + E + "[1;36;40mb" + r + E + "[0;37;40mc" + r +
           E + "[0;37;40m"},
      {"prefix at the very start", "*~a~", 7,
       E + "[0;37;40m" + r + E + "[0;34;40ma" + r + E + "[0;37;40m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.DISPTEXT(c.text, {.fg = c.fg, .row = 5, .col = 1});
    // The rows leave out what they have in common, the move to row 5, column 1 and the last reset,
    // which are added here.
    EXPECT_EQ(visible(f.link.sent()), visible(E + "[5;1f" + c.sent + E + "[0m"));
  }
}

// The first digit of a colour sequence holds either brightness or blink. A bright colour therefore
// needs two sequences, 1;33;40 and then 5;33;40, while a dark one such as 4 can give up its 0 and
// be sent once as 5;31;40.
TEST(Disptext, BlinkOfTheWholeCall) {
  struct Case {
    const char* name;
    int16_t fg;
    std::string colour;
  };
  const Case cases[] = {
      {"bright colour is sent twice, the second with 5", 14, E + "[1;33;40m" + E + "[5;33;40m"},
      {"dark colour has its 0 replaced", 4, E + "[5;31;40m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.DISPTEXT("Hi", {.fg = c.fg, .blink = 1, .row = 1, .col = 1});
    EXPECT_EQ(visible(f.link.sent()), visible(E + "[1;1f" + c.colour + "Hi" + E + "[0m"));
  }
}

// A centred text starts at half the spare columns, but not before column 1: (80 - 4) / 2 = 38,
// while 79 and 80 characters both give 0 and start at 1. A longer text cannot be centred and
// starts at the column passed in. The cursor afterwards stops at column 80, so 7 + 81 = 88 is
// recorded as 80.
TEST(Disptext, CursorPlacementAndCentring) {
  struct Case {
    const char* name;
    std::string text;
    int16_t row, col, centre;
    int16_t startRow, startCol;
    int16_t sentCol, endCol;
  };
  const Case cases[] = {
      {"row and column 0 keep the cursor; markup does not count", "~ab~", 0, 0, 0, 4, 10, 10, 12},
      {"4 characters centre at 38", "abcd", 3, 0, 1, 1, 1, 38, 42},
      {"79 characters centre at 1", std::string(79, 'x'), 3, 0, 1, 1, 1, 1, 80},
      {"80 characters centre at 1", std::string(80, 'x'), 3, 0, 1, 1, 1, 1, 80},
      {"81 characters keep the column given", std::string(81, 'x'), 3, 7, 1, 1, 1, 7, 80},
      {"row and column are clamped", "a", 40, 99, 0, 1, 1, 80, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.cursorRow = c.startRow;
    f.door.cursorCol = c.startCol;
    f.door.DISPTEXT(c.text, {.fg = 7, .row = c.row, .col = c.col, .centre = c.centre});
    // Row 0 has to be looked at before the limit, because it stands for the current row and not
    // for a small row number. A row of 40 comes down to 23, which leaves the status lines below
    // alone.
    const int16_t row = c.row == 0 ? c.startRow : std::min<int16_t>(c.row, 23);
    // The position is the first thing sent and ends in the letter f, so cutting at the first f
    // leaves out the colours and the text.
    EXPECT_EQ(f.link.sent().substr(0, f.link.sent().find('f') + 1),
              E + "[" + std::to_string(row) + ";" + std::to_string(c.sentCol) + "f");
    EXPECT_EQ(f.door.cursorCol, c.endCol);
    EXPECT_EQ(f.door.cursorRow, row);
  }
}

// The bell is the last byte, behind the closing reset, so it is not part of the coloured text.
TEST(Disptext, BeepGoesToTheCallerAfterTheReset) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.DISPTEXT("x", {.fg = 7, .beep = 1, .row = 2, .col = 3});
  EXPECT_EQ(visible(f.link.sent()), visible(E + "[2;3f" + E + "[0;37;40mx" + E + "[0m\a"));
  EXPECT_EQ(f.screen.takeBells(), 0) << "the local screen gets no bell";
}

// Each block builds a fixture of its own, so a switch set in one does not carry over to the next.
// The two switches work separately: one silences the line and keeps the screen, the other does the
// reverse.
TEST(Disptext, WhereOutputGoes) {
  {
    SCOPED_TRACE("local mode sends nothing to the line");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.localMode.value = 1;
    f.door.DISPTEXT("hello", {.fg = 7, .row = 1, .col = 1});
    EXPECT_EQ(f.link.sent(), "");
    EXPECT_EQ(f.screen.rowText(1).substr(0, 5), "hello");
  }
  {
    SCOPED_TRACE("local display off leaves the local screen alone");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.localDisplay.value = 0;
    f.door.DISPTEXT("hello", {.fg = 7, .row = 1, .col = 1});
    EXPECT_EQ(f.screen.rowText(1), std::string(80, ' '));
    EXPECT_NE(f.link.sent(), "");
  }
  {
    SCOPED_TRACE("plain mode shows the visible text locally at the door's cursor");
    DoorFixture f;
    f.remoteAnsi().plain();
    f.door.DISPTEXT("first", {.fg = 7, .row = 3, .col = 1});
    // The colour asked for is 7, yet the local cell is expected to be 0x0F: in plain mode neither
    // the call's colour nor the span's decides the local attribute.
    f.door.DISPTEXT("}A}b", {.fg = 7, .row = 4, .col = 10});
    EXPECT_EQ(f.screen.rowText(4).substr(9, 2), "Ab");
    EXPECT_EQ(f.screen.at(4, 10).attr, 0x0F) << "the local text colour, bright white";
  }
}

TEST(Disptext, CaseIsChangedInPlaceAndMarkupCanBeOff) {
  DoorFixture f;
  f.remoteAnsi().plain();
  // A named variable is needed here, because the change of case is written back into the caller's
  // string, markup included, and is checked there after the call.
  std::string text = "Mixed ~Case~ é";
  f.door.DISPTEXT(text, {.fg = 7, .textCase = 1});
  EXPECT_EQ(text, "MIXED ~CASE~ é") << "only A to Z change";
  // take() hands over what was sent and empties the record, so each comparison in this test sees
  // the output of one call only.
  EXPECT_EQ(f.link.take(), "MIXED CASE é");

  f.door.DISPTEXT("~a~", {.fg = 7, .codes = 0});
  EXPECT_EQ(f.link.take(), "~a~");

  // This switch is set on the door and not passed with the call. It has to be set again before
  // each text that must go out untouched, as the last call of the test shows.
  f.door.noMarkup = true;
  f.door.DISPTEXT("~a~", {.fg = 7});
  EXPECT_EQ(f.link.take(), "~a~") << "a typed character is never a colour code";
  EXPECT_FALSE(f.door.noMarkup) << "reset after one call";
  f.door.DISPTEXT("~a~", {.fg = 7});
  EXPECT_EQ(f.link.take(), "a");
}

// The numbers fit one extra line end for each step that begins on row 23. From row 22 the first
// step sends one and reaches 23, and the other two send two each, 1 + 2 + 2 = 5. With a lone Enter
// in inputLine the extra two fall away and 3 remain.
TEST(Newline, CountsLinesAndStopsAtRow23) {
  struct Case {
    const char* name;
    int16_t startRow, count;
    std::string input;
    int16_t endRow;
    int crlfs;
  };
  const Case cases[] = {
      {"three at row 22 send five line ends", 22, 3, "", 23, 5},
      {"a lone Enter holds back the extra line ends", 22, 3, "\r", 23, 3},
      {"inside the screen one each", 5, 2, "", 7, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.cursorRow = c.startRow;
    f.door.cursorCol = 40;
    f.door.inputLine = c.input;
    f.door.NEWLINE(c.count);
    std::string expected;
    for (int i = 0; i < c.crlfs; ++i) expected += "\r\n";
    EXPECT_EQ(visible(f.link.sent()), visible(expected));
    EXPECT_EQ(f.door.cursorRow, c.endRow);
    EXPECT_EQ(f.door.cursorCol, 1);
  }
  // With a count of 0 even the return to column 1 is left out, unlike the rows above, which end in
  // column 1.
  DoorFixture f;
  f.remoteAnsi();
  f.door.cursorCol = 40;
  f.door.NEWLINE(0);
  EXPECT_EQ(f.link.sent(), "");
  EXPECT_EQ(f.door.cursorCol, 40) << "a count below 1 changes nothing at all";
}

TEST(Newline, ScrollsOnlyTheLocalTextWindow) {
  DoorFixture f;
  f.remoteAnsi();
  f.screen.setWindow(1, 23);
  // The marker sits just below the window of rows 1 to 23, so a scroll of the whole screen would
  // move it and fail the last check.
  f.screen.put(24, 1, {'S', 0x70});
  f.door.DISPTEXT("top", {.fg = 7, .row = 1, .col = 1});
  f.door.DISPTEXT("bottom", {.fg = 7, .row = 23, .col = 1});
  // The cursor is on row 23 after the second text, so this call has to scroll: "bottom" moves up
  // by one row, to 22.
  f.door.NEWLINE(1);
  EXPECT_EQ(f.screen.rowText(22).substr(0, 6), "bottom");
  EXPECT_EQ(f.screen.rowText(1).substr(0, 3), "   ") << "row 1 scrolled away";
  EXPECT_EQ(f.screen.at(24, 1).ch, 'S') << "the status lines never scroll";
}

// The results fit the remainder after division by 8: 12 gives 4, 23 gives 7 and 32 gives 0.
// Brightness and blink in the number passed in are thus dropped, and the colour really used is
// returned.
TEST(Clrscr, ReducesTheBackgroundAndClears) {
  struct Case {
    int16_t in, out;
  };
  const Case cases[] = {{12, 4}, {3, 3}, {15, 7}, {16, 0}, {23, 7}, {24, 0}, {31, 7}, {32, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    DoorFixture f;
    f.remoteAnsi();
    EXPECT_EQ(f.door.CLRSCR(c.in), c.out);
  }
  DoorFixture f;
  f.remoteAnsi();
  f.door.DISPTEXT("old", {.fg = 7, .row = 10, .col = 10});
  f.link.take();
  f.door.CLRSCR(12);
  // Colour 4 is red, which ANSI numbers 1, hence 41. The colour goes out before the clear so that
  // the caller's screen can be erased in it, and the local cells show the same pair as 0x4F, white
  // 15 on red 4.
  EXPECT_EQ(visible(f.link.sent()), visible(E + "[1;37;41m" + E + "[2J"));
  EXPECT_EQ(f.door.cursorRow, 1);
  EXPECT_EQ(f.door.cursorCol, 1);
  EXPECT_EQ(f.screen.at(10, 10), (Cell{' ', 0x4F})) << "cleared in the new background";
  EXPECT_EQ(f.screen.cursorRow(), 1);

  f.door.session.ansiMode.value = 0;
  // Drops the bytes of the earlier clear, so that the form feed is compared alone.
  f.link.take();
  f.door.CLRSCR(0);
  EXPECT_EQ(f.link.sent(), "\f") << "a form feed in plain mode";
}

// The text is 32 characters long and fills columns 25 to 56. Clearing 31 of them reaches column 55
// and leaves the last full stop standing, which shows that the length is kept exactly.
TEST(ClearLine, ClrmolSendsItsBlanksBetweenTwoCursorMoves) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.DISPTEXT("Invalid Bet! Try again please...", {.fg = 12, .row = 17, .col = 25});
  f.link.take();
  f.door.CLRMOL(17, 25, 31, 0);
  // The same three sequences go before and after the blanks. The second set brings the cursor back
  // to where the clearing began, as the door's own row and column also record.
  const std::string move = E + "[17;25f" + E + "[0;30;40m" + E + "[0m";
  EXPECT_EQ(visible(f.link.sent()), visible(move + E + "[1;37;40m" + std::string(31, ' ') + move));
  EXPECT_EQ(f.door.cursorRow, 17);
  EXPECT_EQ(f.door.cursorCol, 25);
  EXPECT_EQ(f.screen.rowText(17).substr(24, 32), std::string(31, ' ') + ".");
  EXPECT_EQ(f.screen.rowText(18), std::string(80, ' ')) << "nothing scrolled";
}

TEST(ClearLine, ClreolAndTheCallsThatDoNothing) {
  DoorFixture f;
  f.remoteAnsi();
  // Here the same pair of moves encloses the erase sequence in place of a run of blanks.
  f.door.CLREOL(23, 1, 0);
  const std::string move = E + "[23;1f" + E + "[0;30;40m" + E + "[0m";
  EXPECT_EQ(visible(f.link.take()), visible(move + E + "[1;37;40m" + E + "[0K" + move));

  struct Case {
    const char* name;
    int16_t row, col, length;
  };
  // In the middle row 50 + 31 = 81, and the call is dropped even though the last of the blanks
  // would fall on column 80.
  const Case ignored[] = {
      {"row 24 is the sysop's", 24, 1, 5},
      {"blanks past column 80", 1, 50, 31},
      {"column 0", 1, 0, 5},
  };
  for (const auto& c : ignored) {
    SCOPED_TRACE(c.name);
    // The cursor is put on a place that no row asks for, so a call that moved it before giving up
    // would be noticed.
    f.door.cursorRow = 5;
    f.door.cursorCol = 6;
    f.door.CLRMOL(c.row, c.col, c.length, 0);
    EXPECT_EQ(f.link.sent(), "");
    EXPECT_EQ(f.door.cursorRow, 5);
    EXPECT_EQ(f.door.cursorCol, 6);
  }
  f.door.CLREOL(24, 1, 0);
  EXPECT_EQ(f.link.sent(), "");
}

// Unlike a remote caller's screen, where the cursor ends at the start of the cleared stretch,
// local play puts it back on row 3, column 4, both in the door's record and on the screen.
TEST(ClearLine, InLocalModeTheCursorStaysWhereItWas) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.session.localMode.value = 1;
  f.door.cursorRow = 3;
  f.door.cursorCol = 4;
  // Column 10 lies within the ten cells cleared from column 5, so the letter must vanish.
  f.screen.put(12, 10, {'x', 0x07});
  f.door.CLRMOL(12, 5, 10, 0);
  EXPECT_EQ(f.screen.at(12, 10).ch, ' ');
  EXPECT_EQ(f.door.cursorRow, 3);
  EXPECT_EQ(f.door.cursorCol, 4);
  EXPECT_EQ(f.screen.cursorRow(), 3);
  EXPECT_EQ(f.screen.cursorCol(), 4);
}

// The low four bits hold the text colour, the next three the background, and the top bit is set
// for text colours from 16 up. For 31 on 4 that is 15 + 4 * 16 + 128 = 207. Splitting gives back
// the same pair, so blink returns as the 16 in the text colour.
TEST(Attributes, MakeAndSplit) {
  struct Case {
    int16_t fg, bg, attr;
  };
  const Case cases[] = {
      {31, 4, 207},  // blinking bright white on red, the large "ERROR!"
      {14, 4, 0x4E},
      {16, 7, 0xF0},  // blinking black on light grey
      {7, 0, 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attr);
    EXPECT_EQ(MAKEATTR(c.fg, c.bg), c.attr);
    EXPECT_EQ(SPLITATTR(c.attr), (ColourPair{c.fg, c.bg}));
  }
}

TEST(Bigtext, DrawsDotsAndLeavesTheRestAlone) {
  DoorFixture f;
  f.remoteAnsi();
  // With a dot in every cell beforehand, a cell that the letters should skip but overwrite with a
  // blank is found as well.
  for (int row = 1; row <= 25; ++row) f.screen.fill(row, 1, 80, {'.', 0x07});
  f.door.BIGTEXT("ERROR!", "#", 8, 20, MAKEATTR(31, 4));
  int dots = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell cell = f.screen.at(row, col);
      // Six letters of 8 columns starting at 20 cover columns 20 to 67, and 8 lines from row 8
      // cover rows 8 to 15.
      const bool inside = row >= 8 && row <= 15 && col >= 20 && col < 20 + 6 * 8;
      if (cell.ch == '#') {
        ++dots;
        EXPECT_TRUE(inside) << row << "," << col;
        EXPECT_EQ(cell.attr, 207);
      } else {
        EXPECT_EQ(cell, (Cell{'.', 0x07})) << row << "," << col;
      }
    }
  }
  EXPECT_GT(dots, 6 * 8) << "every letter has dots";
  EXPECT_EQ(f.link.sent(), "") << "the caller never sees large letters";

  // Only one cell of the 8 x 8 square needs to hold character 219, the full block of the DOS
  // character set. The cell's character must be able to hold numbers above 127 for the comparison
  // to succeed.
  f.door.BIGTEXT("I", "", 1, 1, 0x0F);
  bool block = false;
  for (int row = 1; row <= 8; ++row)
    for (int col = 1; col <= 8; ++col) block |= f.screen.at(row, col).ch == 219;
  EXPECT_TRUE(block) << "an empty fill string draws full blocks";
}

}  // namespace
}  // namespace quorel
