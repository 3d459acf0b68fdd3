// The slot machine: its seven symbols, the nine cells of its window, the
// eight paylines through them, the pay rule, and the state of one spin.
//
// Everything here is data and plain functions of it; drawing the machine and
// running a spin (which need the door and the random numbers) live with the
// game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexlot {

enum class Symbol { FACE, SUN, SPADE, SEVENS, DOLLARS, BAR, JKR };

struct SymbolDef {
  std::string_view name;
  std::string_view displayText;  // three characters wide on the screen
  int16_t colour;                // the cell colour
  float payFactor;               // single precision: the pay table depends on it
  int16_t lastDraw;              // the band ends here and starts after the previous symbol's
};

// In draw order. The three symbols made of character codes are constants
// here; there is nothing to build at the start of a visit.
inline constexpr std::array<SymbolDef, 7> kSymbols = {{
    {"FACE", "\x01\x01\x01", 13, 1.25f, 20},  // code 1, the smiling face
    {"SUN", "\x0F\x0F\x0F", 11, 1.44f, 36},   // code 15, the sun
    {"SPADE", "\x06\x06\x06", 10, 1.7f, 49},  // code 6, the spade
    {"SEVENS", "777", 9, 1.99f, 61},
    {"DOLLARS", "$$$", 14, 2.22f, 71},
    {"BAR", "BAR", 12, 2.46f, 80},
    // The wild symbol: J in bright blue and K in bright red by their colour
    // codes, R in the cell colour.  Its band runs to the roll range.
    {"JKR", "~J~^K^R", 10, 1.01f, 84},
}};

inline constexpr const SymbolDef& symbolDef(Symbol s) {
  return kSymbols[static_cast<size_t>(s)];
}

// A cell whose factor is this one is wild.
inline constexpr float kWildFactor = 1.01f;

// Cell draws run from 1 to the roll range: 84 in the caller's first game of
// the week gives the wild symbol one draw more.
inline constexpr float kNormalRollRange = 83;
inline constexpr float kFirstGameRollRange = 84;

// The jackpot draw: INT(RND * 7 * turnsPerDay * jackpotSpread) hits 77.
inline constexpr double kJackpotDrawFactor = 7;
inline constexpr double kJackpotTarget = 77;
inline constexpr float kLeastJackpotSpread = 3;

// The symbol whose band holds a draw.
const SymbolDef& symbolForRoll(float roll);

struct Cell {
  float cellRoll = 0;
  float cellFactor = 0;
  std::string cellText;
  int16_t cellColour = 0;
};

struct Payline {
  std::array<int, 3> cells;  // cell numbers, 1 to 9 by rows
  double lineWin = 0;
  float lineHit = 0;  // 1 when the line won in the last spin
};

// In the order the lines are marked on the screen.
inline constexpr std::array<std::array<int, 3>, 8> kPaylineCells = {{
    {1, 2, 3},  // top row
    {4, 5, 6},  // middle row
    {7, 8, 9},  // bottom row
    {1, 4, 7},  // left column
    {2, 5, 8},  // middle column
    {3, 6, 9},  // right column
    {1, 5, 9},  // falling diagonal
    {3, 5, 7},  // rising diagonal
}};

// The winning rule of one payline: leaving out the wild cells, all that
// remain show the same symbol (none or one remaining wins too).  Cells are
// told apart by their factors alone.
bool lineWins(float f1, float f2, float f3);

// The multiple of the bet that a winning line pays: INT(f1 * f2 * f3 + 0.5),
// worked in single precision like the factors.
float lineMultiple(float f1, float f2, float f3);

struct Machine {
  Machine();

  double bet = 0;  // keeps the last value entered, a refused one too
  double lastWin = 0;
  double jackpotSpin = 0;  // 1 from the start of a jackpot spin until the next spin
  float rollRange = kNormalRollRange;
  float jackpotSpread = kLeastJackpotSpread;
  double jackpotDraw = 0;
  std::string winText;
  std::string betText;
  std::string resultText;
  int16_t resultColour = 0;

  std::array<Cell, 9> cells;
  std::array<Payline, 8> paylines;

  // Cells are numbered 1 to 9 by rows.
  Cell& cell(int k) { return cells[static_cast<size_t>(k - 1)]; }
  const Cell& cell(int k) const { return cells[static_cast<size_t>(k - 1)]; }

  // Puts a symbol into cell k, as a draw does.
  void setCell(int k, float roll, const SymbolDef& symbol);
};

// Evaluates the eight paylines on the nine cells: a winning line gets its
// lineWin and lineHit 1; the others are left as they are (the spin has reset
// them).
void EVALLINES(Machine& machine);

}  // namespace vexlot
