// The machine's rules: the pay table, the draw bands, the wild rule, the
// eight paylines, and the odds of the real spin against exact figures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/machine/machine.h"
#include "support/game_fixture.h"

namespace vexlot {
namespace {

using testing::GameFixture;

Symbol symbolOf(char letter) {
  switch (letter) {
    case 'F':
      return Symbol::FACE;
    case 'S':
      return Symbol::SUN;
    case 'P':
      return Symbol::SPADE;
    case '7':
      return Symbol::SEVENS;
    case '$':
      return Symbol::DOLLARS;
    case 'B':
      return Symbol::BAR;
    default:
      return Symbol::JKR;
  }
}

float factorOf(char letter) {
  return symbolDef(symbolOf(letter)).payFactor;
}

TEST(PayTable, EveryLineThatPaysAndSomeThatDoNot) {
  // F face, S sun, P spade, 7 sevens, $ dollars, B bar, J wild.
  struct Case {
    const char* line;
    int multiple;  // 0: the line does not win
  };
  const Case cases[] = {
      // Three of a symbol.
      {"FFF", 2},
      {"SSS", 3},
      {"PPP", 5},
      {"777", 8},
      {"$$$", 11},
      {"BBB", 15},
      // Two of a symbol and one wild, the wild anywhere.
      {"FFJ", 2},
      {"SJS", 2},
      {"JPP", 3},
      {"7J7", 4},
      {"$$J", 5},
      {"BJB", 6},
      // One of a symbol and two wilds.
      {"FJJ", 1},
      {"JSJ", 1},
      {"JJP", 2},
      {"J7J", 2},
      {"$JJ", 2},
      {"JJB", 3},
      // Three wilds.
      {"JJJ", 1},
      // No win: two symbols, with or without a wild.
      {"JFS", 0},
      {"FFS", 0},
      {"7J$", 0},
      {"FSP", 0},
      {"BB7", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const float f1 = factorOf(c.line[0]), f2 = factorOf(c.line[1]), f3 = factorOf(c.line[2]);
    EXPECT_EQ(lineWins(f1, f2, f3), c.multiple > 0);
    if (c.multiple > 0) {
      EXPECT_EQ(lineMultiple(f1, f2, f3), c.multiple);
    }
  }
}

TEST(PayTable, DrawBands) {
  struct Case {
    float roll;
    Symbol symbol;
  };
  const Case cases[] = {
      {1, Symbol::FACE},     {20, Symbol::FACE},    {21, Symbol::SUN},    {36, Symbol::SUN},
      {37, Symbol::SPADE},   {49, Symbol::SPADE},   {50, Symbol::SEVENS}, {61, Symbol::SEVENS},
      {62, Symbol::DOLLARS}, {71, Symbol::DOLLARS}, {72, Symbol::BAR},    {80, Symbol::BAR},
      {81, Symbol::JKR},     {83, Symbol::JKR},     {84, Symbol::JKR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roll);
    EXPECT_EQ(symbolForRoll(c.roll).name, symbolDef(c.symbol).name);
  }
}

// A machine whose cells show `window`: nine letters by rows, blanks skipped.
Machine machineShowing(std::string window, double bet) {
  Machine m;
  m.bet = bet;
  int k = 1;
  for (const char c : window)
    if (c != ' ') m.setCell(k++, 1, symbolDef(symbolOf(c)));
  return m;
}

TEST(Evallines, WindowsPayOnEveryWinningLine) {
  struct Case {
    const char* name;
    std::string window;
    double bet;
    double win;
    std::array<float, 8> hits;  // top, middle, bottom, left, middle, right, falling, rising
  };
  const Case cases[] = {
      {"nine bars pay 8 x 15", "BBB BBB BBB", 10, 1200, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"nine wilds pay 8 x 1", "JJJ JJJ JJJ", 10, 80, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"a row of sevens and a faces-and-wild row",
       "777 FJF SPS",
       12.5,
       125,
       {1, 1, 0, 0, 0, 0, 0, 0}},
      {"the rising diagonal", "FSP SPF PFS", 1, 5, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"the falling diagonal", "FSB SF$ $BF", 2, 4, {0, 0, 0, 0, 0, 0, 1, 0}},
      {"the outer columns", "7SB 7JB 7FB", 1, 8 + 15, {0, 0, 0, 1, 0, 1, 0, 0}},
      {"a win on a bet of 0 still marks the line", "777 FSP SPF", 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = machineShowing(c.window, c.bet);
    EVALLINES(m);
    double win = 0;
    std::array<float, 8> hits{};
    for (size_t i = 0; i < 8; ++i) {
      win += m.paylines[i].lineWin;
      hits[i] = m.paylines[i].lineHit;
    }
    EXPECT_EQ(win, c.win);
    EXPECT_EQ(hits, c.hits);
  }
}

TEST(Evallines, CellsMatchByTheirFactorsAlone) {
  // The texts differ, the factors are equal: the cells are the same symbol.
  Machine m = machineShowing("777 FSP SPF", 1);
  m.cell(2).cellText = "BAR";
  EVALLINES(m);
  EXPECT_EQ(m.paylines[0].lineHit, 1);
  EXPECT_EQ(m.paylines[0].lineWin, 8);
}

// ---- The odds of the real spin -------------------------------------------

// The pay table as published: multiples by how many of the line's three
// cells show the symbol (the rest wild), FACE to BAR.
constexpr int kPays[4][6] = {
    {0, 0, 0, 0, 0, 0},
    {1, 1, 2, 2, 2, 3},
    {2, 2, 3, 4, 5, 6},
    {2, 3, 5, 8, 11, 15},
};
constexpr int kWild = 6;

int oracleMultiple(int a, int b, int c) {
  int symbol = -1, count = 0;
  for (const int s : {a, b, c}) {
    if (s == kWild) continue;
    if (symbol >= 0 && s != symbol) return 0;
    symbol = s, ++count;
  }
  return count == 0 ? 1 : kPays[count][symbol];
}

struct ExactOdds {
  uint64_t multipleNumerator;  // expected total multiple = this / range^3
  uint64_t noWinNumerator;     // chance that no line wins = this / range^9
};

// From the band widths alone (draws per symbol, FACE to JKR).  The expected
// multiple sums over the lines, each of three independent cells.  For the
// chance that nothing wins, the corners and the centre are enumerated: then
// cells 2 and 8 only meet the top row, the bottom row and the middle column,
// and cells 4 and 6 the other three lines, so the two pairs are counted
// apart.  Counts of equally likely draws stay whole: 84^9 fits in 64 bits.
ExactOdds exactOdds(const std::array<uint64_t, 7>& w) {
  ExactOdds odds{0, 0};
  for (int a = 0; a < 7; ++a)
    for (int b = 0; b < 7; ++b)
      for (int c = 0; c < 7; ++c)
        odds.multipleNumerator += 8 * w[a] * w[b] * w[c] * oracleMultiple(a, b, c);

  const auto wins = [](int a, int b, int c) { return oracleMultiple(a, b, c) > 0; };
  for (int c1 = 0; c1 < 7; ++c1)
    for (int c3 = 0; c3 < 7; ++c3)
      for (int c5 = 0; c5 < 7; ++c5)
        for (int c7 = 0; c7 < 7; ++c7)
          for (int c9 = 0; c9 < 7; ++c9) {
            if (wins(c1, c5, c9) || wins(c3, c5, c7)) continue;
            uint64_t verticalPair = 0, horizontalPair = 0;
            for (int x = 0; x < 7; ++x)
              for (int y = 0; y < 7; ++y) {
                if (!wins(c1, x, c3) && !wins(c7, y, c9) && !wins(x, c5, y))
                  verticalPair += w[x] * w[y];  // cells 2 and 8
                if (!wins(c1, x, c7) && !wins(c3, y, c9) && !wins(x, c5, y))
                  horizontalPair += w[x] * w[y];  // cells 4 and 6
              }
            odds.noWinNumerator +=
                w[c1] * w[c3] * w[c5] * w[c7] * w[c9] * verticalPair * horizontalPair;
          }
  return odds;
}

// A million spins a range: a few seconds even under the sanitizers.
constexpr int kSpins = 1000000;

TEST(SpinOdds, TheRealSpinAgreesWithTheExactOdds) {
  struct Case {
    const char* name;
    int16_t gamesThisWeek;
    std::array<uint64_t, 7> widths;
    ExactOdds exact;  // the same figures from a plain count over all 7^9 windows
  };
  const Case cases[] = {
      {"a normal game draws from 83",
       2,
       {20, 16, 13, 12, 10, 9, 3},
       {872632, 124776376442242908ULL}},
      {"the first game of the week draws from 84",
       1,
       {20, 16, 13, 12, 10, 9, 4},
       {976416, 132869275280099364ULL}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t range = 0;
    for (const uint64_t w : c.widths) range += w;
    const ExactOdds exact = exactOdds(c.widths);
    EXPECT_EQ(exact.multipleNumerator, c.exact.multipleNumerator);
    EXPECT_EQ(exact.noWinNumerator, c.exact.noWinNumerator);
    const double expectedMultiple =
        static_cast<double>(exact.multipleNumerator) / std::pow(static_cast<double>(range), 3);
    const double noWinChance =
        static_cast<double>(exact.noWinNumerator) / std::pow(static_cast<double>(range), 9);

    GameFixture f;
    f.game.rndSource = nullptr;
    f.game.seedRandom(52245.125);
    f.game.currentRecord().gamesThisWeek = c.gamesThisWeek;
    f.game.turnsPerDay = 3;  // 7 x 3 x 3 < 77: no jackpot spins to skew the figures
    Machine& m = f.game.machine;
    m.bet = 1;

    double sum = 0, sumOfSquares = 0;
    int noWins = 0, jackpots = 0;
    for (int spin = 0; spin < kSpins; ++spin) {
      for (Payline& line : m.paylines) line.lineWin = 0;
      f.game.SPIN();
      EVALLINES(m);
      double total = 0;
      bool anyHit = false;
      for (const Payline& line : m.paylines) {
        total += line.lineWin;
        anyHit = anyHit || line.lineHit == 1;
      }
      sum += total;
      sumOfSquares += total * total;
      noWins += anyHit ? 0 : 1;
      jackpots += m.jackpotSpin == 1 ? 1 : 0;
    }
    EXPECT_EQ(m.rollRange, static_cast<float>(range));
    EXPECT_EQ(jackpots, 0);

    const double n = kSpins;
    const double mean = sum / n;
    const double meanError = std::sqrt((sumOfSquares / n - mean * mean) / n);
    const double noWinShare = noWins / n;
    const double shareError = std::sqrt(noWinChance * (1 - noWinChance) / n);
    EXPECT_NEAR(mean, expectedMultiple, 4 * meanError);
    EXPECT_NEAR(noWinShare, noWinChance, 4 * shareError);
    RecordProperty(std::string("range") + std::to_string(range),
                   "multiple " + std::to_string(mean) + " of " + std::to_string(expectedMultiple) +
                       " (se " + std::to_string(meanError) + "), no win " +
                       std::to_string(noWinShare) + " of " + std::to_string(noWinChance) + " (se " +
                       std::to_string(shareError) + ")");
  }
}

}  // namespace
}  // namespace vexlot
