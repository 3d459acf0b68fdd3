// The machine's rules: which symbol a draw gives and what a payline pays.
#include "game/machine/machine.h"

#include <cmath>

namespace vexlot {

const SymbolDef& symbolForRoll(float roll) {
  // Tested from the first band up; whatever lies past BAR's band is wild.
  for (const SymbolDef& s : kSymbols)
    if (roll <= s.lastDraw) return s;
  return symbolDef(Symbol::JKR);
}

bool lineWins(float f1, float f2, float f3) {
  float first = 0;
  bool haveFirst = false;
  for (const float f : {f1, f2, f3}) {
    if (f == kWildFactor) continue;
    if (!haveFirst) {
      first = f, haveFirst = true;
    } else if (f != first) {
      return false;
    }
  }
  return true;
}

float lineMultiple(float f1, float f2, float f3) {
  return std::floor(f1 * f2 * f3 + 0.5f);
}

Machine::Machine() {
  for (size_t i = 0; i < paylines.size(); ++i) paylines[i].cells = kPaylineCells[i];
}

void Machine::setCell(int k, float roll, const SymbolDef& symbol) {
  Cell& c = cell(k);
  c.cellRoll = roll;
  c.cellFactor = symbol.payFactor;
  c.cellText = symbol.displayText;
  c.cellColour = symbol.colour;
}

void EVALLINES(Machine& machine) {
  for (Payline& line : machine.paylines) {
    const float f1 = machine.cell(line.cells[0]).cellFactor;
    const float f2 = machine.cell(line.cells[1]).cellFactor;
    const float f3 = machine.cell(line.cells[2]).cellFactor;
    if (!lineWins(f1, f2, f3)) continue;
    line.lineWin = lineMultiple(f1, f2, f3) * machine.bet;
    line.lineHit = 1;
  }
}

}  // namespace vexlot
