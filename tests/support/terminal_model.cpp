#include "support/terminal_model.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace quorel::testing {

namespace {

constexpr std::string_view kRequest = "\x1b[6n";
constexpr std::string_view kRipRequest = "\x1b[!";

// How many bytes at the end of `text` could be the start of a request (the
// RIP question starts as the cursor's does).
size_t requestStartAtEnd(std::string_view text) {
  for (size_t n = std::min(text.size(), kRequest.size() - 1); n > 0; --n)
    if (text.substr(text.size() - n) == kRequest.substr(0, n)) return n;
  return 0;
}

std::string describe(const VtermScreen::CellView& c) {
  char text[96];
  std::snprintf(text, sizeof text, "U+%04X fg %d bg %d%s%s%s%s", static_cast<unsigned>(c.ch), c.fg,
                c.bg, c.bold ? " bold" : "", c.blink ? " blink" : "", c.reverse ? " reverse" : "",
                c.underline ? " underline" : "");
  return text;
}

bool sameCell(const VtermScreen::CellView& a, const VtermScreen::CellView& b) {
  return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.blink == b.blink &&
         a.reverse == b.reverse && a.underline == b.underline;
}

std::string rowsText(const ScreenCells& s) {
  std::string text;
  for (int r = 0; r < s.rows; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r + 1);
    text += number;
    for (int c = 0; c < s.cols; ++c) text += utf8(s.cells[static_cast<size_t>(r * s.cols + c)].ch);
    text += "\n";
  }
  return text;
}

}  // namespace

TerminalModel::TerminalModel(TerminalCharset charset, int rows, int cols, TerminalTraits traits)
    : charset_(charset), traits_(std::move(traits)), screen_(rows, cols, true) {}

void TerminalModel::draw(std::string_view bytes) {
  std::string drawn(bytes);
  if (traits_.swallowsShifts) std::erase_if(drawn, [](char c) { return c == 14 || c == 15; });
  if (drawn.empty()) return;
  screen_.feed(charset_ == TerminalCharset::kCp437 ? cp437ForVterm(drawn) : drawn);
}

std::string TerminalModel::feed(std::string_view bytes) {
  stream_ += bytes;
  std::string pending = held_ + std::string(bytes);
  held_.clear();
  std::string answers;
  size_t from = 0;
  for (;;) {
    const size_t cursorAt = pending.find(kRequest, from);
    const size_t ripAt = pending.find(kRipRequest, from);
    const size_t at = std::min(cursorAt, ripAt);
    if (at == std::string::npos) break;
    const bool rip = at == ripAt;
    const size_t length = rip ? kRipRequest.size() : kRequest.size();
    // Everything before the request is drawn before it is answered.
    draw(std::string_view(pending).substr(from, at + length - from));
    from = at + length;
    if (rip ? traits_.ripAnswer.empty() : !traits_.answersCursor) continue;
    answers += rip ? traits_.ripAnswer
                   : "\x1b[" + std::to_string(screen_.cursorRow()) + ";" +
                         std::to_string(screen_.cursorCol()) + "R";
    ++answered_;
  }
  const std::string_view rest = std::string_view(pending).substr(from);
  const size_t keep = requestStartAtEnd(rest);
  draw(rest.substr(0, rest.size() - keep));
  held_ = std::string(rest.substr(rest.size() - keep));
  return answers;
}

std::string TerminalModel::dump() const {
  return rowsText(cellsOf(screen_, screen_.rows()));
}

ScreenCells cellsOf(const VtermScreen& screen, int rows) {
  ScreenCells out{.rows = rows, .cols = screen.cols(), .cells = {}};
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= screen.cols(); ++c) out.cells.push_back(screen.cell(r, c));
  return out;
}

std::string cellDifferences(const ScreenCells& expected, const ScreenCells& actual) {
  if (expected.rows != actual.rows || expected.cols != actual.cols) return "screens of other sizes";
  std::string text;
  int shown = 0, differing = 0;
  for (int r = 0; r < expected.rows; ++r) {
    for (int c = 0; c < expected.cols; ++c) {
      const size_t i = static_cast<size_t>(r * expected.cols + c);
      if (sameCell(expected.cells[i], actual.cells[i])) continue;
      ++differing;
      if (shown++ >= 8) continue;
      text += "row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) + ": expected " +
              describe(expected.cells[i]) + ", got " + describe(actual.cells[i]) + "\n";
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " cells differ\n" + text + "expected:\n" + rowsText(expected) +
         "got:\n" + rowsText(actual);
}

}  // namespace quorel::testing
