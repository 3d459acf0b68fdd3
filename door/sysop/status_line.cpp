// The sysop's status lines on rows 24 and 25 of the local screen, and the
// key help that KEYHELP puts there instead.  Both are written straight into
// the screen's cells, never through DISPTEXT: the caller never sees them.
#include <chrono>
#include <string>
#include <string_view>

#include "door/door.h"
#include "door/terminal/caller_encoding.h"
#include "door/text/time_text.h"

namespace quorel {

namespace {

constexpr uint8_t kBar = 0x70;       // black on light grey
constexpr uint8_t kNode = 0x4E;      // yellow on red
constexpr uint8_t kBlinking = 0xF0;  // black on light grey, blinking
constexpr int kEncodingColumn = 54;  // five characters, to column 58

// Writes text into a row of cells the way PRINT does at a place, moving
// on as it goes; what would pass column 80 is cut off.
class RowWriter {
 public:
  explicit RowWriter(LocalScreen& screen) : screen_(screen) {}
  RowWriter& at(int row, int col) {
    row_ = row;
    col_ = col;
    return *this;
  }
  RowWriter& text(std::string_view text, uint8_t attr = kBar) {
    for (const char c : text) {
      if (col_ <= LocalScreen::kCols) screen_.put(row_, col_, {static_cast<uint8_t>(c), attr});
      ++col_;
    }
    return *this;
  }
  int col() const { return col_; }

 private:
  LocalScreen& screen_;
  int row_ = 1, col_ = 1;
};

std::string rightAligned(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Minutes used and left: four places from column 70 above 999, else three
// from column 71, so that both end in column 73.
void writeMinutes(RowWriter& out, int row, int minutes) {
  if (minutes > 999) {
    out.at(row, 70).text(rightAligned(std::to_string(minutes), 4));
  } else {
    out.at(row, 71).text(rightAligned(std::to_string(minutes), 3));
  }
}

// "Times On=" takes a field as wide as its number, with a thousands comma
// from 1,000; below 10 it is a number with a blank on either side.
std::string timesOnText(int16_t times) {
  if (times <= 9) return (times >= 0 ? " " : "") + std::to_string(times) + " ";
  std::string digits = std::to_string(times);
  if (times > 999) digits.insert(digits.size() - 3, ",");
  return digits;
}

// The input loop refreshes the status lines on each half minute.  Only a
// sysop's terminal that shows them needs every one: unseen, what counts is
// the time accounting behind them, which changes with the minute.
constexpr int32_t kRefreshSeconds = 30;
constexpr int32_t kAccountingSeconds = 60;

bool isPcboardKind(DropKind kind) {
  return kind == DropKind::kPcboardSys || kind == DropKind::kUsersSys;
}

void blankBars(RowWriter& out) {
  out.at(24, 1).text(std::string(LocalScreen::kCols, ' '));
  out.at(25, 1).text(std::string(LocalScreen::kCols, ' '));
}

// The node number, without blanks but for one after a single digit.
void writeNode(RowWriter& out, int16_t node) {
  out.at(24, 1).text(std::to_string(node) + (node < 10 ? " " : ""), kNode);
}

}  // namespace

void Door::STATLINE() {
  accountTime();
  if (!mirrorsLocally()) return;
  const CallerSession& s = session;
  screen_.showCursor(false);
  screen_.setWindow(1, 25);
  helpShown = false;

  RowWriter out(screen_);
  blankBars(out);
  writeNode(out, s.nodeNumber);
  out.text("(" + s.connectSpeed);
  if (hasCaller() && s.errorCorrected != 0) out.text("E");
  out.text(") " + s.userName);

  const std::string program = s.programName + s.programVersion;
  int col = (79 - static_cast<int>(program.size())) / 2;
  if (out.col() > col) col = out.col() + 2;
  out.at(24, col).text(program);
  writeMinutes(out, 24, s.minutesUsed);
  if (isPcboardKind(s.dropKind)) {
    out.at(24, 74).text(s.sysopFlag.empty() ? " " : s.sysopFlag.substr(0, 1), kBlinking);
  }
  out.at(24, 75).text(s.logonTime);

  out.at(25, 1).text(s.ansiMode.isYes() ? "G" : "A");
  out.at(25, 3).text("(" + s.lastDateOn + ")  ");
  // Nothing sets the number in the brackets; it stays 0.
  out.at(25, 15).text("Sec(0)=" + std::to_string(s.securityLevel));
  out.at(25, 27).text("Times On=" + timesOnText(s.timesOn));
  out.text("  Up:Dn=" + std::to_string(s.uploads) + ":" + std::to_string(s.downloads));
  // How the caller's line sends the door's characters; never over the end
  // of a long Up:Dn.
  if (hasCaller() && out.col() <= kEncodingColumn)
    out.at(25, kEncodingColumn).text(encodingLabel(callerLine_.encoding()));
  out.at(25, 60).text("HOME=Help");
  writeMinutes(out, 25, s.minutesRemaining);
  out.at(25, 75).text(timeOfDayText(clock_.now()));

  screen_.setWindow(1, 23);
  screen_.setColour(15, 0);
  screen_.locate(cursorRow, cursorCol);
  screen_.showCursor(true);
}

void Door::refreshStatusLines() {
  const LocalTime second = std::chrono::floor<std::chrono::seconds>(clock_.now());
  if (secondOfDay(second) % kRefreshSeconds != 0 || second == statusRefreshedAt_) return;
  STATLINE();
  statusRefreshedAt_ = second;
}

int32_t Door::secondsToStatusRefresh() {
  const bool seen = display_ != nullptr && display_->watched() && mirrorsLocally();
  const int32_t period = seen ? kRefreshSeconds : kAccountingSeconds;
  return period - SECSNOW() % period;
}

void Door::KEYHELP() {
  if (helpShown) {
    helpShown = false;
    if (mirrorsLocally()) STATLINE();
    return;
  }
  if (helpShown) return;
  helpShown = true;
  if (!mirrorsLocally()) return;

  screen_.setWindow(1, 25);
  screen_.locate(24, 1);
  screen_.showCursor(false);
  RowWriter out(screen_);
  blankBars(out);
  writeNode(out, session.nodeNumber);
  // Characters 24 to 27 are the arrow glyphs of code page 437.
  if (isPcboardKind(session.dropKind)) {
    out.text(
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
        "\x1b = Level-");
  } else {
    out.text(
        " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
        "\x1b = Subtract Level ");
  }
  // Too long for what is left of row 24, so it starts row 25.
  out.at(25, 1).text(
      "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat");
  const auto yesNo = [](TrueFlag flag) { return flag.isYes() ? "Y" : "N"; };
  out.at(25, 12).text(yesNo(session.printerOn));
  out.at(25, 24).text(yesNo(session.pageBell));
  out.at(25, 47).text(yesNo(session.callerAlarm));

  screen_.setWindow(1, 23);
  screen_.setColour(15, 0);
  screen_.locate(cursorRow, cursorCol);
  screen_.showCursor(true);
}

}  // namespace quorel
