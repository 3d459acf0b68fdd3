#include "support/visit_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "door/os/errors.h"
#include "door/terminal/cp437.h"
#include "game/visit/game_config.h"
#include "game/visit/main_flow.h"
#include "support/game_fixture.h"

namespace vexlot::testing {

namespace fs = std::filesystem;
using quorel::testing::VtermScreen;

namespace {

// The caller's line as start-up makes it: the test's FakeLink, which the
// fixture keeps, behind the Link that start-up hands to the door.
class LineTo final : public quorel::Link {
 public:
  explicit LineTo(quorel::FakeLink& line) : line_(line) {}
  int16_t COMOPEN() override { return line_.COMOPEN(); }
  void COMCLOSE() override { line_.COMCLOSE(); }
  void COMPURGE() override { line_.COMPURGE(); }
  bool COMREADY() override { return line_.COMREADY(); }
  uint8_t COMREAD() override { return line_.COMREAD(); }
  bool COMNOCARR() override {
    const bool lost = line_.COMNOCARR();
    if (lost) noticeCarrierLoss();
    return lost;
  }
  void COMDTR(bool up) override { line_.COMDTR(up); }
  void COMSEND(std::string_view bytes) override { line_.COMSEND(bytes); }
  bool flush() override { return line_.flush(); }

 private:
  quorel::FakeLink& line_;
};

// The bytes without their escape sequences (ESC [ ... final byte, or ESC and
// one character).
std::string withoutEscapes(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      out += bytes[i];
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<std::string> boardsDoorSys() {
  return {
      "COM1:",                    // 1 port
      "38400",                    // 2 connect speed
      "8",                        // 3 data bits
      "1",                        // 4 node
      "38400",                    // 5 locked speed
      "Y",                        // 6 local display
      "N",                        // 7 printer
      "N",                        // 8 page bell
      "N",                        // 9 caller alarm
      "Jane Q Caller",            // 10 user name
      "Springfield, IL",          // 11 city
      "555-0100",                 // 12 home phone
      "555-0199",                 // 13 data phone
      "SECRET",                   // 14 password
      "30",                       // 15 security level
      "42",                       // 16 times on
      "12/21/26",                 // 17 last date on
      "15360",                    // 18 seconds left
      "60",                       // 19 minutes left
      "GR",                       // 20 graphics
      "24",                       // 21 page length
      "N",                        // 22 expert mode
      "1,2,3,4,5,6,7",            // 23 conferences
      "1",                        // 24 conference exited from
      "01/01/99",                 // 25 expiration date
      "7",                        // 26 user record
      "Z",                        // 27 protocol
      "3",                        // 28 uploads
      "11",                       // 29 downloads
      "0",                        // 30 kilobytes downloaded today
      "999999",                   // 31 daily download limit
      "07/04/75",                 // 32 birth date
      "C:\\BBS\\MSGS\\",          // 33 message path
      "C:\\BBS\\FILES\\",         // 34 file path
      "Sysop Sam",                // 35 sysop
      "JaneQ",                    // 36 alias
      "00:05",                    // 37 event time
      "Y",                        // 38 error-correcting connection
      "Y",                        // 39 ANSI in NG mode
      "Y",                        // 40 record locking
      "7",                        // 41 default colour
      "256",                      // 42 time credits
      "07/07/90",                 // 43 last new-files scan
      "14:20",                    // 44 logon time
      "14:20",                    // 45 last call time
      "9999",                     // 46 daily files limit
      "0",                        // 47 files downloaded today
      "1024",                     // 48 uploaded kilobytes
      "3072",                     // 49 downloaded kilobytes
      "Plays slots on Tuesdays",  // 50 comment
      "0",                        // 51 doors opened
      "0",                        // 52 messages left
  };
}

}  // namespace

CallerView::CallerView(const VtermScreen& screen) {
  for (int r = 1; r <= screen.rows(); ++r) {
    std::u32string cells;
    for (int c = 1; c <= screen.cols(); ++c) cells += screen.cell(r, c).ch;
    cells_.push_back(std::move(cells));
    rows_.push_back(screen.rowText(r));
  }
}

std::string CallerView::text(int row, int col, int length) const {
  std::string out;
  const std::u32string& cells = cells_.at(static_cast<size_t>(row - 1));
  for (int c = col; c < col + length && c <= static_cast<int>(cells.size()); ++c)
    out += quorel::testing::utf8(cells[static_cast<size_t>(c - 1)]);
  return out;
}

std::string CallerView::row(int row) const {
  const std::string& text = rows_.at(static_cast<size_t>(row - 1));
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool CallerView::shows(std::string_view text) const {
  for (const std::string& row : rows_)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

std::string CallerView::dump() const {
  std::string out;
  for (size_t r = 0; r < rows_.size(); ++r) {
    const std::string number = std::to_string(r + 1);
    out += std::string(3 - number.size(), ' ') + number + "|" + rows_[r] + "\n";
  }
  return out;
}

VisitFixture::VisitFixture(const fs::path& screens, quorel::LocalTime start)
    : doorSysPath(dir.path() / "node1" / "DOOR.SYS"),
      configPath(dir.path() / "node1.cfg"),
      ansiBulletinPath(dir.path() / "bulletins" / "vexlot.ans"),
      plainBulletinPath(dir.path() / "bulletins" / "vexlot.txt"),
      doorSys(boardsDoorSys()),
      config({doorSysPath.string(), "Tin Can BBS", "Sam", "Sysop", "25", ansiBulletinPath.string(),
              plainBulletinPath.string(), "0"}),
      clock(start) {
  for (const char* name : {"intro.ans", "slot.ans", "jack.ans", "odds.ans", "instr.ans"})
    fs::copy_file(screens / name, dir.path() / name);
  fs::create_directories(doorSysPath.parent_path());
  fs::create_directories(ansiBulletinPath.parent_path());

  door.attachSysopKeyboard(&keyboard);
  link.onSend = [this](std::string_view bytes) { onSend(bytes); };
  game.rndSource = [this] { return draw(); };

  environment_.environment = [](const char*) -> const char* { return nullptr; };
  environment_.makeLink =
      [this](const quorel::LineRequest& request) -> std::unique_ptr<quorel::Link> {
    const quorel::LineMode mode = request.mode;
    lineMode = mode;
    return std::make_unique<LineTo>(link);
  };
}

VisitFixture& VisitFixture::answer(std::string after, std::string keys, double seconds) {
  steps_.push_back({std::move(after), std::move(keys), seconds, false});
  return *this;
}

VisitFixture& VisitFixture::answerEach(int count, std::string keys, double seconds) {
  for (int i = 0; i < count; ++i) answer("", keys, seconds);
  return *this;
}

VisitFixture& VisitFixture::hangUp(std::string after, double seconds) {
  steps_.push_back({std::move(after), {}, seconds, true});
  return *this;
}

VisitFixture& VisitFixture::sysopPresses(std::string after, std::string key, double seconds) {
  steps_.push_back({std::move(after), std::move(key), seconds, false, true});
  return *this;
}

void VisitFixture::onSend(std::string_view bytes) {
  callerScreen_.feed(quorel::testing::cp437ForVterm(bytes));
  const std::string text = withoutEscapes(bytes);
  seen_ += text;
  shown_ += text;
  // The terminal itself answers the door's question where its cursor is.
  if (bytes.find("\x1b[6n") != std::string_view::npos) {
    script.callerSends(std::chrono::milliseconds(50),
                       "\x1b[" + std::to_string(callerScreen_.cursorRow()) + ";" +
                           std::to_string(callerScreen_.cursorCol()) + "R");
  }
}

void VisitFixture::Waiter::waitForInput(quorel::LocalTime deadline,
                                        std::initializer_list<int> fds) {
  VisitFixture& v = visit_;
  if (!v.dueAt_ && v.next_ < v.steps_.size() &&
      v.seen_.find(v.steps_[v.next_].after) != std::string::npos) {
    const Step& step = v.steps_[v.next_];
    const auto pause = std::chrono::duration<double>(step.seconds);
    if (step.hangUp) {
      v.script.callerHangsUp(pause);
      if (v.atHangUp) v.atHangUp();
    } else if (step.bySysop) {
      v.script.sysopPresses(pause, step.keys);
    } else {
      v.script.callerSends(pause, step.keys);
    }
    v.dueAt_ = v.clock.now() + std::chrono::round<std::chrono::microseconds>(pause);
    v.views_.emplace_back(v.callerScreen_);
  }
  v.script.waitForInput(deadline, fds);
  if (v.dueAt_ && v.clock.now() >= *v.dueAt_) {
    // The answer has arrived: whatever the door shows from here on answers
    // it.
    if (v.steps_[v.next_].hangUp) v.sentAtHangUp_ = v.link.sent().size();
    v.dueAt_.reset();
    v.seen_.clear();
    v.shownAtAnswer_.push_back(v.shown_.size());
    ++v.next_;
  }
}

double VisitFixture::draw() {
  const int k = draws_++ % 10;
  if (k == 0) {
    // The jackpot draw: 0 is never the jackpot.
    std::string window(windows.empty() ? kLosingWindow : windows.front());
    if (!windows.empty()) windows.pop_front();
    window_.clear();
    for (const char c : window)
      if (c != ' ') window_ += c;
    if (window_.size() != 9) ADD_FAILURE() << "a window of nine symbols: " << window;
    window_.resize(9, 'F');
    ++spins_;
    return 0.0;
  }
  // The first game of the week draws from the wider range.
  const float range = game.currentRecord().gamesThisWeek == 1 ? 84 : 83;
  return GameFixture::rndForRoll(GameFixture::lastDrawOf(window_[static_cast<size_t>(k - 1)]),
                                 range);
}

int VisitFixture::run(std::string switches) {
  write(configPath, crlfLines(config));
  write(doorSysPath, crlfLines(doorSys));

  try {
    GAMEMAIN(game, configPath.string() + " " + switches, environment_);
  } catch (const quorel::ProgramEnd& end) {
    return end.exitCode;
  }
}

std::string VisitFixture::shownAfter(size_t index) const {
  if (index >= shownAtAnswer_.size()) return {};
  return shown_.substr(shownAtAnswer_[index]);
}

std::string VisitFixture::sentAfterHangUp() const {
  if (!sentAtHangUp_) return {};
  return link.sent().substr(*sentAtHangUp_);
}

std::vector<std::string> VisitFixture::linesOf(const fs::path& path) {
  std::vector<std::string> lines;
  if (!fs::exists(path)) return lines;
  const std::string text = read(path);
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << path << " has a last line without CR LF";
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

void VisitFixture::write(const fs::path& path, std::string_view bytes) {
  TempDir::write(path, bytes);
}

std::string VisitFixture::crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace vexlot::testing
