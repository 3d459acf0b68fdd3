// The screens the game ships in assets/, shown by the door's own SHOWFILE:
// each must reach the caller in one piece (a 23-row screen sent line by line
// would be cut by the page prompt), stay on rows 1 to 23 and off column 80,
// leave blank the places where the game writes its own text, and look the
// same on the sysop's screen and on libvterm, a terminal that shares no code
// with the door.  The machine's picture must show the paylines' idle look
// exactly as the game writes it back, and the odds screen the pay table the
// machine really pays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "door/os/errors.h"
#include "door/output/markup.h"
#include "door/terminal/cp437.h"
#include "game/machine/machine.h"
#include "support/door_fixture.h"
#include "support/game_fixture.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

using quorel::Cell;
using quorel::LocalScreen;
using quorel::testing::DoorFixture;
using quorel::testing::VtermScreen;

std::string assetPath(const std::string& name) {
  return std::string(VEXLOT_SOURCE_DIR) + "/assets/" + name;
}

std::string readAsset(const std::string& name) {
  std::ifstream in(assetPath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A cell's look in one line, for a readable failure: the glyph, then the
// colours as PC colour numbers and blink.
struct Look {
  char32_t glyph;
  int fg, bg;
  bool blink;
  friend bool operator==(const Look&, const Look&) = default;
};

std::string describe(const Look& l) {
  char text[64];
  std::snprintf(text, sizeof text, "U+%04X fg %d bg %d%s", static_cast<unsigned>(l.glyph), l.fg,
                l.bg, l.blink ? " blink" : "");
  return text;
}

Look lookOf(Cell c) {
  return {c.ch == 0 ? U' ' : quorel::cp437ToUnicode(c.ch), c.attr & 15, (c.attr >> 4) & 7,
          (c.attr & 0x80) != 0};
}

// ANSI colour order (red = 1) to PC order (blue = 1); the swap is its own
// inverse.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

Look lookOf(const VtermScreen::CellView& c) {
  int fg = c.fg < 0 ? 7 : c.fg;
  int bg = c.bg < 0 ? 0 : c.bg;
  // Bold is the bright colour, as a PC shows it.
  if (c.bold && fg < 8) fg += 8;
  if (c.reverse) std::swap(fg, bg);
  return {c.ch, kAnsiToPc[fg & 7] + (fg & 8), kAnsiToPc[bg & 7], c.blink};
}

bool isBlank(const Look& l) {
  return l.glyph == U' ' && l.bg == 0;
}

// A place where the game writes over a screen; the screen leaves it blank.
struct Place {
  int row, col, width;
  const char* what;
};

// Where DISPTEXT puts a text of `width` characters that it centres.
Place centred(int row, int width, const char* what) {
  const int spare = 80 - width;
  return {row, spare > 1 ? spare / 2 : 1, width, what};
}

std::vector<Place> symbolCells(std::array<int, 3> rows, const char* what) {
  std::vector<Place> out;
  for (const int row : rows)
    for (const int col : {29, 38, 47}) out.push_back({row, col, 3, what});
  return out;
}

struct ScreenFile {
  const char* name;
  std::vector<Place> gameWrites;
};

std::vector<ScreenFile> screenFiles() {
  std::vector<Place> slot = symbolCells({4, 8, 12}, "a cell of the machine");
  slot.insert(slot.end(), {
                              {15, 42, 3, "the turns left"},
                              {15, 35, 9, "<Any Key> when the turns or the money run out"},
                              {17, 25, 31, "the bet field"},
                              {18, 24, 32, "the result line"},
                              {20, 25, 31, "the bankroll"},
                          });
  std::vector<Place> jack = symbolCells({9, 13, 17}, "the jackpot's symbol");
  jack.insert(jack.end(), {
                              // A 35-character name, " on " and a date.
                              centred(6, 49, "the winner and the date"),
                              // "Jackpot Paid - $" and an amount of 33 characters.
                              centred(20, 49, "the amount paid"),
                              {23, 35, 9, "<Any Key>"},
                          });
  return {
      {"intro.ans", {{22, 1, 80, "row 22, for <Any Key> at column 35"}}},
      {"slot.ans", slot},
      {"jack.ans", jack},
      {"odds.ans", {centred(20, 25, "Pays a Minimum $4,000,000"), {23, 35, 9, "<Any Key>"}}},
      {"instr.ans", {{22, 35, 9, "<Any Key>"}}},
  };
}

// A screen file shown by SHOWFILE to a remote ANSI caller, mirrored locally,
// with every send kept apart and the caller's stream rendered by libvterm.
struct Shown {
  explicit Shown(const std::string& name) {
    f.remoteAnsi();
    f.link.onSend = [this](std::string_view bytes) { sends.emplace_back(bytes); };
    start = f.clock.now();
    try {
      f.door.SHOWFILE(assetPath(name), 0, 1);
    } catch (const quorel::ProgramEnd&) {
      // A page prompt that nobody answered: the door gave up on the caller.
      stopped = true;
    }
    vterm.feed(quorel::testing::cp437ForVterm(f.link.sent()));
  }

  Look local(int row, int col) const { return lookOf(f.screen.at(row, col)); }
  Look remote(int row, int col) const { return lookOf(vterm.cell(row, col)); }

  DoorFixture f;
  std::vector<std::string> sends;
  quorel::LocalTime start;
  bool stopped = false;
  VtermScreen vterm{25, 80};
};

TEST(ScreenFiles, ReachTheCallerInOnePiece) {
  for (const ScreenFile& file : screenFiles()) {
    SCOPED_TRACE(file.name);
    const std::string bytes = readAsset(file.name);
    ASSERT_GT(bytes.size(), 500u) << "missing or next to empty";
    std::string joined;
    int lines = 0;
    for (const char c : bytes) {
      if (c == '\n') ++lines;
      if (c != '\r' && c != '\n') joined += c;
    }

    Shown shown(file.name);
    // The whole file in one send, its line ends removed, and no page prompt
    // waited for a key.
    EXPECT_EQ(std::count(shown.sends.begin(), shown.sends.end(), joined + '\0'), 1)
        << "not sent as one positioned screen";
    EXPECT_FALSE(shown.stopped) << "the display waited for a key until the door gave up";
    EXPECT_EQ(shown.f.clock.now(), shown.start) << "the display waited";
    // The door takes its cursor row from the number of lines.
    EXPECT_LE(lines, 23);
    EXPECT_GE(shown.f.door.cursorRow, 1);
    EXPECT_LE(shown.f.door.cursorRow, 23);
  }
}

TEST(ScreenFiles, DrawTheSameOnBothScreensWithinTheGameArea) {
  for (const ScreenFile& file : screenFiles()) {
    SCOPED_TRACE(file.name);
    Shown shown(file.name);

    int differing = 0, drawn = 0;
    std::string first;
    for (int row = 1; row <= 23; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const Look local = shown.local(row, col);
        const Look remote = shown.remote(row, col);
        if (!isBlank(local)) ++drawn;
        if (local == remote) continue;
        if (++differing <= 5)
          first += "\n  row " + std::to_string(row) + " col " + std::to_string(col) + ": local " +
                   describe(local) + ", vterm " + describe(remote);
      }
    }
    EXPECT_EQ(differing, 0) << "cells that differ; the first:" << first;
    EXPECT_GT(drawn, 300) << "too little drawn to be the screen";

    // Column 80 makes the PC console wrap at once; rows 24 and 25 are the
    // sysop's status lines, and nothing may scroll them.
    for (int row = 1; row <= 23; ++row) {
      EXPECT_TRUE(isBlank(shown.local(row, 80))) << "local row " << row << " col 80";
      EXPECT_TRUE(isBlank(shown.remote(row, 80))) << "vterm row " << row << " col 80";
    }
    // Locally those rows hold what the door's clearing left there.
    DoorFixture cleared;
    cleared.remoteAnsi();
    cleared.door.CLRSCR(0);
    for (int row = 24; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(shown.f.screen.at(row, col), cleared.screen.at(row, col))
            << "local row " << row << " col " << col;
        EXPECT_TRUE(isBlank(shown.remote(row, col))) << "vterm row " << row << " col " << col;
      }
    }
    EXPECT_EQ(shown.vterm.linesScrolledOff(), 0);
    EXPECT_EQ(shown.vterm.bells(), 0);

    for (const Place& p : file.gameWrites) {
      for (int col = p.col; col < p.col + p.width; ++col) {
        EXPECT_TRUE(isBlank(shown.local(p.row, col)))
            << p.what << ": local row " << p.row << " col " << col << " shows "
            << describe(shown.local(p.row, col));
        EXPECT_TRUE(isBlank(shown.remote(p.row, col)))
            << p.what << ": vterm row " << p.row << " col " << col;
      }
    }
  }
}

// The cells of both screens, to compare before and after the game writes.
std::vector<Look> everyCell(const LocalScreen& screen) {
  std::vector<Look> out;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) out.push_back(lookOf(screen.at(row, col)));
  return out;
}
std::vector<Look> everyCell(const VtermScreen& vterm) {
  std::vector<Look> out;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) out.push_back(lookOf(vterm.cell(row, col)));
  return out;
}

TEST(ScreenFiles, MachineShowsTheIdleMarksTheGamePutsBack) {
  testing::GameFixture g;
  g.door.SHOWFILE(assetPath("slot.ans"), 0, 1);

  // Each payline's two pieces, in blue on black.
  struct Piece {
    int row, col, width;
  };
  const Piece pieces[] = {
      {4, 34, 2}, {4, 43, 2},  {8, 34, 2},  {8, 43, 2},  {12, 34, 2}, {12, 43, 2},  // rows
      {6, 30, 1}, {10, 30, 1}, {6, 39, 1},  {10, 39, 1}, {6, 48, 1},  {10, 48, 1},  // columns
      {6, 35, 1}, {10, 43, 1}, {10, 35, 1}, {6, 43, 1},                             // diagonals
  };
  for (const Piece& p : pieces)
    for (int col = p.col; col < p.col + p.width; ++col)
      EXPECT_EQ(int{g.screen.at(p.row, col).attr}, 0x01) << "row " << p.row << " col " << col;

  const std::vector<Look> localBefore = everyCell(g.screen);
  VtermScreen vterm(25, 80);
  vterm.feed(quorel::testing::cp437ForVterm(g.link.sent()));
  const std::vector<Look> vtermBefore = everyCell(vterm);

  // After a spin on which every line won, the game writes the idle look
  // back onto all eight lines: the picture must not change.
  for (Payline& line : g.game.machine.paylines) line.lineHit = 1;
  g.game.UNMARKLINES();
  VtermScreen after(25, 80);
  after.feed(quorel::testing::cp437ForVterm(g.link.sent()));

  int differing = 0;
  std::string first;
  const std::vector<Look> localAfter = everyCell(g.screen);
  const std::vector<Look> vtermAfter = everyCell(after);
  for (size_t i = 0; i < localAfter.size(); ++i) {
    for (const auto& [was, is, where] : {std::tuple{localBefore[i], localAfter[i], "local"},
                                         std::tuple{vtermBefore[i], vtermAfter[i], "vterm"}}) {
      if (was == is) continue;
      if (++differing <= 5)
        first += std::string("\n  ") + where + " row " + std::to_string(i / 80 + 1) + " col " +
                 std::to_string(i % 80 + 1) + ": picture " + describe(was) + ", game " +
                 describe(is);
    }
  }
  EXPECT_EQ(differing, 0) << "the idle look differs from the picture; the first:" << first;
}

// The multiples of the bet after each "x" on a row of text: "x15" is 15.
std::vector<int> multiplesOn(const std::string& row) {
  std::vector<int> out;
  for (size_t i = 0; i + 1 < row.size(); ++i) {
    if (row[i] != 'x' || (i > 0 && row[i - 1] != ' ') || !std::isdigit(uint8_t(row[i + 1])))
      continue;
    out.push_back(std::stoi(row.substr(i + 1)));
  }
  return out;
}

TEST(ScreenFiles, OddsShowWhatTheMachinePays) {
  Shown shown("odds.ans");
  const LocalScreen& screen = shown.f.screen;
  const SymbolDef& jkr = symbolDef(Symbol::JKR);
  const float w = jkr.payFactor;

  // The rows on which a line of three `text` stands, and where on it.
  struct Found {
    int row;
    size_t at;
  };
  auto rowsShowing = [&](const std::string& text) {
    std::vector<Found> out;
    for (int row = 1; row <= 23; ++row) {
      const size_t at = screen.rowText(row).find(text + " " + text + " " + text);
      if (at != std::string::npos) out.push_back({row, at});
    }
    return out;
  };
  // The wild symbol as the game's markup shows it: J and K by their colour
  // codes, R in the cell colour.
  auto expectWildLooks = [&](int row) {
    const std::string text = screen.rowText(row);
    int seen = 0;
    for (size_t at = text.find("JKR"); at != std::string::npos; at = text.find("JKR", at + 3)) {
      const int col = static_cast<int>(at) + 1;
      EXPECT_EQ(int{screen.at(row, col).attr}, quorel::markupColour('~')) << "J, row " << row;
      EXPECT_EQ(int{screen.at(row, col + 1).attr}, quorel::markupColour('^')) << "K, row " << row;
      EXPECT_EQ(int{screen.at(row, col + 2).attr}, jkr.colour) << "R, row " << row;
      ++seen;
    }
    return seen;
  };

  for (const SymbolDef& s : kSymbols) {
    if (s.payFactor == w) continue;
    SCOPED_TRACE(std::string(s.name));
    const std::string text(s.displayText);
    const std::vector<Found> found = rowsShowing(text);
    ASSERT_EQ(found.size(), 1u) << "no single row with three of the symbol";
    const int row = found[0].row;
    const std::string line = screen.rowText(row);

    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(int{screen.at(row, static_cast<int>(found[0].at) + 1 + i).attr}, s.colour)
          << "the symbol's colour";
    EXPECT_NE(line.find(text + " " + text + " JKR"), std::string::npos);
    EXPECT_NE(line.find(text + " JKR JKR"), std::string::npos);
    EXPECT_GE(expectWildLooks(row), 2);

    const float f = s.payFactor;
    const std::vector<int> pays = {static_cast<int>(lineMultiple(f, f, f)),
                                   static_cast<int>(lineMultiple(f, f, w)),
                                   static_cast<int>(lineMultiple(f, w, w))};
    EXPECT_EQ(multiplesOn(line), pays) << line;
  }

  const std::vector<Found> wild = rowsShowing("JKR");
  ASSERT_EQ(wild.size(), 1u) << "no single row with three wilds";
  EXPECT_EQ(multiplesOn(screen.rowText(wild[0].row)),
            std::vector<int>{static_cast<int>(lineMultiple(w, w, w))});
  EXPECT_GE(expectWildLooks(wild[0].row), 3);
}

}  // namespace
}  // namespace vexlot
