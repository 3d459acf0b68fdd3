// The built vexlot under /FD on a pseudo-terminal, for callers whose
// terminals take UTF-8 and for one that takes code page 437.  Each terminal
// is libvterm answering the door's cursor-position requests where its cursor
// really is, so the door's look at how far a glyph moves the cursor meets a
// real terminal's answer.  The same visit (the same keys, the same
// VEXLOT_SEED) must show the same glyphs in the same cells on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/terminal/cp437.h"
#include "support/door_process.h"
#include "support/model_caller.h"
#include "support/pseudo_terminal.h"
#include "support/pty_visit.h"
#include "support/temp_dir.h"
#include "support/terminal_model.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vexlot::testing;
using quorel::testing::cellDifferences;
using quorel::testing::cellsOf;
using quorel::testing::PseudoTerminal;
using quorel::testing::ScreenCells;
using quorel::testing::TerminalCharset;
using quorel::testing::TerminalModel;
using quorel::testing::TerminalTraits;
using quorel::testing::utf8;
using quorel::testing::VtermScreen;

// The probe's wide glyph, as it sends it: U+4E00, two columns.
constexpr std::string_view kWideOne = "\xE4\xB8\x80";

bool has(std::string_view stream, std::string_view bytes) {
  return stream.find(bytes) != std::string_view::npos;
}

// Whether `bytes` is well-formed UTF-8 from end to end.
bool wellFormedUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const size_t length = b < 0x80                ? 1
                          : b >= 0xC2 && b < 0xE0 ? 2
                          : b >= 0xE0 && b < 0xF0 ? 3
                          : b >= 0xF0 && b < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// The glyphs every caller must see on the way: the machine's symbols, the
// box drawing and the shades of the screens.
struct Glyph {
  char cp437;
  char32_t unicode;
};
constexpr Glyph kGlyphs[] = {
    {'\x01', U'\u263A'},  // ☺
    {'\x0F', U'\u263C'},  // ☼
    {'\x06', U'\u2660'},  // ♠
    {'\xC4', U'\u2500'},  // ─
    {'\xCD', U'\u2550'},  // ═
    {'\xBA', U'\u2551'},  // ║
    {'\xB0', U'\u2591'},  // ░
    {'\xDB', U'\u2588'},  // █
};

bool anyShows(const std::vector<ScreenCells>& screens, char32_t glyph) {
  for (const ScreenCells& screen : screens)
    for (const VtermScreen::CellView& cell : screen.cells)
      if (cell.ch == glyph) return true;
  return false;
}

// A board between the door and a code-page-437 caller that decodes what
// the door sends as UTF-8 and encodes it again for the caller, as ENiGMA½
// does with `encoding: utf8`: codes below 128 stay as they are, a character
// with a code in the upper half becomes that code, and anything else (a
// control code's glyph, a byte that is no UTF-8) becomes '?'.
class Utf8DecodingBoard {
 public:
  std::string pass(std::string_view door) {
    std::string in = held_ + std::string(door);
    held_.clear();
    std::string out;
    for (size_t i = 0; i < in.size();) {
      const auto b = static_cast<uint8_t>(in[i]);
      if (b < 0x80) {
        out += in[i++];
        continue;
      }
      const size_t length = b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : 0;
      if (length == 0) {
        out += '?';
        ++i;
        continue;
      }
      if (i + length > in.size()) {  // the rest comes in the next read
        held_ = in.substr(i);
        break;
      }
      char32_t u = b & (length == 2 ? 0x1F : 0x0F);
      size_t k = 1;
      for (; k < length && (static_cast<uint8_t>(in[i + k]) & 0xC0) == 0x80; ++k)
        u = (u << 6) | (static_cast<uint8_t>(in[i + k]) & 0x3F);
      if (k < length) {
        out += '?';
        i += k;
        continue;
      }
      const std::optional<uint8_t> code = quorel::unicodeToCp437(u);
      out += code && *code >= 0x80 ? static_cast<char>(*code) : '?';
      i += length;
    }
    return out;
  }

 private:
  std::string held_;  // a character cut between two reads
};

// A caller on the board's pseudo-terminal behind such a board.
class CallerBehindUtf8Board final : public ModelCaller {
 public:
  CallerBehindUtf8Board(PseudoTerminal& pty, TerminalTraits traits)
      : ModelCaller(TerminalCharset::kCp437, std::move(traits)), pty_(pty) {}
  void type(std::string_view keys) override { pty_.type(keys); }
  // What the door sent, before the board.
  const std::string& doorStream() const { return door_; }

 private:
  std::string receive(std::chrono::milliseconds patience) override {
    const std::string got = pty_.drain(patience);
    door_ += got;
    return board_.pass(got);
  }
  void answer(std::string_view answers) override { pty_.type(answers); }

  PseudoTerminal& pty_;
  Utf8DecodingBoard board_;
  std::string door_;
};

int cellsShowing(const std::vector<ScreenCells>& screens, bool (*shows)(char32_t)) {
  int n = 0;
  for (const ScreenCells& screen : screens)
    for (const VtermScreen::CellView& cell : screen.cells) n += shows(cell.ch) ? 1 : 0;
  return n;
}
// Box drawing, blocks and shades, U+2500 to U+259F.
bool boxBlockOrShade(char32_t ch) {
  return ch >= U'\u2500' && ch <= U'\u259F';
}
bool questionMark(char32_t ch) {
  return ch == U'?';
}

// The screen's rows end to end: a terminal that answers no cursor report is
// no ANSI caller, and the door's text runs on from row to row.
std::string screenText(const VtermScreen& s) {
  std::string all;
  for (int r = 1; r <= s.rows(); ++r) all += s.rowText(r);
  return all;
}

// The visit of a caller the door does not take for ANSI: its screens as
// they are, the prompts where the text has got to.
std::vector<VisitStep> aPlainVisit() {
  const auto has = [](std::string text) {
    return [text](const VtermScreen& s) { return screenText(s).find(text) != std::string::npos; };
  };
  return {
      {"the intro", "", has("ny Key>")},
      {"the jackpot screen", " ", has("Paid - $0<Any Key>")},
      {"the standings", " ", has("Play or Quit")},
      {"the machine", "P", has("Quit   25500000")},
      // The turns left and the bankroll run together after the result.
      {"a spin", "100\r",
       [](const VtermScreen& s) {
         return std::regex_search(screenText(s), std::regex(" {3}24[0-9]{3},[0-9]{3}"));
       }},
      {"the final scoreboard", "Q\r", has("<More>")},
      {"the way back", " ", has("Returning To Test BBS")},
  };
}

// A caller whose terminal answers no cursor report, behind a board that
// decodes the door's output as UTF-8: told so by /UTF8BOARD, the door sends
// the upper half as UTF-8, and the caller sees what the same terminal sees
// on a board that passes the bytes as they are; without it, raw code page
// 437 reaches the board as no UTF-8 and every block and shade is a '?'.
TEST(Utf8Caller, BehindABoardThatDecodesUtf8ACallerWhoAnswersNothingSeesEveryGlyph) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  using namespace std::chrono_literals;
  const TerminalTraits silent{.answersCursor = false};
  const std::vector<VisitStep> steps = aPlainVisit();

  struct Case {
    const char* name;
    std::vector<std::string> switches;
    bool sameScreens;
  };
  const Case cases[] = {
      {"told by /UTF8BOARD", {"/UTF8BOARD"}, true},
      {"not told", {}, false},
  };
  // The probe's waits come first (a pause for RIP, two for the cursor, two
  // more), the same seconds on every visit: the three doors start together
  // and sit through them side by side.
  PtyVisit plain(TerminalCharset::kCp437, silent);
  std::vector<CallerBehindUtf8Board*> behind(std::size(cases), nullptr);
  std::vector<std::unique_ptr<PtyVisit>> visits;
  for (size_t i = 0; i < std::size(cases); ++i)
    visits.push_back(std::make_unique<PtyVisit>([&, i](PseudoTerminal& pty) {
      auto caller = std::make_unique<CallerBehindUtf8Board>(pty, silent);
      behind[i] = caller.get();
      return caller;
    }));
  plain.start({});
  for (size_t i = 0; i < std::size(cases); ++i) visits[i]->start(cases[i].switches);
  std::vector<ModelCaller*> callers = {&plain.caller()};
  for (const auto& visit : visits) callers.push_back(&visit->caller());
  const auto deadline = Steady::now() + 15s;
  std::vector<bool> introShown(callers.size(), false);
  while (std::count(introShown.begin(), introShown.end(), false) > 0 && Steady::now() < deadline)
    for (size_t i = 0; i < callers.size(); ++i)
      if (!introShown[i]) introShown[i] = callers[i]->waitFor(steps[0].shown, 0ms);
  for (size_t i = 0; i < callers.size(); ++i)
    ASSERT_TRUE(introShown[i]) << i << "\n" << callers[i]->dump();

  const std::vector<ScreenCells> expected = plain.play(steps);
  ASSERT_EQ(expected.size(), steps.size());
  EXPECT_EQ(plain.caller().model().requestsAnswered(), 0);
  EXPECT_GT(cellsShowing({expected[0]}, boxBlockOrShade), 500)
      << "the intro's boxes, blocks and shades";
  for (const Glyph& g : kGlyphs)
    EXPECT_TRUE(anyShows(expected, g.unicode)) << "U+" << std::hex << uint32_t(g.unicode);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    PtyVisit& visit = *visits[i];
    SCOPED_TRACE(c.name);
    if (c.sameScreens) {
      const std::vector<ScreenCells> seen = visit.play(steps);
      ASSERT_EQ(seen.size(), steps.size());
      for (size_t step = 0; step < seen.size(); ++step)
        EXPECT_EQ(cellDifferences(expected[step], seen[step]), "") << steps[step].name;
      EXPECT_TRUE(wellFormedUtf8(behind[i]->doorStream())) << "all of it UTF-8 to the board";
    } else {
      const ScreenCells intro = cellsOf(visit.caller().screen(), 24);
      EXPECT_GT(cellsShowing({intro}, questionMark), 500) << "the intro's blocks as '?'";
      EXPECT_EQ(cellsShowing({intro}, boxBlockOrShade), 0);
    }
  }
}

TEST(Utf8Caller, UnicodeTerminalsSeeTheVisitACodePage437TerminalSees) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  const std::vector<VisitStep> steps = theVisit();

  PtyVisit pc(TerminalCharset::kCp437);
  pc.start({});
  const std::vector<ScreenCells> expected = pc.play(steps);
  ASSERT_EQ(expected.size(), steps.size());
  // It answered the probe, and the door stayed with the bytes as they are.
  EXPECT_EQ(pc.caller().model().requestsAnswered(), 3) << "the ANSI question and the probe's two";
  const std::string pcStream = pc.afterTheProbe();
  for (const Glyph& g : kGlyphs) {
    EXPECT_TRUE(anyShows(expected, g.unicode))
        << "the visit shows U+" << std::hex << static_cast<uint32_t>(g.unicode);
    EXPECT_TRUE(has(pcStream, std::string(1, g.cp437)))
        << "code " << static_cast<int>(static_cast<uint8_t>(g.cp437));
    EXPECT_FALSE(has(pcStream, utf8(g.unicode)))
        << "code " << static_cast<int>(static_cast<uint8_t>(g.cp437));
  }

  struct Case {
    const char* name;
    std::vector<std::string> switches;
    int requests;  // the terminal's answers the door asked for
  };
  const Case cases[] = {
      {"found by the probe", {}, 3},
      {"named on the command line (/UTF8)", {"/UTF8"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyVisit modern(TerminalCharset::kUtf8);
    modern.start(c.switches);
    const std::vector<ScreenCells> seen = modern.play(steps);
    ASSERT_EQ(seen.size(), steps.size());
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(cellDifferences(expected[i], seen[i]), "") << steps[i].name;

    const std::string& stream = modern.caller().model().stream();
    EXPECT_EQ(modern.caller().model().requestsAnswered(), c.requests);
    EXPECT_EQ(has(stream, kWideOne), c.requests == 3) << "the probe's wide glyph";
    EXPECT_TRUE(wellFormedUtf8(stream)) << "UTF-8 from end to end";
    const std::string after = modern.afterTheProbe();
    for (const Glyph& g : kGlyphs) {
      EXPECT_TRUE(has(after, utf8(g.unicode)))
          << "U+" << std::hex << static_cast<uint32_t>(g.unicode);
      if (static_cast<uint8_t>(g.cp437) < 0x20) {
        EXPECT_FALSE(has(after, std::string(1, g.cp437)))
            << "a control code's glyph never goes as the control: " << int(g.cp437);
      }
    }
  }
}

// A board has written to the caller's screen before the door starts; the
// door's look at the terminal draws and asks where the board's text ends,
// and must leave that text and the cursor as they were for the intro's
// clear to find them.
TEST(Utf8Caller, TheProbeLeavesTheCallersScreenAsFound) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  struct Case {
    const char* name;
    std::string boardText;
    int row, col;  // where the text leaves the cursor
  };
  const Case cases[] = {
      {"after a line of the board's", "\x1b[2J\x1b[HWelcome back, Jane\r\nLoading Vexlot ...", 2,
       19},
      {"at the start of a row", "\x1b[2J\x1b[HNode 1\r\nDoor: Vexlot\r\n", 3, 1},
      {"low on the screen, half way along",
       "\x1b[2J\x1b[22;1H\xE2\x94\x80\xE2\x94\x80 Vexlot \xE2\x94\x80\xE2\x94\x80\x1b[23;40H>>", 23,
       42},
  };
  for (const TerminalCharset charset : {TerminalCharset::kUtf8, TerminalCharset::kCp437}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (charset == TerminalCharset::kUtf8 ? ", UTF-8" : ", code page 437"));
      PtyVisit visit(charset);
      // The board's own words, on the terminal's side of the line before the
      // door has it: written to the pseudo-terminal as the board writes.
      ASSERT_EQ(::write(visit.pty.terminalFd(), c.boardText.data(), c.boardText.size()),
                static_cast<ssize_t>(c.boardText.size()));
      ASSERT_TRUE(visit.caller().waitFor([&](const VtermScreen& s) {
        return s.cursorRow() == c.row && s.cursorCol() == c.col;
      })) << visit.caller().dump();
      const ScreenCells found = cellsOf(visit.caller().screen(), 24);
      const size_t boardBytes = visit.caller().model().stream().size();

      visit.start({});
      ASSERT_TRUE(visit.caller().waitFor(stepsToTheMachine()[0].shown)) << visit.caller().dump();
      const std::string& stream = visit.caller().model().stream();
      EXPECT_EQ(visit.caller().model().requestsAnswered(), 3);
      const size_t clear = stream.find("\x1b[2J", boardBytes);
      ASSERT_NE(clear, std::string::npos);
      TerminalModel before(charset);
      before.feed(stream.substr(0, clear));
      EXPECT_EQ(cellDifferences(found, cellsOf(before.screen(), 24)), "");
      EXPECT_EQ(before.screen().cursorRow(), c.row);
      EXPECT_EQ(before.screen().cursorCol(), c.col);
    }
  }
}

}  // namespace
}  // namespace vexlot
