// The machine on the screen: cells, payline marks and their bells, the
// flash, and the status fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace vexlot {
namespace {

using quorel::LocalScreen;
using testing::GameFixture;

const std::string E = "\x1b";

struct Place {
  int row, col;
};

// Where each payline's two pieces stand, top row to rising diagonal, with
// their drawn and idle characters (code page 437).
struct Mark {
  Place piece1, piece2;
  std::string drawn, idle;
};
const Mark kMarks[8] = {
    {{4, 34}, {4, 43}, "\xC4\xC4", "\xB0\xB0"},
    {{8, 34}, {8, 43}, "\xC4\xC4", "\xB0\xB0"},
    {{12, 34}, {12, 43}, "\xC4\xC4", "\xB0\xB0"},
    {{6, 30}, {10, 30}, "\xB3", "\xDB"},
    {{6, 39}, {10, 39}, "\xB3", "\xDB"},
    {{6, 48}, {10, 48}, "\xB3", "\xDB"},
    {{6, 35}, {10, 43}, "\\", "\xB0"},
    {{10, 35}, {6, 43}, "/", "\xB0"},
};

// Writes a piece into the screen the way slot.ans holds it.
void put(LocalScreen& s, Place at, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    s.put(at.row, at.col + static_cast<int>(i), {static_cast<uint8_t>(text[i]), attr});
}

// What the screen shows at a piece, as text and one attribute per character.
struct Shown {
  std::string text;
  std::vector<uint8_t> attrs;
  friend bool operator==(const Shown&, const Shown&) = default;
};
Shown shownAt(const LocalScreen& s, Place at, size_t width) {
  Shown shown;
  for (size_t i = 0; i < width; ++i) {
    const quorel::Cell c = s.at(at.row, at.col + static_cast<int>(i));
    shown.text += static_cast<char>(c.ch);
    shown.attrs.push_back(c.attr);
  }
  return shown;
}
Shown look(const std::string& text, uint8_t attr) {
  return {text, std::vector<uint8_t>(text.size(), attr)};
}

// The picture's idle marks, as slot.ans shows them.
void drawIdleMarks(LocalScreen& s) {
  for (const Mark& m : kMarks) {
    put(s, m.piece1, m.idle, 0x01);
    put(s, m.piece2, m.idle, 0x01);
  }
}

int count(const std::string& haystack, char needle) {
  return static_cast<int>(std::count(haystack.begin(), haystack.end(), needle));
}

TEST(Drawcells, EachCellShowsItsSymbolInItsColour) {
  GameFixture f;
  f.nextWindow("FSP 7$B JFS");
  f.game.TAKEBET("1");
  struct Expected {
    std::string text;
    std::vector<uint8_t> attrs;
  };
  const Expected face{"\x01\x01\x01", {0x0D, 0x0D, 0x0D}};
  const Expected sun{"\x0F\x0F\x0F", {0x0B, 0x0B, 0x0B}};
  const Expected spade{"\x06\x06\x06", {0x0A, 0x0A, 0x0A}};
  const Expected cells[9] = {
      face,
      sun,
      spade,
      {"777", {0x09, 0x09, 0x09}},
      {"$$$", {0x0E, 0x0E, 0x0E}},
      {"BAR", {0x0C, 0x0C, 0x0C}},
      {"JKR", {0x09, 0x0C, 0x0A}},  // J bright blue, K bright red, R the cell colour
      face,
      sun,
  };
  const Place places[9] = {{4, 29}, {4, 38},  {4, 47},  {8, 29}, {8, 38},
                           {8, 47}, {12, 29}, {12, 38}, {12, 47}};
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(shownAt(f.screen, places[k], 3), (Shown{cells[k].text, cells[k].attrs}));
  }
}

TEST(Flashcell, SixSymbolsWithSunAndSpadeInEachOthersColours) {
  GameFixture f;
  f.game.FLASHCELL(8, 38);
  const std::string at = E + "[8;38f";
  const std::string end = E + "[0m";
  EXPECT_EQ(quorel::testing::visible(f.link.sent()),
            quorel::testing::visible(at + E + "[1;35;40m\x01\x01\x01" + end +  //
                                     at + E + "[1;32;40m\x0F\x0F\x0F" + end +  // sun in green
                                     at + E + "[1;36;40m\x06\x06\x06" + end +  // spade in cyan
                                     at + E + "[1;34;40m777" + end +           //
                                     at + E + "[1;33;40m$$$" + end +           //
                                     at + E + "[1;31;40mBAR" + end));
}

TEST(Marklines, WinningLinesAreMarkedAndTheOthersStayIdle) {
  GameFixture f;
  drawIdleMarks(f.screen);
  f.nextWindow("777 FJF SPS");  // the top and middle rows win
  f.game.TAKEBET("1");
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    const Mark& m = kMarks[i];
    const Shown expected = i < 2 ? look(m.drawn, 0x0E) : look(m.idle, 0x01);
    EXPECT_EQ(shownAt(f.screen, m.piece1, m.drawn.size()), expected);
    EXPECT_EQ(shownAt(f.screen, m.piece2, m.drawn.size()), expected);
  }
  EXPECT_EQ(count(f.link.sent(), '\a'), 2) << "one bell per winning line";
  EXPECT_NE(f.link.sent().find(E + "[8;43f" + E + "[1;33;40m\xC4\xC4" + E + "[0m\a"),
            std::string::npos)
      << "the bell follows the second piece";
}

TEST(Unmarklines, TheNextAnswerRestoresExactlyTheIdleLook) {
  GameFixture f;
  drawIdleMarks(f.screen);
  f.nextWindow("BBB BBB BBB");  // every line wins
  f.game.TAKEBET("1");
  f.game.SETTLESPIN();
  LocalScreen::Cells expected = f.screen.cells();
  LocalScreen idle;
  drawIdleMarks(idle);
  for (const Mark& m : kMarks)
    for (const Place& p : {m.piece1, m.piece2})
      for (size_t i = 0; i < m.idle.size(); ++i) {
        const size_t at = static_cast<size_t>((p.row - 1) * 80 + p.col - 1) + i;
        expected[at] = idle.cells()[at];
      }

  // Two refused answers in a row: the marks go, the cells and the result stay.
  for (int answer = 0; answer < 2; ++answer) {
    SCOPED_TRACE(answer);
    f.game.TAKEBET("-1");
    EXPECT_TRUE(f.screen.cells() == expected);
  }
}

TEST(Marklines, Bells) {
  struct Case {
    const char* name;
    bool local;
    int16_t comPort;
    int16_t beepOn;
    int callerBells, localBells;
  };
  const Case cases[] = {
      {"a remote caller hears one bell per line, the sysop none", false, 1, 1, 8, 0},
      {"beep off: silence", false, 1, 0, 0, 0},
      {"local play rings the local bell", true, 0, 1, 0, 8},
      {"local play with beep off: silence", true, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture f;
    if (c.local) f.local();
    f.door.session.comPort = c.comPort;
    f.game.beepOn = c.beepOn;
    f.nextWindow("BBB BBB BBB");
    f.game.TAKEBET("1");
    EXPECT_EQ(count(f.link.sent(), '\a'), c.callerBells);
    EXPECT_EQ(f.screen.takeBells(), c.localBells);
  }
}

TEST(Marklines, AllEightLinesInTheirOrder) {
  GameFixture f;
  f.nextWindow("BBB BBB BBB");
  f.game.TAKEBET("1");
  // The place sent just before each bell: the second piece of each line.
  std::vector<std::string> belled;
  const std::string& sent = f.link.sent();
  for (size_t bell = sent.find('\a'); bell != std::string::npos; bell = sent.find('\a', bell + 1)) {
    const size_t at = sent.rfind(E + "[", sent.rfind("f", bell));
    belled.push_back(sent.substr(at + 2, sent.find('f', at) - at - 2));
  }
  EXPECT_EQ(belled, (std::vector<std::string>{"4;43", "8;43", "12;43", "10;30", "10;39", "10;48",
                                              "10;43", "6;43"}));
}

TEST(Showstatus, TurnsLeftAndBankroll) {
  GameFixture f;
  f.game.turnsLeft = 10;
  f.game.liveBankrollText = "500000";  // a new player's, before the first spin
  f.game.SHOWSTATUS();
  f.game.turnsLeft = 9;
  f.game.SHOWSTATUS();
  EXPECT_EQ(shownAt(f.screen, {15, 42}, 3), (Shown{"9  ", {0x0B, 0x0F, 0x0F}}))
      << "the old count is blanked first";
  EXPECT_EQ(shownAt(f.screen, {20, 25}, 6), look("500000", 0x0E));
}

}  // namespace
}  // namespace vexlot
