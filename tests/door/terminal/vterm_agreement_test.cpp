// The local screen against libvterm, a terminal emulator that shares no code
// with the door, on real ANSI art: every cell's glyph and colours and the
// cursor must agree.
//
// The two follow different machines where a row fills column 80: the DOS
// console moves to the next row at once, a VT100 (libvterm) waits with a
// pending wrap for the next character, so a CR LF, a cursor move or the end of
// the bytes right after column 80 leaves them a row apart.  ESC[2J homes the
// cursor on DOS and not on a VT100.  The art below is chosen, or cut, where
// neither shows:
//
//   x84_xk-polit.ans       whole: ESC[2J only as its first bytes, with the
//                          cursor home already; ESC[A and ESC[C placing text
//                          over lines already drawn; no row reaches column 80.
//   ansilove_bs-alove.ans  whole: 59 CR LF lines, so the whole screen scrolls
//                          35 times; bold on the default colour; codes 0, 1,
//                          18 and 25 shown as glyphs.
//   ansilove_rad-love.ans  its first 103 lines: ESC[2J at home, ESC[A on most
//                          lines.  Line 104 writes column 80 after
//                          ESC[A ESC[77C and goes on with ESC[14C, which DOS
//                          counts from the next row and a VT100 from column
//                          80 of the same one.
//   ansilove_andyh-ansilove.ans  all but its last character: no line ends at
//                          all, every row is ended by the wrap, which agrees
//                          as long as a character follows; the last one fills
//                          column 80 of row 25, where DOS scrolls at once.
//
// Left out: the rest of the art in realdata/ans ends rows that fill column 80
// with a line end (wwiv_lpsearch's first row, fil-ping, cbn-ansilove, MATRIX)
// or uses ESC[A ESC[79C to draw in column 80 (wwiv_welcome, sph_love);
// x84_callers3 and x84_shd-surv agree too but show nothing the four do not.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "door/terminal/cp437.h"
#include "door/terminal/local_screen.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using testing::VtermScreen;

// The art as a board shows it: up to the first character 26, after which
// comes the SAUCE record, and no further than `keep` bytes when given.
std::string readArt(const std::string& name, size_t keep) {
  std::ifstream in(std::string(VEXLOT_REALDATA_DIR) + "/ans/" + name, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  bytes = bytes.substr(0, bytes.find('\x1a'));
  if (keep != 0) bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

// A cell's look, in one line for a readable failure: the glyph, then the
// colours as ANSI palette indexes (8-15 bright) and blink.
std::string look(char32_t glyph, int fg, int bg, bool blink) {
  char text[64];
  std::snprintf(text, sizeof text, "U+%04X fg %d bg %d%s", static_cast<unsigned>(glyph), fg, bg,
                blink ? " blink" : "");
  return text;
}

// PC colour order (blue = 1) to ANSI order (red = 1); the swap is its own
// inverse.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string lookOf(Cell c) {
  const int fg = kPcToAnsi[c.attr & 7] + (c.attr & 8);
  const int bg = kPcToAnsi[(c.attr >> 4) & 7];
  return look(cp437ToUnicode(c.ch), fg, bg, (c.attr & 0x80) != 0);
}

std::string lookOf(const VtermScreen::CellView& c) {
  int fg = c.fg < 0 ? 7 : c.fg;
  int bg = c.bg < 0 ? 0 : c.bg;
  // Bold is the bright colour, as a PC shows it.  libvterm's own
  // bold-is-bright setting is not used: it turns bold on the default colour
  // into plain light grey.
  if (c.bold && fg < 8) fg += 8;
  if (c.reverse) {
    // A PC cannot show a bright background; the brightness stays in front.
    const int was = fg;
    fg = bg + (was & 8);
    bg = was & 7;
  }
  return look(c.ch, fg, bg, c.blink);
}

TEST(VtermAgreement, RealArtLooksTheSameOnBoth) {
  struct Art {
    const char* file;
    size_t keep;  // bytes kept, 0 for all (see above for why)
  };
  const Art arts[] = {
      {"x84_xk-polit.ans", 0},
      {"ansilove_bs-alove.ans", 0},
      {"ansilove_rad-love.ans", 6315},  // the start of line 104
      {"ansilove_andyh-ansilove.ans", 4537},
  };
  for (const Art& art : arts) {
    SCOPED_TRACE(art.file);
    const std::string bytes = readArt(art.file, art.keep);
    ASSERT_GT(bytes.size(), 1000u) << "art not found or cut short";

    LocalScreen ours;
    ours.writeCons(bytes);
    VtermScreen vterm;
    vterm.feed(testing::cp437ForVterm(bytes, /*nulIsAGlyph=*/true));

    int differing = 0, drawn = 0;
    std::string first;
    for (int row = 1; row <= LocalScreen::kRows; ++row) {
      for (int col = 1; col <= LocalScreen::kCols; ++col) {
        const std::string want = lookOf(vterm.cell(row, col));
        const std::string got = lookOf(ours.at(row, col));
        if (ours.at(row, col).ch != ' ') ++drawn;
        if (want == got) continue;
        if (++differing <= 5) {
          first += "\n  row " + std::to_string(row) + " col " + std::to_string(col) + ": vterm " +
                   want + ", local " + got;
        }
      }
    }
    EXPECT_EQ(differing, 0) << "cells that differ; the first:" << first;
    EXPECT_GT(drawn, 200) << "too little drawn for the comparison to mean much";
    EXPECT_EQ(ours.cursorRow(), vterm.cursorRow());
    EXPECT_EQ(ours.cursorCol(), vterm.cursorCol());
  }
}

}  // namespace
}  // namespace quorel
