// The caller's line in UTF-8: the door's code-page-437 bytes out, the
// caller's UTF-8 in.
#include "door/terminal/utf8_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "door/terminal/cp437.h"
#include "door/terminal/local_screen.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using testing::utf8;
using namespace std::string_literals;

const std::string kCan = "\x18";

std::string translated(std::string_view cp437, CallerEncoding encoding = CallerEncoding::kUtf8) {
  Utf8Output output;
  output.setEncoding(encoding);
  std::string out;
  output.append(cp437, out);
  return out;
}

std::string decoded(std::string_view in) {
  Utf8Input input;
  std::string out;
  input.feed(in, out);
  return out;
}

// Well-formed UTF-8, by the rules of the Unicode standard's table 3-7.
bool wellFormed(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto b = static_cast<uint8_t>(text[at]);
    size_t length = 1;
    uint8_t low = 0x80, high = 0xBF;
    if (b < 0x80) {
      ++at;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (at + length > text.size()) return false;
    for (size_t i = 1; i < length; ++i) {
      const auto c = static_cast<uint8_t>(text[at + i]);
      if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return false;
    }
    at += length;
  }
  return true;
}

struct Case {
  const char* name;
  std::string in;
  std::string out;
};

// Every case once whole, once cut in two at every place, once a byte at a
// time: the state carried between calls must give the same bytes.
template <typename Feed>
void expectSplitsAgree(const Case& c, Feed feed) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(feed({c.in}), c.out);
  for (size_t cut = 1; cut < c.in.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    EXPECT_EQ(feed({c.in.substr(0, cut), c.in.substr(cut)}), c.out);
  }
  std::vector<std::string> bytes;
  for (const char b : c.in) bytes.emplace_back(1, b);
  EXPECT_EQ(feed(bytes), c.out) << "a byte at a time";
}

std::string outputOf(const std::vector<std::string>& pieces, CallerEncoding encoding) {
  Utf8Output output;
  output.setEncoding(encoding);
  std::string out;
  for (const auto& piece : pieces) output.append(piece, out);
  return out;
}

std::string inputOf(const std::vector<std::string>& pieces) {
  Utf8Input input;
  std::string out;
  for (const auto& piece : pieces) input.feed(piece, out);
  return out;
}

TEST(Utf8OutputTest, GlyphsControlsAndSequences) {
  const Case cases[] = {
      {"the machine's symbols", "\x01\x0F\x06", utf8(U'☺') + utf8(U'☼') + utf8(U'♠')},
      {"shades and the full block", "\xB0\xB1\xB2\xDB", "░▒▓█"},
      {"box lines", "\xC9\xCD\xBB\xBA\xC4\xB3\xC8\xBC", "╔═╗║─│╚╝"},
      {"half blocks", "\xDC\xDF\xDD\xDE", "▄▀▌▐"},
      {"letters and the last blank", "caf\x82 \xE1\xFF", "café ß\u00A0"},
      {"the house at 127", "\x7F", "⌂"},
      {"controls the console obeys", "a\a\bb\tc\r\n"s + '\0' + "d", "a\a\bb\tc\r\n"s + '\0' + "d"},
      {"controls the console shows", "\x0B\x0C\x18\x1A\x1C", "♂♀↑→∟"},
      {"colour", "\x1b[1;33;44mGold\x1b[0m", "\x1b[1;33;44mGold\x1b[0m"},
      {"cursor moves", "\x1b[12;40H\x1b[5C\x1b[2A\x1b[10D", "\x1b[12;40H\x1b[5C\x1b[2A\x1b[10D"},
      {"clear, save and restore", "\x1b[2J\x1b[s\x1b[K\x1b[u", "\x1b[2J\x1b[s\x1b[K\x1b[u"},
      {"modes with a marker", "\x1b[?25l\x1b[=7h", "\x1b[?25l\x1b[=7h"},
      {"glyphs right around a sequence", "\xB0\x1b[31m\xB1\x1b[0m\x01",
       "░\x1b[31m▒\x1b[0m" + utf8(U'☺')},
      {"ESC and one other byte",
       "\x1b"
       "7\xB0\x1b"
       "8",
       "\x1b"
       "7░\x1b"
       "8"},
      {"a second ESC starts again", "\x1b\x1b[1m\xDB", "\x1b\x1b[1m█"},
      {"a control inside a sequence acts", "\x1b[1\r;33m\xDB", "\x1b[1\r;33m█"},
      {"a high byte ends a sequence and shows", "\x1b[1\xB0m", "\x1b[1" + kCan + "░m"},
      {"a glyph control inside a sequence shows",
       "\x1b[1;3\x01"
       "1m",
       "\x1b[1;3" + kCan + utf8(U'☺') + "\x1b[1;31m"},
      {"after ESC a control acts", "\x1b\r", "\x1b" + kCan + "\r"},
      {"after ESC a glyph shows", "\x1b\xB0\x1b\x01", "\x1b" + kCan + "░\x1b" + kCan + utf8(U'☺')},
  };
  for (const Case& c : cases) {
    expectSplitsAgree(c, [](const std::vector<std::string>& pieces) {
      return outputOf(pieces, CallerEncoding::kUtf8);
    });
  }
}

TEST(Utf8OutputTest, HighHalfTranslatesOnlyCodesFrom128) {
  const Case cases[] = {
      {"the machine's symbols stay", "\x01\x0F\x06", "\x01\x0F\x06"},
      {"the house stays", "\x7F", "\x7F"},
      {"box lines", "\xC9\xCD\xBB", "╔═╗"},
      {"the last blank", "\xFF", "\u00A0"},
      {"sequences and controls", "\x1b[1;33m\xB0\r\n\x1b[K", "\x1b[1;33m░\r\n\x1b[K"},
      // The board gives the byte back as it was: no cancel.
      {"a high byte inside a sequence", "\x1b[1\xB0m", "\x1b[1░m"},
  };
  for (const Case& c : cases) {
    expectSplitsAgree(c, [](const std::vector<std::string>& pieces) {
      return outputOf(pieces, CallerEncoding::kUtf8HighHalf);
    });
  }
}

TEST(Utf8OutputTest, Cp437SendsEveryByteAsItIs) {
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  EXPECT_EQ(translated(every, CallerEncoding::kCp437), every);
}

// Whatever the door writes, the caller's terminal gets well-formed UTF-8,
// and telnet never finds an IAC in it.
TEST(Utf8OutputTest, EveryByteInEveryStateGivesWellFormedUtf8) {
  for (const auto encoding : {CallerEncoding::kUtf8, CallerEncoding::kUtf8HighHalf}) {
    for (const std::string state : {"", "\x1b", "\x1b[", "\x1b[1;"}) {
      for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(std::string(encodingLabel(encoding)) + " after " +
                     std::to_string(state.size()) + " bytes, code " + std::to_string(code));
        const std::string out = translated(state + static_cast<char>(code) + "m", encoding);
        EXPECT_TRUE(wellFormed(out));
        EXPECT_EQ(out.find('\xFF'), std::string::npos);
      }
    }
  }
}

TEST(Utf8OutputTest, ASequenceTooLongToKeepLosesOnlyTheGlyph) {
  const std::string params(40, '1');
  EXPECT_EQ(translated("\x1b[" + params + "\x01m\xB0"), "\x1b[" + params + "m░");
}

TEST(Utf8OutputTest, AChangeOfEncodingForgetsAHalfReadSequence) {
  Utf8Output output;
  output.setEncoding(CallerEncoding::kUtf8);
  std::string out;
  output.append("\x1b[1", out);
  output.setEncoding(CallerEncoding::kCp437);
  output.setEncoding(CallerEncoding::kUtf8);
  out.clear();
  output.append("\x01", out);
  EXPECT_EQ(out, utf8(U'☺')) << "taken for a glyph control inside a CSI";
}

// Every code the caller's terminal is sent as UTF-8 comes back as the code
// when the caller types its character.
TEST(Utf8LineTest, EveryHighCodeGoesOutAndComesBack) {
  for (int code = 0x80; code < 0x100; ++code) {
    SCOPED_TRACE(code);
    const std::string byte(1, static_cast<char>(code));
    EXPECT_EQ(decoded(translated(byte)), byte);
  }
}

// libvterm, a terminal that shares no code with the door, shows the same
// whether it gets the door's translation or the code page's glyphs made
// independently.  Each code is put in a cell of its own, an "x" after it to
// show where an obeyed control left the cursor, in a colour of its row; then
// the high half once more as a stream of text with the colours changing in
// it.
TEST(Utf8OutputTest, ATerminalShowsWhatACodePage437TerminalWould) {
  std::string text = "\x1b[2J";
  for (int code = 0; code < 256; ++code) {
    if (code == 0x1B) continue;
    const int row = 1 + code / 16;
    const int col = 1 + (code % 16) * 4;
    text += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    if (code % 16 == 0) text += "\x1b[0;" + std::to_string(31 + row % 7) + "m";
    text += static_cast<char>(code);
    text += 'x';
  }
  text += "\x1b[18;1H";
  for (int code = 0x80; code < 0x100; ++code) {
    if (code % 32 == 0) text += "\r\n\x1b[1;" + std::to_string(41 + code % 6) + "m";
    text += static_cast<char>(code);
  }

  testing::VtermScreen ours;
  ours.feed(translated(text));
  testing::VtermScreen reference;
  reference.feed(testing::cp437ForVterm(text));
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ours.rowText(row), reference.rowText(row));
    for (int col = 1; col <= 80; ++col) {
      const auto a = ours.cell(row, col), b = reference.cell(row, col);
      EXPECT_EQ(a.fg, b.fg) << "col " << col;
      EXPECT_EQ(a.bg, b.bg) << "col " << col;
      EXPECT_EQ(a.bold, b.bold) << "col " << col;
    }
  }
  EXPECT_EQ(ours.bells(), 1);
  EXPECT_EQ(reference.bells(), 1);
  EXPECT_EQ(ours.cursorRow(), reference.cursorRow());
  EXPECT_EQ(ours.cursorCol(), reference.cursorCol());
  // The comparison means something only if the cells were drawn.
  EXPECT_EQ(ours.cell(1, 5).ch, U'☺');
  EXPECT_EQ(ours.cell(1, 6).ch, U'x');
  EXPECT_EQ(ours.cell(13, 53).ch, U'═');
  EXPECT_EQ(ours.cell(20, 17).ch, U'░');
}

// Broken sequences, which the console driver reads its own way: the
// caller's terminal shows what the local screen shows.
TEST(Utf8OutputTest, BrokenSequencesLookTheSameOnTheTerminalAndTheLocalScreen) {
  const Case cases[] = {
      {"a high byte ends a sequence", "AB\x1b[1\xB0mC", ""},
      {"a glyph control inside a colour", "AB\x1b[1\x01mC", ""},
      {"a glyph control inside a cursor move", "A\x1b[2\x0B;5HB", ""},
      {"a glyph control after a parameter",
       "A\x1b[1;3\x1A"
       "1mB",
       ""},
      {"a carriage return after ESC", "XYZ\x1b\rA", ""},
      {"a glyph control after ESC",
       "A\x1b\x01"
       "B",
       ""},
      {"a high byte after ESC",
       "A\x1b\xB0"
       "B",
       ""},
      {"ESC ESC", "A\x1b\x1b[1mB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen local;
    local.writeCons(c.in);
    testing::VtermScreen terminal;
    terminal.feed(translated(c.in));
    for (int row = 1; row <= 3; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(terminal.rowText(row), cp437ToUtf8(local.rowText(row)));
      for (int col = 1; col <= 8; ++col) {
        const bool bright = (local.at(row, col).attr & 0x08) != 0;
        EXPECT_EQ(terminal.cell(row, col).bold, bright) << "col " << col;
      }
    }
    EXPECT_EQ(terminal.cursorRow(), local.cursorRow());
    EXPECT_EQ(terminal.cursorCol(), local.cursorCol());
  }
}

TEST(Utf8InputTest, CharactersOfTheCodePageAndTheRest) {
  const Case cases[] = {
      {"ASCII, controls and sequences pass", "Hi 7\r\n\x1b[A\x7F\b"s + '\0',
       "Hi 7\r\n\x1b[A\x7F\b"s + '\0'},
      {"e acute", "caf\xC3\xA9", "caf\x82"},
      {"a shade", "\xE2\x96\x91", "\xB0"},
      {"a double line", "\xE2\x95\x90", "\xCD"},
      {"sharp s and sigma", "\xC3\x9F\xCE\xA3", "\xE1\xE4"},
      {"the blank at 255", "\xC2\xA0", "\xFF"},
      {"a smiling face is never typed as code 1",
       "a\xE2\x98\xBA"
       "b",
       "ab"},
      {"the house is never code 127", "\xE2\x8C\x82", ""},
      {"euro sign: not in the code page",
       "\xE2\x82\xAC"
       "5",
       "5"},
      {"four bytes: not in the code page", "\xF0\x9F\x98\x80!", "!"},
  };
  for (const Case& c : cases) expectSplitsAgree(c, inputOf);
}

TEST(Utf8InputTest, WhatIsNotUtf8IsDropped) {
  const Case cases[] = {
      {"a stray continuation",
       "a\xA9"
       "b\x80\xBF",
       "ab"},
      {"overlong two bytes",
       "\xC0\xAF\xC1\xBF"
       "a",
       "a"},
      {"overlong three bytes", "\xE0\x83\xA9\xE0\x80\xAF", ""},
      {"overlong four bytes", "\xF0\x80\x83\xA9\xF0\x82\x82\xAC", ""},
      {"a surrogate",
       "\xED\xA0\x80\xED\xBF\xBF"
       "a",
       "a"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", ""},
      {"bytes that begin nothing",
       "\xF5\x80\xF8\xFE\xFF"
       "a",
       "a"},
      {"cut short by ASCII",
       "\xC3"
       "a\xE2\x96"
       "b",
       "ab"},
      {"cut short by a new character", "\xE2\x96\xC3\xA9", "\x82"},
      {"cut short, then a continuation",
       "\xE2\x96"
       "a\x91",
       "a"},
      {"too many continuations", "\xC3\xA9\xA9", "\x82"},
  };
  for (const Case& c : cases) expectSplitsAgree(c, inputOf);
}

TEST(Utf8InputTest, HalfACharacterWaitsForTheRest) {
  Utf8Input input;
  std::string out;
  input.feed("x\xE2\x96", out);
  EXPECT_EQ(out, "x");
  input.feed("\x91", out);
  EXPECT_EQ(out, "x\xB0");
}

}  // namespace
}  // namespace quorel
