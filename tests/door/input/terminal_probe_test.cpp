// DETECTGR against terminals that answer its questions, in turn and late or
// not at all, and draw its two UTF-8 characters each in their own way: what
// it learns, how long it takes, what it sends and what it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/door_fixture.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using testing::DoorFixture;
using testing::visible;
using testing::VtermScreen;

// The door's pause: 18 timer ticks.  A wait of pauses starts at the tick
// under way, so it ends up to a tick early.
const double kPause = 18 / kTicksPerSecond;
const double kTick = 1 / kTicksPerSecond;

const std::string kRipQuestion = "\x1b[!";
const std::string kCursorQuestion = "\x1b[6n";
const std::string kShade = "\xE2\x96\x91";  // U+2591
const std::string kWide = "\xE4\xB8\x80";   // U+4E00

std::string cursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// What the door must send to learn how the terminal draws, from the
// terminal's cursor at row, col; and what puts the screen back.
std::string drawingProbe(int row, int col) {
  return cursorTo(row, std::min(col, 74)) + kShade + kCursorQuestion + kWide + kCursorQuestion;
}
std::string probeErased(int row, int col) {
  return cursorTo(row, std::min(col, 74)) + "      " + cursorTo(row, col);
}

// How far a terminal's cursor moves over the shade and the wide character.
struct Draws {
  int shade, wide;
};
constexpr Draws kUtf8Terminal{1, 2};
constexpr Draws kAmbiguousWide{2, 2};      // draws ambiguous-width characters wide
constexpr Draws kCp437Terminal{3, 3};      // three glyphs for each
constexpr Draws kReencodedForCp437{1, 1};  // the board's shade, and '?'

// A caller's terminal: each question it answers is answered that long after
// it was sent.
struct Terminal {
  std::optional<double> ripAfter = {};     // with "RIPSCRIP015400"
  std::optional<double> cursorAfter = {};  // with a cursor report
  int cursorFrom = 1;                      // the first cursor request it answers
  int cursorUpTo = 99;                     // and the last
  double laterEach = 0;                    // each report that much later than the one before
  Draws draws = kUtf8Terminal;
  int row = 24, col = 80;     // where its cursor stands
  bool split = false;         // each report in two reads
  std::string before = {};    // another answer sent ahead of each report
  std::string reportAs = {};  // a report in another form
};

// A Terminal on a fixture's line.  It follows the door's cursor moves and
// characters (nothing else of ANSI) and answers what it is asked.
class ScriptedTerminal {
 public:
  ScriptedTerminal(DoorFixture& f, const Terminal& terminal)
      : f_(f), t_(terminal), row_(terminal.row), col_(terminal.col) {
    f.link.onSend = [this](std::string_view bytes) {
      pending_ += bytes;
      for (size_t used; (used = step()) > 0;) pending_.erase(0, used);
    };
  }
  ScriptedTerminal(const ScriptedTerminal&) = delete;
  ScriptedTerminal& operator=(const ScriptedTerminal&) = delete;
  ~ScriptedTerminal() { f_.link.onSend = nullptr; }

  int row() const { return row_; }
  int col() const { return col_; }

 private:
  // Acts on the whole piece at the front of what came; 0: none is whole.
  size_t step() {
    const std::string_view p = pending_;
    if (p.empty()) return 0;
    if (p.starts_with(kRipQuestion)) {
      if (t_.ripAfter) answer(*t_.ripAfter, "RIPSCRIP015400");
      return kRipQuestion.size();
    }
    if (p[0] == '\x1b') {
      if (p.size() < 2) return 0;
      if (p[1] != '[') return 1;
      size_t end = 2;
      while (end < p.size() && (p[end] < 0x40 || p[end] > 0x7e)) ++end;
      if (end == p.size()) return 0;
      control(p.substr(2, end - 2), p[end]);
      return end + 1;
    }
    if (p.size() < 3 &&
        (std::string_view(kShade).starts_with(p) || std::string_view(kWide).starts_with(p)))
      return 0;
    if (p.starts_with(kShade)) return moveOn(t_.draws.shade, kShade.size());
    if (p.starts_with(kWide)) return moveOn(t_.draws.wide, kWide.size());
    return moveOn(1, 1);
  }
  size_t moveOn(int cells, size_t bytes) {
    col_ = std::min(col_ + cells, 80);
    return bytes;
  }
  void control(std::string_view params, char final) {
    if (final == 'n' && params == "6") {
      ++asked_;
      if (!t_.cursorAfter || asked_ < t_.cursorFrom || asked_ > t_.cursorUpTo) return;
      const double after = *t_.cursorAfter + t_.laterEach * (asked_ - 1);
      const std::string report =
          !t_.reportAs.empty() ? t_.reportAs
                               : "\x1b[" + std::to_string(row_) + ";" + std::to_string(col_) + "R";
      if (!t_.split) {
        answer(after, t_.before + report);
        return;
      }
      // A report's second part comes in a later read, with the start of the
      // next report when one follows: a terminal answers in turn.
      const double first = std::max(after, secondsUntil(sentUpTo_));
      answer(first, t_.before + report.substr(0, 3));
      answer(first + 0.01, report.substr(3));
      sentUpTo_ = f_.clock.now() + std::chrono::round<std::chrono::microseconds>(
                                       std::chrono::duration<double>(first + 0.01));
    } else if (final == 'H' || final == 'f') {
      const size_t semicolon = params.find(';');
      row_ = std::stoi(std::string(params.substr(0, semicolon)));
      col_ = std::stoi(std::string(params.substr(semicolon + 1)));
    }
  }
  double secondsUntil(LocalTime at) const {
    return std::chrono::duration<double>(at - f_.clock.now()).count();
  }
  void answer(double after, std::string bytes) {
    f_.script.callerSends(std::chrono::duration<double>(after), std::move(bytes));
  }

  DoorFixture& f_;
  Terminal t_;
  int row_, col_;
  int asked_ = 0;
  std::string pending_;
  LocalTime sentUpTo_{};  // when the last part of a split report comes
};

// Nothing of any answer is left to reach the game as keys, now or later.
void expectNoAnswerLeft(DoorFixture& f) {
  EXPECT_FALSE(f.door.link().COMREADY()) << "nothing of the answers is left for the game";
  f.script.callerSends(std::chrono::seconds(5), "\r");
  f.door.GETINPUT({});
  EXPECT_EQ(visible(f.door.inputLine), "") << "no part of an answer reached the game as keys";
}

TEST(Detectgr, OneRoundTripForAnAnsweringTerminal) {
  // Each answers where it stands, 24;80, and draws as a UTF-8 terminal:
  // an ANSI one is asked how it draws, one round trip more.
  struct Case {
    const char* name;
    Terminal terminal;
    int16_t ripMode, ansiMode;
    double seconds, within;
    int cursorQuestions;
  };
  const Case cases[] = {
      {"ANSI, answering at once", {.cursorAfter = 0.02}, 0, -1, 0.04, 0, 1},
      {"RIP, answering both in turn", {.ripAfter = 0.02, .cursorAfter = 0.03}, 1, -1, 0.03, 0, 1},
      {"ANSI, half a second late", {.cursorAfter = 0.5}, 0, -1, 1.0, 0, 1},
      {"RIP, half a second late", {.ripAfter = 0.5, .cursorAfter = 0.51}, 1, -1, 0.51, 0, 1},
      {"silent: a pause for RIP, two for the cursor, two more asked again",
       {},
       0,
       0,
       5 * kPause,
       kTick,
       2},
      {"RIP with no cursor report: no longer than asking one after the other",
       {.ripAfter = 0.1},
       1,
       0,
       0.1 + 4 * kPause,
       2 * kTick,
       2},
      {"ANSI answering only when asked again",
       {.cursorAfter = 0.02, .cursorFrom = 2},
       0,
       -1,
       3 * kPause + 0.04,
       kTick,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.ansiMode.value = 0;
    ScriptedTerminal terminal(f, c.terminal);
    const LocalTime start = f.clock.now();
    f.door.DETECTGR();
    EXPECT_EQ(f.door.session.ripMode.value, c.ripMode);
    EXPECT_EQ(f.door.session.ansiMode.value, c.ansiMode);
    EXPECT_NEAR(f.secondsSince(start), c.seconds, c.within + 1e-6);
    std::string asked = kRipQuestion;
    for (int i = 0; i < c.cursorQuestions; ++i) asked += kCursorQuestion;
    const bool drawn = c.ansiMode == -1 && c.ripMode == 0;
    if (drawn) asked += drawingProbe(24, 80) + probeErased(24, 80);
    EXPECT_EQ(visible(f.link.sent()), visible(asked)) << "the questions, in their order";
    EXPECT_EQ(f.door.callerLine().encoding(),
              drawn ? CallerEncoding::kUtf8 : CallerEncoding::kCp437);
    EXPECT_EQ(f.door.callerLine().ripTerminal(), c.ripMode == 1)
        << "a RIP terminal's line sends the glyphs it swallows as others";
    expectNoAnswerLeft(f);
  }
}

TEST(Detectgr, HowTheTerminalDrawsChoosesTheEncoding) {
  struct Case {
    const char* name;
    Terminal terminal;
    CallerEncoding encoding;
    double seconds, within;
    int row = 5, col = 12;  // where a board left its prompt
  };
  const double kBoth = 0.04;  // two round trips of 0.02 s
  const double kSilent = 0.02 + 2 * kPause;
  const Case cases[] = {
      {"UTF-8: the shade one cell, the wide character two",
       {.draws = kUtf8Terminal},
       CallerEncoding::kUtf8,
       kBoth,
       0},
      {"UTF-8 drawing ambiguous widths wide",
       {.draws = kAmbiguousWide},
       CallerEncoding::kUtf8,
       kBoth,
       0},
      {"code page 437: three glyphs each",
       {.draws = kCp437Terminal},
       CallerEncoding::kCp437,
       kBoth,
       0},
      {"a board that encodes the door's UTF-8 again for code page 437",
       {.draws = kReencodedForCp437},
       CallerEncoding::kUtf8HighHalf,
       kBoth,
       0},
      {"the shade one cell, the wide character three",
       {.draws = {1, 3}},
       CallerEncoding::kCp437,
       kBoth,
       0},
      {"the shade two cells, the wide character one",
       {.draws = {2, 1}},
       CallerEncoding::kCp437,
       kBoth,
       0},
      {"the shade three cells, the wide character two",
       {.draws = {3, 2}},
       CallerEncoding::kCp437,
       kBoth,
       0},
      {"silent to the drawing probe: two pauses at most",
       {.cursorUpTo = 1},
       CallerEncoding::kCp437,
       kSilent,
       kTick},
      {"only the shade's report: one cell is UTF-8",
       {.cursorUpTo = 2, .draws = kUtf8Terminal},
       CallerEncoding::kUtf8,
       kSilent,
       kTick},
      {"only the shade's report: two cells is UTF-8",
       {.cursorUpTo = 2, .draws = kAmbiguousWide},
       CallerEncoding::kUtf8,
       kSilent,
       kTick},
      {"only the shade's report: three cells is code page 437",
       {.cursorUpTo = 2, .draws = kCp437Terminal},
       CallerEncoding::kCp437,
       kSilent,
       kTick},
      {"every report in two reads, the next one's start with the end of the last",
       {.split = true},
       CallerEncoding::kUtf8,
       0.07,
       0},
      {"another answer ahead of each report is no report",
       {.before = "\x1b[?1;2R"},
       CallerEncoding::kUtf8,
       kBoth,
       0},
      {"each report later than the one before: both waited for",
       {.laterEach = 0.3},
       CallerEncoding::kUtf8,
       0.64,
       0},
      {"the cursor near the row's end: drawn from column 74, put back at 80",
       {.draws = kCp437Terminal},
       CallerEncoding::kCp437,
       kBoth,
       0,
       24,
       80},
      {"the cursor at column 74", {}, CallerEncoding::kUtf8, kBoth, 0, 3, 74},
      {"the cursor at home", {}, CallerEncoding::kUtf8, kBoth, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    Terminal t = c.terminal;
    t.cursorAfter = 0.02;
    t.row = c.row;
    t.col = c.col;
    ScriptedTerminal terminal(f, t);
    const LocalTime start = f.clock.now();
    f.door.DETECTGR();
    EXPECT_EQ(f.door.callerLine().encoding(), c.encoding);
    EXPECT_NEAR(f.secondsSince(start), c.seconds, c.within + 1e-6);
    EXPECT_EQ(visible(f.link.sent()),
              visible(kRipQuestion + kCursorQuestion + drawingProbe(t.row, t.col) +
                      probeErased(t.row, t.col)));
    EXPECT_EQ(f.link.bursts(), 2) << "the questions, then the whole drawing probe";
    EXPECT_EQ(visible(f.link.held()), visible(probeErased(t.row, t.col)))
        << "the erasing goes in one burst, after the answers";
    EXPECT_EQ(terminal.row(), t.row) << "the cursor put back";
    EXPECT_EQ(terminal.col(), t.col);
    if (c.encoding != CallerEncoding::kCp437) {
      EXPECT_EQ(f.screen.rowText(25).substr(53, 5), encodingLabel(c.encoding))
          << "the status line shows the new encoding";
    }
    expectNoAnswerLeft(f);
  }
}

TEST(Detectgr, WhenTheDrawingProbeIsNotSent) {
  struct Case {
    const char* name;
    std::function<void(DoorFixture&)> set;
    Terminal terminal;
    std::string sent;
    CallerEncoding encoding;
  };
  const std::string questions = kRipQuestion + kCursorQuestion;
  const Case cases[] = {
      {"local play",
       [](DoorFixture& f) { f.local(); },
       {.cursorAfter = 0.02},
       "",
       CallerEncoding::kCp437},
      {"UTF-8 chosen on the command line",
       [](DoorFixture& f) {
         f.door.encodingFromCommandLine = true;
         f.door.callerLine().setEncoding(CallerEncoding::kUtf8);
       },
       {.cursorAfter = 0.02, .draws = kCp437Terminal},
       questions,
       CallerEncoding::kUtf8},
      {"code page 437 chosen on the command line",
       [](DoorFixture& f) { f.door.encodingFromCommandLine = true; },
       {.cursorAfter = 0.02},
       questions,
       CallerEncoding::kCp437},
      {"no cursor report: not ANSI",
       [](DoorFixture&) {},
       {},
       questions + kCursorQuestion,
       CallerEncoding::kCp437},
      {"a RIP terminal",
       [](DoorFixture&) {},
       {.ripAfter = 0.02, .cursorAfter = 0.03},
       questions,
       CallerEncoding::kCp437},
      {"an answer with no place in it",
       [](DoorFixture&) {},
       {.cursorAfter = 0.02, .reportAs = "\x1b[R"},
       questions,
       CallerEncoding::kCp437},
      {"a place that is no number",
       [](DoorFixture&) {},
       {.cursorAfter = 0.02, .reportAs = "\x1b[2x;1R"},
       questions,
       CallerEncoding::kCp437},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    c.set(f);
    ScriptedTerminal terminal(f, c.terminal);
    f.door.DETECTGR();
    EXPECT_EQ(visible(f.link.sent()), visible(c.sent));
    EXPECT_EQ(f.door.callerLine().encoding(), c.encoding);
    EXPECT_EQ(terminal.row(), 24);
    EXPECT_EQ(terminal.col(), 80);
  }
}

// A board that decodes the door's output as UTF-8 (/UTF8BOARD) turns raw
// code page 437 into '?': a terminal that tells the probe nothing gets the
// upper half as UTF-8 there, which such a board gives a code-page-437
// caller back as the bytes themselves.  What the terminal does say stands,
// and the door asks exactly what it asks without the switch.
TEST(Detectgr, BehindABoardThatDecodesUtf8ATerminalThatSaysNothingGetsUtf8h) {
  struct Case {
    const char* name;
    Terminal terminal;
    CallerEncoding without, with;
    std::function<void(DoorFixture&)> set = [](DoorFixture&) {};
  };
  const Case cases[] = {
      {"no cursor report at all", {}, CallerEncoding::kCp437, CallerEncoding::kUtf8HighHalf},
      {"a RIP terminal, which is not asked how it draws",
       {.ripAfter = 0.02, .cursorAfter = 0.03},
       CallerEncoding::kCp437,
       CallerEncoding::kUtf8HighHalf},
      {"silent to the drawing probe",
       {.cursorAfter = 0.02, .cursorUpTo = 1},
       CallerEncoding::kCp437,
       CallerEncoding::kUtf8HighHalf},
      {"a report with no place in it",
       {.cursorAfter = 0.02, .reportAs = "\x1b[R"},
       CallerEncoding::kCp437,
       CallerEncoding::kUtf8HighHalf},
      {"a UTF-8 caller, found",
       {.cursorAfter = 0.02},
       CallerEncoding::kUtf8,
       CallerEncoding::kUtf8},
      {"a code-page-437 caller the board encodes for, found",
       {.cursorAfter = 0.02, .draws = kReencodedForCp437},
       CallerEncoding::kUtf8HighHalf,
       CallerEncoding::kUtf8HighHalf},
      {"three glyphs each: what the terminal says stands",
       {.cursorAfter = 0.02, .draws = kCp437Terminal},
       CallerEncoding::kCp437,
       CallerEncoding::kCp437},
      {"code page 437 chosen on the command line",
       {},
       CallerEncoding::kCp437,
       CallerEncoding::kCp437,
       [](DoorFixture& f) { f.door.encodingFromCommandLine = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string asked[2];
    double seconds[2];
    for (const bool board : {false, true}) {
      DoorFixture f;
      f.remoteAnsi();
      c.set(f);
      f.door.boardDecodesUtf8 = board;
      ScriptedTerminal terminal(f, c.terminal);
      const LocalTime start = f.clock.now();
      f.door.DETECTGR();
      seconds[board] = f.secondsSince(start);
      asked[board] = f.link.sent();
      const CallerEncoding encoding = board ? c.with : c.without;
      EXPECT_EQ(f.door.callerLine().encoding(), encoding) << (board ? "with" : "without");
      if (encoding != CallerEncoding::kCp437) {
        EXPECT_EQ(f.screen.rowText(25).substr(53, 5), encodingLabel(encoding))
            << "the status line shows the new encoding";
      }
      expectNoAnswerLeft(f);
    }
    EXPECT_EQ(visible(asked[1]), visible(asked[0])) << "the same questions";
    EXPECT_EQ(seconds[1], seconds[0]) << "in the same time";
  }
}

// After a RIP answer the caller's line sends a sun the terminal draws; the
// local screen keeps the sun, and every other caller gets the byte.
TEST(Detectgr, ARipTerminalIsSentASunItDraws) {
  struct Case {
    const char* name;
    Terminal terminal;
    std::string sent;
  };
  const Case cases[] = {
      {"a RIP terminal", {.ripAfter = 0.02, .cursorAfter = 0.03}, "***"},
      {"an ANSI terminal", {.cursorAfter = 0.02, .draws = kCp437Terminal}, "\x0F\x0F\x0F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    ScriptedTerminal terminal(f, c.terminal);
    f.door.DETECTGR();
    f.link.take();
    f.door.DISPTEXT("\x0F\x0F\x0F", {.fg = 11, .row = 5, .col = 10});
    const std::string sent = f.link.take();
    EXPECT_NE(sent.find(c.sent), std::string::npos) << visible(sent);
    EXPECT_EQ(sent.find(c.sent == "***" ? "\x0F" : "*"), std::string::npos) << visible(sent);
    EXPECT_EQ(f.screen.rowText(5).substr(9, 3), "\x0F\x0F\x0F") << "the local screen's suns";
  }
}

TEST(Detectgr, AStatusLineHiddenFromTheSysopIsNotDrawn) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.session.localDisplay.value = 0;
  ScriptedTerminal terminal(f, {.cursorAfter = 0.02});
  f.door.DETECTGR();
  EXPECT_EQ(f.door.callerLine().encoding(), CallerEncoding::kUtf8);
  EXPECT_EQ(f.screen.rowText(25), std::string(80, ' '));
}

// The caller's screen as libvterm shows it, cell by cell, and its cursor.
struct ScreenState {
  std::vector<VtermScreen::CellView> cells;
  int row, col;

  explicit ScreenState(const VtermScreen& screen)
      : row(screen.cursorRow()), col(screen.cursorCol()) {
    for (int r = 1; r <= screen.rows(); ++r)
      for (int c = 1; c <= screen.cols(); ++c) cells.push_back(screen.cell(r, c));
  }
};

void expectSameScreen(const ScreenState& now, const ScreenState& before, int cols) {
  EXPECT_EQ(now.row, before.row);
  EXPECT_EQ(now.col, before.col);
  for (size_t i = 0; i < before.cells.size(); ++i) {
    const auto& a = now.cells[i];
    const auto& b = before.cells[i];
    const bool same = a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold &&
                      a.blink == b.blink && a.reverse == b.reverse && a.underline == b.underline;
    EXPECT_TRUE(same) << "row " << i / static_cast<size_t>(cols) + 1 << " column "
                      << i % static_cast<size_t>(cols) + 1 << ": U+" << std::hex
                      << static_cast<uint32_t>(a.ch) << ", was U+" << static_cast<uint32_t>(b.ch);
  }
}

// The probe's bytes as a board that decodes the door's UTF-8 and encodes it
// for a code-page-437 terminal passes them on: the shade has a code, the
// wide character none.
std::string reencodedForCp437(std::string_view bytes) {
  std::string out(bytes);
  for (size_t at; (at = out.find(kShade)) != std::string::npos;) out.replace(at, 3, "\xB0");
  for (size_t at; (at = out.find(kWide)) != std::string::npos;) out.replace(at, 3, "?");
  return testing::cp437ForVterm(out);
}

TEST(Detectgr, TheCallersScreenIsLeftAsTheProbeFoundIt) {
  struct Kind {
    const char* name;
    std::string (*asTheTerminalGetsIt)(std::string_view);
    CallerEncoding encoding;
  };
  const Kind kinds[] = {
      {"a UTF-8 terminal", [](std::string_view b) { return std::string(b); },
       CallerEncoding::kUtf8},
      // Every byte a glyph of its own: the shade and the wide character
      // are three cells each.
      {"a code-page-437 terminal", [](std::string_view b) { return testing::cp437ForVterm(b); },
       CallerEncoding::kCp437},
      {"a code-page-437 terminal behind a board that encodes again", reencodedForCp437,
       CallerEncoding::kUtf8HighHalf},
  };
  struct Board {
    const char* name;
    std::string screen;
  };
  const Board boards[] = {
      {"a prompt after a menu",
       "\x1b[2J\x1b[1;1H\x1b[1;33;44m Main menu \x1b[0m\r\n\r\n"
       "\x1b[36m[D]\x1b[0moors  \x1b[36m[G]\x1b[0moodbye\r\n\r\nCommand: "},
      {"the cursor placed near a row's end",
       "\x1b[2J\x1b[24;1H\x1b[32mNode 1\x1b[0m\x1b[23;1HPress a key\x1b[24;78H"},
      {"a full screen of text, the cursor on the last row",
       [] {
         std::string s = "\x1b[2J\x1b[1;1H";
         for (int r = 1; r <= 24; ++r) s += "Line " + std::to_string(r) + " of the bulletin\r\n";
         return s + "More? ";
       }()},
  };
  for (const auto& kind : kinds) {
    for (const auto& board : boards) {
      SCOPED_TRACE(std::string(kind.name) + ", " + board.name);
      VtermScreen vterm(25, 80, true);
      vterm.feed(kind.asTheTerminalGetsIt(board.screen));
      const ScreenState before(vterm);

      DoorFixture f;
      f.remoteAnsi();
      // The terminal draws what it is sent and answers each cursor request
      // with where its cursor then stands.
      f.link.onSend = [&](std::string_view bytes) {
        for (size_t from = 0; from < bytes.size();) {
          const size_t ask = bytes.find(kCursorQuestion, from);
          const size_t end = ask == std::string_view::npos ? bytes.size() : ask;
          vterm.feed(kind.asTheTerminalGetsIt(bytes.substr(from, end - from)));
          if (ask == std::string_view::npos) break;
          f.script.callerSends(std::chrono::milliseconds(20),
                               "\x1b[" + std::to_string(vterm.cursorRow()) + ";" +
                                   std::to_string(vterm.cursorCol()) + "R");
          from = ask + kCursorQuestion.size();
        }
      };
      f.door.DETECTGR();
      EXPECT_EQ(f.door.callerLine().encoding(), kind.encoding);
      expectSameScreen(ScreenState(vterm), before, vterm.cols());
      f.link.onSend = nullptr;
    }
  }
}

}  // namespace
}  // namespace quorel
