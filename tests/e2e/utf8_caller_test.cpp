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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/door_process.h"
#include "support/model_caller.h"
#include "support/pseudo_terminal.h"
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
using quorel::testing::utf8;
using quorel::testing::VtermScreen;

constexpr const char* kSeed = "VEXLOT_SEED=424242";

// The probe's wide glyph, as it sends it: U+4E00, two columns.
constexpr std::string_view kWideOne = "\xE4\xB8\x80";

// A visit of the door on a board's pseudo-terminal with a DOOR.SYS, for a
// caller whose terminal is `charset`.
struct Visit {
  TempDir dir;
  BoardFolders folders = makeBoardFolders(dir.path());
  PseudoTerminal pty{25, 80};
  PtyModelCaller caller;
  Child door;

  explicit Visit(TerminalCharset charset) : caller(pty, charset) {
    TempDir::write(folders.node / "DOOR.SYS", boardDoorSys());
  }
  void start(const std::vector<std::string>& switches) {
    std::vector<std::string> args = {"node1.cfg", "/FD"};
    args.insert(args.end(), switches.begin(), switches.end());
    door.addEnvironment(kSeed);
    door.start(vexlotProgram(), args, folders.game, pty.terminalFd(), -1, -1,
               dir.path() / "vexlot.err");
  }
  // The whole visit; the screens of its steps.
  std::vector<ScreenCells> play(const std::vector<VisitStep>& steps) {
    std::vector<ScreenCells> seen =
        playSteps(caller, steps, [this](const VisitStep& s) { caller.type(s.keys); });
    const std::optional<int> exit = door.wait(Steady::now() + kPatience, [&] { caller.pump(); });
    caller.pump();
    EXPECT_EQ(exit, 0) << TempDir::read(dir.path() / "vexlot.err");
    EXPECT_EQ(TempDir::read(dir.path() / "vexlot.err"), "");
    return seen;
  }
  // What the door sent from its first clear of the screen on: the visit
  // after the terminal probe.
  std::string afterTheProbe() const {
    const std::string& s = caller.model().stream();
    const size_t clear = s.find("\x1b[2J");
    return clear == std::string::npos ? "" : s.substr(clear);
  }
};

std::vector<VisitStep> theVisit() {
  std::vector<VisitStep> steps = stepsToTheMachine();
  for (auto part : {stepsOfSpins(3), stepsOfLeaving()})
    steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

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

TEST(Utf8Caller, UnicodeTerminalsSeeTheVisitACodePage437TerminalSees) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  const std::vector<VisitStep> steps = theVisit();

  Visit pc(TerminalCharset::kCp437);
  pc.start({});
  const std::vector<ScreenCells> expected = pc.play(steps);
  ASSERT_EQ(expected.size(), steps.size());
  // It answered the probe, and the door stayed with the bytes as they are.
  EXPECT_EQ(pc.caller.model().requestsAnswered(), 3) << "the ANSI question and the probe's two";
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
    Visit modern(TerminalCharset::kUtf8);
    modern.start(c.switches);
    const std::vector<ScreenCells> seen = modern.play(steps);
    ASSERT_EQ(seen.size(), steps.size());
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(cellDifferences(expected[i], seen[i]), "") << steps[i].name;

    const std::string& stream = modern.caller.model().stream();
    EXPECT_EQ(modern.caller.model().requestsAnswered(), c.requests);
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
      Visit visit(charset);
      // The board's own words, on the terminal's side of the line before the
      // door has it: written to the pseudo-terminal as the board writes.
      ASSERT_EQ(::write(visit.pty.terminalFd(), c.boardText.data(), c.boardText.size()),
                static_cast<ssize_t>(c.boardText.size()));
      ASSERT_TRUE(visit.caller.waitFor([&](const VtermScreen& s) {
        return s.cursorRow() == c.row && s.cursorCol() == c.col;
      })) << visit.caller.dump();
      const ScreenCells found = cellsOf(visit.caller.screen(), 24);
      const size_t boardBytes = visit.caller.model().stream().size();

      visit.start({});
      ASSERT_TRUE(visit.caller.waitFor(stepsToTheMachine()[0].shown)) << visit.caller.dump();
      const std::string& stream = visit.caller.model().stream();
      EXPECT_EQ(visit.caller.model().requestsAnswered(), 3);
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
