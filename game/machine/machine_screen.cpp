// The machine on the screen: the game writes only into fixed places of the
// picture slot.ans (the nine cells, the marks of the paylines in the gaps
// between them, and the status fields below the window).
#include "game/amounts.h"
#include "game/game.h"

namespace vexlot {

namespace {

struct Place {
  int16_t row, col;
};

// Cells are nine columns apart and their rows four lines apart.
Place cellPlace(int k) {
  return {static_cast<int16_t>(4 + 4 * ((k - 1) / 3)),
          static_cast<int16_t>(29 + 9 * ((k - 1) % 3))};
}

struct PaylineMark {
  Place piece1, piece2;
  const char* drawn;
  const char* idle;  // the look that slot.ans shows at the same places
};

// In the order of kPaylineCells.  Characters are code page 437.
constexpr PaylineMark kMarks[8] = {
    {{4, 34}, {4, 43}, "\xC4\xC4", "\xB0\xB0"},    // top row: line over light shade
    {{8, 34}, {8, 43}, "\xC4\xC4", "\xB0\xB0"},    // middle row
    {{12, 34}, {12, 43}, "\xC4\xC4", "\xB0\xB0"},  // bottom row
    {{6, 30}, {10, 30}, "\xB3", "\xDB"},           // left column: bar over full block
    {{6, 39}, {10, 39}, "\xB3", "\xDB"},           // middle column
    {{6, 48}, {10, 48}, "\xB3", "\xDB"},           // right column
    {{6, 35}, {10, 43}, "\\", "\xB0"},             // falling diagonal
    {{10, 35}, {6, 43}, "/", "\xB0"},              // rising diagonal, from the bottom left
};

constexpr int16_t kMarkColour = 14;  // yellow
constexpr int16_t kIdleColour = 1;   // blue

}  // namespace

void Game::SHOWSTATUS() {
  quorel::Door& d = door;
  d.CLRMOL(15, 42, 3, 0);
  d.DISPTEXT(plainDigits(turnsLeft), {.fg = 11, .row = 15, .col = 42});
  d.DISPTEXT(liveBankrollText, {.fg = 14, .row = 20, .col = 25});
}

void Game::DRAWCELLS() {
  for (int k = 1; k <= 9; ++k) {
    const Place at = cellPlace(k);
    FLASHCELL(at.row, at.col);
    const Cell& c = machine.cell(k);
    // With colour codes, so the wild symbol shows its coloured letters.
    door.DISPTEXT(c.cellText, {.fg = c.cellColour, .row = at.row, .col = at.col, .codes = 1});
  }
}

void Game::FLASHCELL(int16_t row, int16_t col) {
  // No wait between the symbols: the speed of the line is the speed of the
  // flash.  The wild symbol is left out, and SUN and SPADE flash in each
  // other's cell colours.
  struct Flash {
    Symbol symbol;
    int16_t colour;
  };
  constexpr Flash kFlash[] = {{Symbol::FACE, 13},  {Symbol::SUN, 10},     {Symbol::SPADE, 11},
                              {Symbol::SEVENS, 9}, {Symbol::DOLLARS, 14}, {Symbol::BAR, 12}};
  for (const Flash& f : kFlash)
    door.DISPTEXT(symbolDef(f.symbol).displayText,
                  {.fg = f.colour, .row = row, .col = col, .codes = 0});
}

void Game::MARKLINES() {
  quorel::Door& d = door;
  for (size_t i = 0; i < machine.paylines.size(); ++i) {
    if (machine.paylines[i].lineHit != 1) continue;
    const PaylineMark& mark = kMarks[i];
    d.DISPTEXT(mark.drawn, {.fg = kMarkColour, .row = mark.piece1.row, .col = mark.piece1.col});
    // One bell per winning line, after its second piece.
    d.DISPTEXT(mark.drawn,
               {.fg = kMarkColour, .beep = beepOn, .row = mark.piece2.row, .col = mark.piece2.col});
    // A local caller (no port) hears the bell from the sysop's terminal.
    if (d.session.comPort == 0 && beepOn == 1) {
      d.screen().ringBell();
      d.presentLocal();
    }
  }
}

void Game::UNMARKLINES() {
  quorel::Door& d = door;
  for (size_t i = 0; i < machine.paylines.size(); ++i) {
    if (machine.paylines[i].lineHit != 1) continue;
    const PaylineMark& mark = kMarks[i];
    d.DISPTEXT(mark.idle, {.fg = kIdleColour, .row = mark.piece1.row, .col = mark.piece1.col});
    d.DISPTEXT(mark.idle, {.fg = kIdleColour, .row = mark.piece2.row, .col = mark.piece2.col});
  }
}

}  // namespace vexlot
