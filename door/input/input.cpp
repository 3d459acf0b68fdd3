// GETINPUT: every key of the game comes through here, from the caller's line
// and the sysop's keyboard at once.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "door/door.h"
#include "door/os/hangup_signals.h"

namespace quorel {

namespace {

constexpr size_t kMaxWrappedLines = 20;

// Seconds from `from` to `to`, across midnight.
int32_t secondsSince(int32_t from, int32_t to) {
  return to < from ? to + 86400 - from : to - from;
}

bool isBackspace(uint8_t ch) {
  return ch == 8 || ch == 127;
}  // DEL is most terminals' backspace

bool isEnter(uint8_t ch) {
  return ch == '\r';
}

bool isTypeable(uint8_t ch) {
  return ch > 31 && ch < 127;
}

// What a one-key prompt returns for a function key or Escape from the
// caller: no answer of the game's (Y, Q, E, P ...) and no time-out's "-1".
constexpr const char* kFunctionKeyAnswer = "\x1b";

// What came in during one pass: a key from each side, either or both none.
struct PassKeys {
  CallerKey caller;   // byte 0 and no function key: nothing came
  std::string sysop;  // one character, or NUL and a scan code; empty: nothing

  uint8_t sysopFirst() const { return sysop.empty() ? 0 : static_cast<uint8_t>(sysop[0]); }
  // Whether the caller's byte, or the sysop's key when it is one character,
  // is of a kind.
  bool either(bool (*kind)(uint8_t)) const {
    return kind(caller.byte) || (sysop.size() == 1 && kind(sysopFirst()));
  }
  // A key of the sysop's wins over the caller's in the same pass.
  char typed() const {
    return static_cast<char>(isTypeable(sysopFirst()) ? sysopFirst() : caller.byte);
  }
  bool any() const { return caller.byte != 0 || caller.function || !sysop.empty(); }
};

bool timedOut(const Input& how, int32_t startSecond, int32_t now) {
  return how.timeout != 0 && secondsSince(startSecond, now) > std::abs(how.timeout);
}

// Seconds from `now` to the first one at which timedOut holds.  Counted
// within a day, a time-out of a day or more never comes.
int32_t secondsToTimeOut(const Input& how, int32_t startSecond, int32_t now) {
  const int64_t limit = std::abs(int64_t{how.timeout});
  if (limit == 0 || limit >= 86400) return INT32_MAX;
  return static_cast<int32_t>(std::max<int64_t>(1, limit + 1 - secondsSince(startSecond, now)));
}

}  // namespace

size_t EditedLine::length() const {
  return std::accumulate(wrapped.begin(), wrapped.end(), text.size(),
                         [](size_t sum, const std::string& row) { return sum + row.size(); });
}

void EditedLine::join() {
  text = std::accumulate(wrapped.begin(), wrapped.end(), std::string{}) + text;
  wrapped.clear();
}

// How chat and the shell nest.  The sysop keys step hands an extended key of
// the sysop's to SYSOPKEY, and two of them come back only after GETINPUT has
// run again inside this pass: F10 opens a chat, which reads each of its lines
// with GETINPUT (where Escape ends it, and F10 does nothing), and F5 runs a
// shell, which may also be opened from a chat line.  Both then show the
// press-Enter prompt, one more GETINPUT.  Each starts by putting the prompt
// it broke into aside (the edited line, the door's cursor, the screen) and
// ends by bringing it back, so this pass goes on with its own line as if
// nothing had run.  Only the prompt's own time-out knows: the time away is
// the sysop's, and does not count.
void Door::GETINPUT(const Input& how) {
  line_ = EditedLine{};
  line_.startCol = cursorCol;
  session.lastKeySecond = SECSNOW();
  int32_t startSecond = SECSNOW();
  DISPTEXT(how.prompt,
           {.fg = how.promptFg, .bg = how.promptBg, .row = how.promptRow, .col = how.promptCol});

  for (;;) {
    refreshPass();
    PassKeys keys;
    const bool lineWaiting = lookAtLine();
    // A key's sequence begun in an earlier pass is decided even when no
    // more bytes come.
    if (lineWaiting || (hasCaller() && callerKeys_.deadline()))
      keys.caller = readCallerKey(lineWaiting);
    // A caller gone with the door going on: back at once, with no line end.
    if (session.exitOnCarrierLoss == 0 && session.carrierLost.value == 1) return;
    keys.sysop = readLocalKey();

    bool done = false;
    if (keys.either(isBackspace)) {
      eraseLastCharacter();
    } else if (keys.either(isEnter)) {
      done = true;
    } else if (keys.either(isTypeable)) {
      done = typeCharacter(keys.typed(), how);
    } else if (keys.caller.function) {
      session.lastKeySecond = SECSNOW();
      // A one-key prompt takes it as its key; a field types nothing for it.
      if (how.maxLength == 1 && how.autoReturn == 1) {
        line_.text = kFunctionKeyAnswer;
        done = true;
      }
    }

    if (!keys.sysop.empty() && takeSysopKey(keys.sysop, startSecond)) return;
    if (done) break;
    if (timedOut(how, startSecond, SECSNOW())) {
      line_.text = "-1";
      break;
    }

    // Sleep only when nothing came in this pass; otherwise more may wait.
    // A hang-up signalled since the look is not slept through either: the
    // next pass acts on it.  Going to sleep is when the sysop's screen is
    // drawn, once for all the passes since the last sleep.
    if (!keys.any() && !lineWaiting && !(hasCaller() && hangupSignalled())) {
      // The loop's checks count whole seconds, and a pass with no key only
      // matters at the first second one of them acts in.
      const int32_t due = std::min({secondsToTimeOut(how, startSecond, SECSNOW()),
                                    secondsToTimeCheck(), secondsToStatusRefresh()});
      waitForInput(std::chrono::floor<std::chrono::seconds>(clock_.now()) +
                   std::chrono::seconds(due));
    }
    checkCarrierEvent();
  }

  if (keepLine) {
    keepLine = false;
  } else {
    NEWLINE(1);
  }
  line_.join();
}

// Refresh: what each pass checks whether a key came or not.
void Door::refreshPass() {
  CHKTIME(session.lastKeySecond);
  refreshStatusLines();
}

// Carrier: the pass's one look at the caller's line.  COMREADY reads what
// has come and notices a hang-up on its way, so the carrier test asks no
// more of the line (door/lifecycle/carrier_loss.cpp).  The wait before the pass was
// the look at the kernel: a real line reads only what the wait saw there,
// and after a read that emptied it finds nothing until the next wait.
bool Door::lookAtLine() {
  if (!hasCaller()) {
    if (lineDropped()) CARRLOST();
    return false;
  }
  const bool waiting = link().COMREADY();
  if (carrierLostAfterLook()) CARRLOST();
  return waiting && hasCaller();
}

// Caller bytes and line ends: one key of the caller's, if one came.
CallerKey Door::readCallerKey(bool lineWaiting) {
  const auto key = nextCallerKey(lineWaiting);
  if (!key) return {};
  CallerKey got = *key;
  // A line feed that follows a carriage return is the rest of one Enter; a
  // lone one is an Enter of its own.
  const bool afterCr = std::exchange(lastRemoteWasCr_, got.byte == '\r');
  if (got.byte == '\n') got.byte = afterCr ? 0 : '\r';
  // The trace shows a function key as a key of no byte.
  const char byte = static_cast<char>(got.byte);
  if (traced() && (got.function || byte != 0))
    trace(TraceKind::kKey, {&byte, got.function ? 0u : 1u});
  return got;
}

// One byte a pass at most: the pass's look told that one is there, and
// asking the line for another when none is would be a look of its own.  The
// rest of a key's sequence comes in the passes after, with no sleep between.
std::optional<CallerKey> Door::nextCallerKey(bool lineWaiting) {
  const LocalTime now = clock_.now();
  if (auto key = callerKeys_.next(now)) return key;
  if (!lineWaiting) return std::nullopt;
  const uint8_t byte = link().COMREAD();
  // A NUL is no key (the rest of a CR NUL), and through the BBS's driver
  // neither is a '*' from the caller.
  if (byte == 0 || (session.fossilMode.value == 1 && byte == '*')) return std::nullopt;
  callerKeys_.take(byte, now);
  return callerKeys_.next(now);
}

// Erase: the last character goes, on both screens; from the start of a row
// that word wrap began, the row above comes back to be edited.
void Door::eraseLastCharacter() {
  if (line_.text.empty()) return;
  if (mirrorsLocally()) LOCALBS();
  if (hasCaller()) link().COMSEND("\b \b");
  line_.text.pop_back();
  if (cursorCol > 1) {
    --cursorCol;
  } else if (cursorRow > 1) {
    --cursorRow;
    cursorCol = 80;
  }
  if (!line_.text.empty() || line_.wrapped.empty()) return;
  line_.text = line_.wrapped.back();
  line_.wrapped.pop_back();
  --cursorRow;
  cursorCol =
      static_cast<int16_t>(line_.text.size() + (line_.wrapped.empty() ? line_.startCol : 1));
  DISPTEXT(std::string_view{}, {.row = cursorRow, .col = cursorCol});
}

// Typing and wrap.  True when the line is done: an auto-return prompt full.
bool Door::typeCharacter(char typed, const Input& how) {
  session.lastKeySecond = SECSNOW();
  noMarkup = true;
  const auto full = [&] {
    return how.maxLength > 0 && line_.length() >= static_cast<size_t>(how.maxLength);
  };
  bool done = false;
  if (how.autoReturn == 0 && full()) {
    DISPTEXT(std::string_view{}, {.fg = 15, .beep = 1});
  } else {
    if (how.echo == 1) DISPTEXT(std::string(1, typed), {.fg = how.echoFg, .bg = how.echoBg});
    noMarkup = false;
    line_.text += typed;
    wrapLastWord(how);
    done = how.autoReturn == 1 && full();
  }
  noMarkup = false;
  return done;
}

// A row that has reached column 80 gives its last word to the next row.  A
// row without a blank stays as it is, and past twenty wrapped rows the text
// goes on unwrapped at column 80.
void Door::wrapLastWord(const Input& how) {
  const size_t blank = line_.text.rfind(' ');
  if (cursorCol < 80 || blank == std::string::npos || line_.wrapped.size() >= kMaxWrappedLines)
    return;
  const std::string word = line_.text.substr(blank + 1);
  line_.wrapped.push_back(line_.text.substr(0, blank + 1));
  cursorCol = static_cast<int16_t>(cursorCol - word.size());
  DISPTEXT(std::string(word.size(), ' '),
           {.fg = how.echoFg, .bg = how.echoBg, .newline = 1, .codes = 0});
  DISPTEXT(word, {.fg = how.echoFg, .bg = how.echoBg, .codes = 0});
  line_.text = word;
}

// Sysop keys.  True when the key is the Escape that ends a chat line.
bool Door::takeSysopKey(const std::string& key, int32_t& startSecond) {
  session.lastKeySecond = SECSNOW();
  const int16_t code = KEYCODE(key);
  if (chatActive && code == 27) {
    line_.text = "\x1b";
    return true;
  }
  const int32_t before = SECSNOW();
  SYSOPKEY(code);
  // Time spent in a chat or a shell started from this prompt is the
  // sysop's, not the caller's: the prompt's time-out does not count it.
  const int32_t away = secondsSince(before, SECSNOW());
  if (away > 0) startSecond = (startSecond + away) % 86400;
  return false;
}

int16_t Door::KEYCODE(std::string_view key) {
  const auto first = key.size() > 0 ? static_cast<uint8_t>(key[0]) : 0;
  const auto second = key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0;
  lastKeyCode = static_cast<int16_t>(first | (second << 8));
  return lastKeyCode;
}

Door::CellPos Door::LOCALBS() {
  int row = screen_.cursorRow();
  int col = screen_.cursorCol();
  if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = LocalScreen::kCols;
  }
  screen_.put(row, col, {' ', screen_.attribute()});
  screen_.locate(row, col);
  return {static_cast<int16_t>(row), static_cast<int16_t>(col)};
}

void Door::FLUSHIN(int16_t which) {
  if (which != kFlushKeyboardOnly) {
    link().COMPURGE();
    callerKeys_.clear();
  }
  if (which != kFlushCallerOnly) KBFLUSH();
}

void Door::KBFLUSH() {
  while (!readLocalKey().empty()) {
  }
}

}  // namespace quorel
