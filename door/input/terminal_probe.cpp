// DETECTGR: asks the caller's terminal whether it takes RIP graphics and ANSI,
// and then how it draws UTF-8.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "door/terminal/caller_encoding.h"
#include "door/terminal/escape_tokenizer.h"
#include "door/text/ascii.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

// A RIP terminal answers "RIPSCRIP" and six characters of version.
bool ripAnswerComplete(const std::string& answer) {
  const size_t at = answer.find("RIPSCRIP");
  return at != std::string::npos && answer.size() >= at + 14;
}

// An ANSI terminal answers the cursor-position request with ESC [ row ; col R.
bool cursorReportComplete(const std::string& answer) {
  const size_t at = answer.find('[');
  return at != std::string::npos && answer.find('R', at) != std::string::npos;
}

bool ripOrCursorAnswered(const std::string& answer) {
  return cursorReportComplete(answer) || ripAnswerComplete(answer);
}

struct CursorReport {
  int row, col;
};

// A number of a report: one to four digits.  More than four is no screen's
// place.
std::optional<int> reportNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (!isAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Every well-formed ESC [ row ; col R in `answer`, in order.  Only these are
// read as places: a terminal's other answers, a RIP version or a key typed
// meanwhile must not be taken for one.
std::vector<CursorReport> cursorReports(std::string_view answer) {
  struct Reports : EscapeSink {
    std::vector<CursorReport> found;
    void sequence(const EscapeSequence& seq) {
      if (seq.introducer != '[' || seq.final != 'R') return;
      const std::string_view params = seq.kept();
      const size_t semicolon = params.find(';');
      if (seq.length > params.size() || semicolon == std::string_view::npos) return;
      const std::optional<int> row = reportNumber(params.substr(0, semicolon));
      const std::optional<int> col = reportNumber(params.substr(semicolon + 1));
      if (row && col) found.push_back({*row, *col});
    }
  } reports;
  EscapeTokenizer tokenizer(EscapeTokenizer::Mode::kInput);
  tokenizer.feed(answer, reports);
  return reports.found;
}

bool twoCursorReports(const std::string& answer) {
  return cursorReports(answer).size() >= 2;
}

std::string cursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// Each probe character takes at most three cells (three CP437 glyphs); from
// column 74 they still end before the row's last, where a terminal would
// hold its cursor or wrap.
constexpr int kProbeCells = 6;
constexpr int kLastProbeColumn = 80 - kProbeCells;
// U+2591, a shade: one cell on a UTF-8 terminal, two where ambiguous widths
// are drawn wide, three glyphs on a code-page-437 one.
constexpr std::string_view kShade = "\xE2\x96\x91";
// U+4E00: two cells on a UTF-8 terminal; a board that re-encodes UTF-8 for a
// code-page-437 caller has no code for it and puts one '?'.
constexpr std::string_view kWide = "\xE4\xB8\x80";

// What the cursor's moves over the two characters say of the terminal.
// `reports` are those that came after the probe drawn from `at`; none: they
// say nothing (no report, or none on the probe's row).
std::optional<CallerEncoding> encodingFromReports(const std::vector<CursorReport>& reports,
                                                  CursorReport at) {
  if (reports.empty() || reports[0].row != at.row) return std::nullopt;
  const int shade = reports[0].col - at.col;
  const bool shadeAsUtf8 = shade == 1 || shade == 2;
  if (reports.size() == 1) return shadeAsUtf8 ? CallerEncoding::kUtf8 : CallerEncoding::kCp437;
  if (reports[1].row != at.row) return CallerEncoding::kCp437;
  const int wide = reports[1].col - reports[0].col;
  if (shadeAsUtf8 && wide == 2) return CallerEncoding::kUtf8;
  if (shade == 1 && wide == 1) return CallerEncoding::kUtf8HighHalf;
  return CallerEncoding::kCp437;
}

}  // namespace

void Door::readProbeAnswer(std::string& answer, LocalTime deadline,
                           bool (*complete)(const std::string&)) {
  link().flush();  // the question is on its way before its answer is looked for
  for (;;) {
    while (link().COMREADY()) answer += static_cast<char>(link().COMREAD());
    // Stopping early is safe only once the whole answer is in; a part left
    // behind would reach the game as keys.
    if (complete(answer) || clock_.now() >= deadline || carrierLostAfterLook()) break;
    waitForInput(deadline);
  }
  trace(TraceKind::kProbe, answer);
}

void Door::DETECTGR() {
  if (session.localMode.value == 1) {
    session.ansiMode.value = -1;
    return;
  }
  // Both questions at once, so that an answering terminal costs one round
  // trip.  A RIP terminal answers them in turn: whatever comes before the
  // cursor report is the whole RIP answer.  The report is waited for as long
  // as the two questions took one after the other (a pause for RIP, two for
  // the cursor), or two pauses from a RIP answer that is in.
  link().COMPURGE();
  link().COMSEND(ESC + "[!");
  link().COMSEND(ESC + "[6n");
  const LocalTime reportDue = pausesFromNow(3);
  std::string answer;
  readProbeAnswer(answer, reportDue, ripOrCursorAnswered);
  if (!cursorReportComplete(answer) && ripAnswerComplete(answer))
    readProbeAnswer(answer, std::min(reportDue, pausesFromNow(2)), cursorReportComplete);
  const size_t report = answer.find('[');
  if (upperAscii(answer.substr(0, report)).find("RIP") != std::string::npos) {
    session.ripMode.value = 1;
    callerLine().setRipTerminal(true);
  }

  // The encoding the probe found; none: the terminal did not say, and the
  // bytes go as the board between can pass them on.  The command line's
  // choice stands whatever the terminal says.
  const auto takeEncoding = [this](std::optional<CallerEncoding> found) {
    if (encodingFromCommandLine) return;
    const CallerEncoding encoding =
        found.value_or(boardDecodesUtf8 ? CallerEncoding::kUtf8HighHalf : CallerEncoding::kCp437);
    if (encoding == callerLine().encoding()) return;
    callerLine().setEncoding(encoding);
    if (mirrorsLocally()) STATLINE();
  };

  if (report == std::string::npos) {
    // A second request, alone, for a terminal that let the first go by.
    link().COMPURGE();
    link().COMSEND(ESC + "[6n");
    answer.clear();
    readProbeAnswer(answer, pausesFromNow(2), cursorReportComplete);
    if (answer.find('[') == std::string::npos) {
      checkCarrierEvent();
      takeEncoding(std::nullopt);
      return;
    }
  }
  session.ansiMode.value = -1;
  link().COMPURGE();

  // How it draws UTF-8, told by how far the cursor moves over two
  // characters.  A RIP terminal draws its own fonts and is not asked.
  if (encodingFromCommandLine) return;
  const std::vector<CursorReport> found = cursorReports(answer);
  if (session.ripMode.value == 1 || found.empty() || found[0].row < 1 || found[0].col < 1) {
    takeEncoding(std::nullopt);
    return;
  }
  const CursorReport cursor = found[0];
  // Drawn from where the cursor stands, which on a board's screen is blank,
  // and held back far enough that a row's end never wraps the probe.
  const CursorReport at{cursor.row, std::min(cursor.col, kLastProbeColumn)};

  // All in one burst, so that the terminal costs one round trip more.  The
  // line is still in code page 437: the UTF-8 goes out as it is written.
  link().COMSEND(cursorTo(at.row, at.col));
  link().COMSEND(kShade);
  link().COMSEND(ESC + "[6n");
  link().COMSEND(kWide);
  link().COMSEND(ESC + "[6n");
  answer.clear();
  readProbeAnswer(answer, pausesFromNow(2), twoCursorReports);
  // The caller's screen as the probe found it.
  link().COMSEND(cursorTo(at.row, at.col) + std::string(kProbeCells, ' ') +
                 cursorTo(cursor.row, cursor.col));
  link().COMPURGE();

  takeEncoding(encodingFromReports(cursorReports(answer), at));
}

}  // namespace quorel
