// GETINPUT and the ready-made prompts: every key of the game comes through
// here, from the caller's line and the sysop's keyboard at once.
#include <cstdlib>
#include <vector>

#include "door/door.h"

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

bool isTypeable(uint8_t ch) {
  return ch > 31 && ch < 127;
}

// What a one-key prompt returns for a function key or Escape from the
// caller: no answer of the game's (Y, Q, E, P ...) and no time-out's "-1".
constexpr const char* kFunctionKeyAnswer = "\x1b";

}  // namespace

std::optional<CallerKey> Door::nextCallerKey() {
  const LocalTime now = clock_.now();
  for (;;) {
    if (auto key = callerKeys_.next(now)) return key;
    const uint8_t byte = link().COMREAD();
    // Nothing waits, or a NUL came, which is no key (the rest of a CR NUL).
    if (byte == 0) return std::nullopt;
    // Through the BBS's driver a '*' from the caller is no key.
    if (session.fossilMode.value == 1 && byte == '*') continue;
    callerKeys_.take(byte, now);
  }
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

void Door::GETINPUT(const Input& how) {
  inputLine.clear();
  session.lastKeySecond = SECSNOW();
  int32_t startSecond = SECSNOW();
  const int16_t startCol = cursorCol;
  // The lines that word wrap moved away from, each ending with the blank at
  // which it was cut.
  std::vector<std::string> wrapped;
  size_t wrappedLength = 0;

  DISPTEXT(how.prompt,
           {.fg = how.promptFg, .bg = how.promptBg, .row = how.promptRow, .col = how.promptCol});

  const auto lineHolds = [&] { return inputLine.size() + wrappedLength; };
  for (;;) {
    CHKTIME(session.lastKeySecond);

    const int32_t now = SECSNOW();
    if (now % 30 == 0) {
      if (!statusRefreshDone_) {
        STATLINE();
        statusRefreshDone_ = true;
      }
    } else {
      statusRefreshDone_ = false;
    }

    if (lineDropped()) CARRLOST();

    uint8_t remote = 0;
    bool remoteFunctionKey = false;  // an arrow, Home, End, F-key or Escape
    if (session.localMode.value == 0) {
      if (const auto key = nextCallerKey()) {
        remoteFunctionKey = key->function;
        remote = key->byte;
        // A line feed that follows a carriage return is the rest of one
        // Enter; a lone one is an Enter of its own.
        const bool afterCr = lastRemoteWasCr_;
        lastRemoteWasCr_ = remote == '\r';
        if (remote == '\n') remote = afterCr ? 0 : '\r';
      }
    }

    if (session.exitOnCarrierLoss == 0 && session.carrierLost.value == 1) return;

    const std::string local = readLocalKey();
    const uint8_t localFirst = local.empty() ? 0 : static_cast<uint8_t>(local[0]);
    bool done = false;

    if (isBackspace(remote) || (local.size() == 1 && isBackspace(localFirst))) {
      if (!inputLine.empty()) {
        if (mirrorsLocally()) LOCALBS();
        if (hasCaller()) link().COMSEND("\b \b");
        inputLine.pop_back();
        if (cursorCol > 1) {
          --cursorCol;
        } else if (cursorRow > 1) {
          --cursorRow;
          cursorCol = 80;
        }
        if (inputLine.empty() && !wrapped.empty()) {
          inputLine = wrapped.back();
          wrapped.pop_back();
          wrappedLength -= inputLine.size();
          --cursorRow;
          cursorCol = static_cast<int16_t>(inputLine.size() + (wrapped.empty() ? startCol : 1));
          DISPTEXT(std::string_view{}, {.row = cursorRow, .col = cursorCol});
        }
      }
    } else if (remote == '\r' || (local.size() == 1 && localFirst == '\r')) {
      done = true;
    } else if (isTypeable(remote) || (local.size() == 1 && isTypeable(localFirst))) {
      session.lastKeySecond = SECSNOW();
      noMarkup = 1;
      if (how.maxLength > 0 && how.autoReturn == 0 &&
          lineHolds() >= static_cast<size_t>(how.maxLength)) {
        DISPTEXT(std::string_view{}, {.fg = 15, .beep = 1});
      } else {
        // A key of the sysop's wins over the caller's in the same pass.
        const char typed = static_cast<char>(isTypeable(localFirst) ? localFirst : remote);
        if (how.echo == 1) DISPTEXT(std::string(1, typed), {.fg = how.echoFg, .bg = how.echoBg});
        noMarkup = 0;
        inputLine += typed;

        const size_t blank = inputLine.rfind(' ');
        // Past twenty wrapped lines the text goes on unwrapped at column 80.
        if (cursorCol >= 80 && blank != std::string::npos && wrapped.size() < kMaxWrappedLines) {
          const std::string word = inputLine.substr(blank + 1);
          wrapped.push_back(inputLine.substr(0, blank + 1));
          wrappedLength += wrapped.back().size();
          cursorCol = static_cast<int16_t>(cursorCol - word.size());
          DISPTEXT(std::string(word.size(), ' '),
                   {.fg = how.echoFg, .bg = how.echoBg, .newline = 1, .codes = 0});
          DISPTEXT(word, {.fg = how.echoFg, .bg = how.echoBg, .codes = 0});
          inputLine = word;
        }
        if (how.maxLength > 0 && how.autoReturn == 1 &&
            lineHolds() >= static_cast<size_t>(how.maxLength)) {
          done = true;
        }
      }
      noMarkup = 0;
    } else if (remoteFunctionKey) {
      session.lastKeySecond = SECSNOW();
      // A one-key prompt takes it as its key; a field types nothing for it.
      if (how.maxLength == 1 && how.autoReturn == 1) {
        inputLine = kFunctionKeyAnswer;
        done = true;
      }
    }

    if (!local.empty()) {
      session.lastKeySecond = SECSNOW();
      const int16_t code = KEYCODE(local);
      if (chatActive == 1 && code == 27) {
        inputLine = "\x1b";
        return;
      }
      const int32_t before = SECSNOW();
      SYSOPKEY(code);
      // Time spent in a chat or a shell started from this prompt is the
      // sysop's, not the caller's: the prompt's time-out does not count it.
      const int32_t away = secondsSince(before, SECSNOW());
      if (away > 0) startSecond = (startSecond + away) % 86400;
    }
    if (done) break;

    if (how.timeout != 0 && secondsSince(startSecond, SECSNOW()) > std::abs(how.timeout)) {
      inputLine = "-1";
      break;
    }

    // Sleep only when nothing came in this pass; otherwise more may wait.
    if (remote == 0 && !remoteFunctionKey && local.empty() && !(hasCaller() && link().COMREADY())) {
      // The loop's checks count whole seconds: wake for the next one.
      waitForInput(std::chrono::floor<std::chrono::seconds>(clock_.now()) +
                   std::chrono::seconds(1));
    }
    checkCarrierEvent();
  }

  if (keepLine == 1) {
    keepLine = 0;
  } else {
    NEWLINE(1);
  }
  if (!wrapped.empty()) {
    std::string joined;
    for (const auto& line : wrapped) joined += line;
    inputLine = joined + inputLine;
  }
}

void Door::PAUSE() {
  if (cursorRow == 23) NEWLINE(1);
  const bool ansi = session.ansiMode.isYes();
  const int16_t row = cursorRow, col = cursorCol;
  if (ansi) {
    CLREOL(23, 1, 0);
    DISPTEXT(" Press (%}ENTER}) to Continue ", {.fg = 12, .row = 23, .col = 1, .centre = 1});
  } else {
    if (cursorRow < 23) NEWLINE(1);
    DISPTEXT(std::string(27, ' ') + " Press (ENTER) to Continue ", {.fg = 15, .codes = 0});
  }
  keepLine = 1;
  GETINPUT({.maxLength = 80, .promptFg = 11});
  if (ansi) {
    CLREOL(23, 1, 0);
    cursorRow = row;
    cursorCol = col;
    screen_.locate(row, col);
  }
}

void Door::PAUSEEX() {
  if (cursorRow == 23) {
    NEWLINE(1);
  } else {
    CLREOL(23, 1, 0);
  }
  const bool ansi = session.ansiMode.isYes();
  const int16_t row = cursorRow, col = cursorCol;
  if (ansi) {
    DISPTEXT(" Press (%}ENTER}) to Continue or (%}E}) to Exit ",
             {.fg = 12, .row = 23, .col = 1, .centre = 1});
  } else {
    if (cursorRow < 23) NEWLINE(1);
    DISPTEXT(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
             {.fg = 15, .newline = 1, .codes = 0});
  }
  keepLine = 1;
  GETINPUT({.maxLength = 1, .echoFg = 10, .autoReturn = 1, .promptFg = 11});
  if (ansi) {
    CLREOL(23, 1, 0);
    cursorRow = row;
    cursorCol = col;
    screen_.locate(row, col);
  }
}

void Door::FLUSHIN(int16_t which) {
  if (which != 2) {
    link().COMPURGE();
    callerKeys_.clear();
  }
  if (which != 1) KBFLUSH();
}

void Door::KBFLUSH() {
  while (!readLocalKey().empty()) {
  }
}

}  // namespace quorel
