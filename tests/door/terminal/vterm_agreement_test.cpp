// The local screen against libvterm, a terminal emulator that shares no code
// with the door, on the game's own screens and on screens made to stress it:
// every cell's glyph and colours and the cursor must agree.
//
// The two follow different machines where a row fills column 80: the DOS
// console moves to the next row at once, a VT100 (libvterm) waits with a
// pending wrap for the next character, so a CR LF, a cursor move or the end of
// the bytes right after column 80 leaves them a row apart.  ESC[2J homes the
// cursor on DOS and not on a VT100.  The screens keep off both (see
// support/stress_screens.h); two more differences are bridged or left out:
//
//   ESC[s and ESC[u  save and restore the cursor on DOS and on BBS terminals,
//                    but libvterm takes ESC[s for setting the left and right
//                    margins.  It gets ESC 7 and ESC 8 in their place, which
//                    restore the pen as well: the screen sets the pen again
//                    after each restore.
//   SGR 2 and 6      faint turns bright off on the DOS console, rapid blink
//                    blinks; libvterm knows neither, so no screen uses them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "door/terminal/cp437.h"
#include "door/terminal/local_screen.h"
#include "support/fixture_files.h"
#include "support/stress_screens.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using testing::VtermScreen;

// ESC[s and ESC[u as libvterm knows them: ESC 7 and ESC 8.
std::string withVt100SaveAndRestore(std::string bytes) {
  for (const auto& [dos, vt100] : {std::pair{'s', '7'}, std::pair{'u', '8'}}) {
    const std::string from = {'\x1b', '[', dos};
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at))
      bytes.replace(at, from.size(), std::string{'\x1b', vt100});
  }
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

TEST(VtermAgreement, EveryScreenLooksTheSameOnBoth) {
  struct Screen {
    const char* name;
    std::string bytes;
  };
  const Screen screens[] = {
      {"instr.ans", testing::assetScreen("instr.ans")},
      {"intro.ans", testing::assetScreen("intro.ans")},
      {"jack.ans", testing::assetScreen("jack.ans")},
      {"odds.ans", testing::assetScreen("odds.ans")},
      {"slot.ans", testing::assetScreen("slot.ans")},
      {"a long scroll", testing::scrollingScreen()},
      {"rows ended only by the wrap", testing::wrappingScreen()},
      {"every colour and attribute", testing::colourScreen()},
      {"cursor moves past every edge", testing::edgeScreen()},
      {"saved places, bare LF line ends", testing::savedCursorScreen()},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    // As a board shows it: up to the first character 26, after which comes
    // the SAUCE record.
    const std::string bytes = screen.bytes.substr(0, screen.bytes.find('\x1a'));
    ASSERT_GT(bytes.size(), 500u) << "screen not found or cut short";

    LocalScreen ours;
    ours.writeCons(bytes);
    VtermScreen vterm;
    vterm.feed(testing::cp437ForVterm(withVt100SaveAndRestore(bytes), /*nulIsAGlyph=*/true));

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
