#include "door/terminal/ansi_console.h"

#include <algorithm>

#include "door/terminal/local_screen.h"

namespace quorel {

namespace {
// ANSI colour numbers (red = 1, ...) to the PC's (blue = 1, ...).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

// Codes other than ESC show as glyphs or act on the screen, inside a
// sequence too; a sequence the driver does not know is dropped.
struct AnsiConsole::Sink : EscapeSink {
  LocalScreen& screen;
  explicit Sink(LocalScreen& s) : screen(s) {}

  void text(std::string_view run) {
    for (const char c : run) screen.teletype(static_cast<uint8_t>(c));
  }
  // DEL inside a sequence is ignored.
  void control(uint8_t ch, const EscapeSequence*) {
    if (ch < 0x20) screen.teletype(ch);
  }
  // Not a sequence the driver knows: the escape is dropped and the
  // character shows.
  void escape(uint8_t ch) { screen.teletype(ch); }
  void sequence(const EscapeSequence& seq) { finishCsi(screen, seq); }
};

void AnsiConsole::feed(LocalScreen& screen, std::string_view bytes) {
  Sink sink(screen);
  tokenizer_.feed(bytes, sink);
}

void AnsiConsole::finishCsi(LocalScreen& screen, const EscapeSequence& seq) {
  const char final = seq.final;
  const char marker = seq.marker;
  // An intermediate byte makes another function of the same final ("ESC[2 A"
  // scrolls right, "ESC[2 q" shapes xterm's cursor), and a private marker
  // belongs to some other terminal ("ESC[>4;1m" sets xterm's key mode, it is
  // not bold), except for the wrap and cursor modes of "?" and "=".
  if (seq.intermediate) return;
  const bool modeMarker = marker == '?' || marker == '=';
  if (marker != 0 && !(modeMarker && (final == 'h' || final == 'l'))) return;
  const int row = screen.cursorRow();
  const int col = screen.cursorCol();
  const int n = seq.arg(0, 1);
  switch (final) {
    case 'H':
    case 'f':
      screen.locate(seq.arg(0, 1), seq.arg(1, 1));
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
      const int mode = seq.arg(0, 0);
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
      const int mode = seq.arg(0, 0);
      if (mode == 0) screen.fill(row, col, LocalScreen::kCols, blank);
      if (mode == 1) screen.fill(row, 1, col, blank);
      if (mode == 2) screen.fill(row, 1, LocalScreen::kCols, blank);
      break;
    }
    case 'm':
      selectGraphicRendition(screen, seq);
      break;
    case 'h':
    case 'l':
      if (modeMarker) {
        for (int i = 0; i < std::max(1, seq.argCount); ++i) {
          if (seq.args[i] == 7) screen.autoWrap = (final == 'h');
          if (seq.args[i] == 25) screen.showCursor(final == 'h');
        }
      }
      break;
    default:
      break;  // swallowed, as the DOS driver does with what it does not know
  }
}

void AnsiConsole::selectGraphicRendition(LocalScreen& screen, const EscapeSequence& seq) {
  const int count = seq.argCount;
  const int* args = seq.args;
  LocalScreen::Pen& pen = screen.pen();
  if (count == 0) {
    pen = LocalScreen::Pen{};
    return;
  }
  for (int i = 0; i < count; ++i) {
    const int v = args[i];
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
      if (i + 1 < count && args[i + 1] == 5) {
        i += 2;
      } else if (i + 1 < count && args[i + 1] == 2) {
        i += 4;
      }
    }
  }
}

}  // namespace quorel
