#include "door/terminal/ansi_console.h"

#include <algorithm>

#include "door/terminal/local_screen.h"

namespace quorel {

namespace {
// ANSI colour numbers (red = 1, ...) to the PC's (blue = 1, ...).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kMaxParamValue = 9999;
}  // namespace

int AnsiConsole::param(int index, int fallback) const {
  if (index >= paramCount_ || params_[index] == 0) return fallback;
  return params_[index];
}

void AnsiConsole::feed(LocalScreen& screen, std::string_view bytes) {
  for (const char c : bytes) {
    const auto ch = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kText:
        if (ch == 27) {
          state_ = State::kEscape;
        } else {
          screen.teletype(ch);
        }
        break;
      case State::kEscape:
        if (ch == '[') {
          state_ = State::kCsi;
          std::fill(std::begin(params_), std::end(params_), 0);
          paramCount_ = 0;
          marker_ = 0;
          intermediate_ = false;
        } else if (ch != 27) {
          // Not a sequence the driver knows: the escape is dropped and the
          // character shows.
          state_ = State::kText;
          screen.teletype(ch);
        }
        break;
      case State::kCsi:
        if (ch >= '0' && ch <= '9') {
          if (paramCount_ == 0) paramCount_ = 1;
          int& p = params_[paramCount_ - 1];
          p = std::min(kMaxParamValue, p * 10 + (ch - '0'));
        } else if (ch == ';') {
          if (paramCount_ == 0) paramCount_ = 1;
          if (paramCount_ < kMaxParams) ++paramCount_;
        } else if (ch >= 0x3c && ch <= 0x3f) {
          if (marker_ == 0) marker_ = static_cast<char>(ch);
        } else if (ch >= 0x20 && ch <= 0x2f) {
          intermediate_ = true;
        } else if (ch >= 0x40 && ch <= 0x7e) {
          state_ = State::kText;
          finishCsi(screen, static_cast<char>(ch));
        } else if (ch == 27) {
          state_ = State::kEscape;
        } else if (ch < 0x20) {
          screen.teletype(ch);  // controls act even inside a sequence
        } else if (ch >= 0x80) {
          state_ = State::kText;
          screen.teletype(ch);
        }
        // ":" (0x3a) is not one of the driver's separators and is ignored.
        break;
    }
  }
}

void AnsiConsole::finishCsi(LocalScreen& screen, char final) {
  // An intermediate byte makes another function of the same final ("ESC[2 A"
  // scrolls right, "ESC[2 q" shapes xterm's cursor), and a private marker
  // belongs to some other terminal ("ESC[>4;1m" sets xterm's key mode, it is
  // not bold), except for the wrap and cursor modes of "?" and "=".
  if (intermediate_) return;
  const bool modeMarker = marker_ == '?' || marker_ == '=';
  if (marker_ != 0 && !(modeMarker && (final == 'h' || final == 'l'))) return;
  const int row = screen.cursorRow();
  const int col = screen.cursorCol();
  const int n = param(0, 1);
  switch (final) {
    case 'H':
    case 'f':
      screen.locate(param(0, 1), param(1, 1));
      break;
    case 'A':
      screen.locate(row - n, col);
      break;
    case 'B':
      screen.locate(row + n, col);
      break;
    case 'C':
      screen.locate(row, col + n);
      break;
    case 'D':
      screen.locate(row, col - n);
      break;
    case 's':
      screen.saveCursor();
      break;
    case 'u':
      screen.restoreCursor();
      break;
    case 'J': {
      const Cell blank{' ', screen.attribute()};
      const int mode = param(0, 0);
      if (mode == 2) {
        // The DOS driver clears the whole screen and homes the cursor.
        for (int r = 1; r <= LocalScreen::kRows; ++r) screen.fill(r, 1, LocalScreen::kCols, blank);
        screen.locate(1, 1);
      } else if (mode == 0) {
        screen.fill(row, col, LocalScreen::kCols, blank);
        for (int r = row + 1; r <= LocalScreen::kRows; ++r)
          screen.fill(r, 1, LocalScreen::kCols, blank);
      } else if (mode == 1) {
        for (int r = 1; r < row; ++r) screen.fill(r, 1, LocalScreen::kCols, blank);
        screen.fill(row, 1, col, blank);
      }
      break;
    }
    case 'K': {
      const Cell blank{' ', screen.attribute()};
      const int mode = param(0, 0);
      if (mode == 0) screen.fill(row, col, LocalScreen::kCols, blank);
      if (mode == 1) screen.fill(row, 1, col, blank);
      if (mode == 2) screen.fill(row, 1, LocalScreen::kCols, blank);
      break;
    }
    case 'm':
      selectGraphicRendition(screen);
      break;
    case 'h':
    case 'l':
      if (modeMarker) {
        for (int i = 0; i < std::max(1, paramCount_); ++i) {
          if (params_[i] == 7) screen.autoWrap = (final == 'h');
          if (params_[i] == 25) screen.showCursor(final == 'h');
        }
      }
      break;
    default:
      break;  // swallowed, as the DOS driver does with what it does not know
  }
}

void AnsiConsole::selectGraphicRendition(LocalScreen& screen) {
  LocalScreen::Pen& pen = screen.pen();
  if (paramCount_ == 0) {
    pen = LocalScreen::Pen{};
    return;
  }
  for (int i = 0; i < paramCount_; ++i) {
    const int v = params_[i];
    if (v == 0) {
      pen = LocalScreen::Pen{};
    } else if (v == 1) {
      pen.bright = true;
    } else if (v == 2 || v == 22) {
      pen.bright = false;
    } else if (v == 5 || v == 6) {
      pen.blink = true;
    } else if (v == 25) {
      pen.blink = false;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v == 8) {
      pen.conceal = true;
    } else if (v == 28) {
      pen.conceal = false;
    } else if (v >= 30 && v <= 37) {
      pen.fg = kAnsiToPc[v - 30];
    } else if (v == 39) {
      pen.fg = 7;
    } else if (v >= 40 && v <= 47) {
      pen.bg = kAnsiToPc[v - 40];
    } else if (v == 49) {
      pen.bg = 0;
    } else if (v >= 90 && v <= 97) {
      pen.fg = kAnsiToPc[v - 90];
      pen.bright = true;
    } else if (v >= 100 && v <= 107) {
      pen.bg = kAnsiToPc[v - 100];
    } else if (v == 38 || v == 48) {
      // Extended colours are not the DOS driver's; skip their arguments.
      if (i + 1 < paramCount_ && params_[i + 1] == 5) {
        i += 2;
      } else if (i + 1 < paramCount_ && params_[i + 1] == 2) {
        i += 4;
      }
    }
  }
}

}  // namespace quorel
