// The machine's exact odds against a plain count over every window, the day
// figures against cases worked by hand and by walking every path, and the
// command's options, configuration and JSON.
#include "game/machine/odds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/machine/machine.h"
#include "game/tools/odds_command.h"
#include "support/json_scalars.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using testing::TempDir;
using testing::JsonScalars;

// Every one of the 7^9 windows of symbols, weighted by its draws, in one
// pass.  The loops run so that each line is paid as soon as its last cell
// is chosen.
struct BruteCount {
  // A window's total multiple is the index, so a total has to stay below 200. Nine B symbols, for
  // instance, pay 15 on each of eight lines, 120 in all.
  std::vector<Count> byTotal = std::vector<Count>(200, 0);
  // Slots 0 to 8, because a window has eight lines: three rows, three columns and two diagonals.
  std::array<Count, 9> byLines{};
  // The sum of the weights, which has to come to rollRange to the ninth power.
  Count windows = 0;
};

// Cells are numbered 1 to 9 row by row, so the columns are 1-4-7, 2-5-8 and 3-6-9 and the
// diagonals 1-5-9 and 3-5-7. Each loop level builds on the weight, pay and line count of the level
// outside it, which keeps the work small in the innermost of some 40 million passes. The line
// rules come from lineWins and lineMultiple, so it is the known figures in the test below that
// hold those two to account.
BruteCount bruteCount(int rollRange) {
  // How many of the rollRange draws land on each symbol. The widths add up to the range:
  // 20+16+13+12+10+9+3 is 83.
  const std::array<uint64_t, 7> w = bandWidths(rollRange);
  // One entry for each of the 343 triples, so the line rules are worked out once and only looked
  // up inside the big loops.
  int pay[7][7][7], wins[7][7][7];
  for (int a = 0; a < 7; ++a)
    for (int b = 0; b < 7; ++b)
      for (int c = 0; c < 7; ++c) {
        const float fa = kSymbols[a].payFactor, fb = kSymbols[b].payFactor,
                    fc = kSymbols[c].payFactor;
        // Kept as 0 or 1 so that the loops can add the flags up into a number of winning lines.
        wins[a][b][c] = lineWins(fa, fb, fc) ? 1 : 0;
        // The multiple is asked for only when the triple wins; a losing triple adds 0 to the
        // total. The cast would drop a fraction, so the table suits whole multiples.
        pay[a][b][c] = wins[a][b][c] ? static_cast<int>(lineMultiple(fa, fb, fc)) : 0;
      }
  BruteCount count;
  // Ten slots make the index the cell's own number; c[0] is not used.
  int c[10];
  for (c[1] = 0; c[1] < 7; ++c[1])
    for (c[2] = 0; c[2] < 7; ++c[2])
      for (c[3] = 0; c[3] < 7; ++c[3]) {
        // A window's weight is the number of ways to draw it, the product of its nine widths. Even
        // all windows together weigh only 84^9, about 2.1 * 10^17, so 64 bits hold every product
        // here.
        const uint64_t w3 = w[c[1]] * w[c[2]] * w[c[3]];
        const int p3 = pay[c[1]][c[2]][c[3]], l3 = wins[c[1]][c[2]][c[3]];
        for (c[4] = 0; c[4] < 7; ++c[4])
          for (c[5] = 0; c[5] < 7; ++c[5])
            for (c[6] = 0; c[6] < 7; ++c[6]) {
              const uint64_t w6 = w3 * w[c[4]] * w[c[5]] * w[c[6]];
              const int p6 = p3 + pay[c[4]][c[5]][c[6]], l6 = l3 + wins[c[4]][c[5]][c[6]];
              for (c[7] = 0; c[7] < 7; ++c[7]) {
                const uint64_t w7 = w6 * w[c[7]];
                // Cell 7 completes two lines at once, the left column 1-4-7 and the diagonal
                // 3-5-7.
                const int p7 = p6 + pay[c[1]][c[4]][c[7]] + pay[c[3]][c[5]][c[7]];
                const int l7 = l6 + wins[c[1]][c[4]][c[7]] + wins[c[3]][c[5]][c[7]];
                for (c[8] = 0; c[8] < 7; ++c[8]) {
                  const uint64_t w8 = w7 * w[c[8]];
                  // Cell 8 completes only the middle column, 2-5-8.
                  const int p8 = p7 + pay[c[2]][c[5]][c[8]], l8 = l7 + wins[c[2]][c[5]][c[8]];
                  for (c[9] = 0; c[9] < 7; ++c[9]) {
                    const uint64_t w9 = w8 * w[c[9]];
                    // Cell 9 completes the last three lines: the bottom row, the right column and
                    // the diagonal 1-5-9.
                    const int total =
                        p8 + pay[c[7]][c[8]][c[9]] + pay[c[3]][c[6]][c[9]] + pay[c[1]][c[5]][c[9]];
                    const int lines = l8 + wins[c[7]][c[8]][c[9]] + wins[c[3]][c[6]][c[9]] +
                                      wins[c[1]][c[5]][c[9]];
                    // The weight is added, not 1, so a bucket holds draws and can be divided by
                    // the count of windows to give a chance.
                    count.byTotal[static_cast<size_t>(total)] += w9;
                    count.byLines[static_cast<size_t>(lines)] += w9;
                    count.windows += w9;
                  }
                }
              }
            }
      }
  return count;
}

// Compares spinOdds with bruteCount bucket by bucket first, then the sums, then the reported
// fractions. A failure in an early block therefore explains the later ones. Both draw ranges are
// run; they differ in the width of the last symbol, 3 against 4.
TEST(MachineOdds, EveryFigureMatchesACountOverAllWindows) {
  struct Case {
    int rollRange;
    std::array<uint64_t, 7> widths;
    // Known from an independent oracle of the pay table: the expected total
    // multiple times range^3, and the losing windows.
    uint64_t multipleNumerator;
    // Held against totalWeights[0], the weight of the windows that pay nothing.
    uint64_t losingWindows;
  };
  const Case cases[] = {
      {83, {20, 16, 13, 12, 10, 9, 3}, 872632, 124776376442242908ULL},
      {84, {20, 16, 13, 12, 10, 9, 4}, 976416, 132869275280099364ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rollRange);
    EXPECT_EQ(bandWidths(c.rollRange), c.widths);
    const SpinOdds odds = spinOdds(c.rollRange);
    const BruteCount brute = bruteCount(c.rollRange);

    // Multiplied up in whole numbers, since a floating-point power would round: 83^9 has more
    // digits than a double holds.
    Count range9 = 1;
    for (int i = 0; i < 9; ++i) range9 *= static_cast<Count>(c.rollRange);
    EXPECT_TRUE(odds.windows == range9);
    EXPECT_TRUE(brute.windows == range9);

    Count bruteSum = 0, bruteSquares = 0;
    for (size_t total = 0; total < brute.byTotal.size(); ++total) {
      const Count expected = brute.byTotal[total];
      // totalWeights may be shorter than the brute table; a total past its end counts as weight 0,
      // which the brute count has to match.
      const Count got = total < odds.totalWeights.size() ? odds.totalWeights[total] : 0;
      // Compared as text, so that a mismatch prints both numbers in digits.
      EXPECT_EQ(countText(got), countText(expected)) << "total " << total;
      // The first and second moments of the total, still unscaled by the number of windows.
      bruteSum += expected * total;
      bruteSquares += expected * total * total;
    }
    EXPECT_EQ(countText(odds.multipleSum), countText(bruteSum));
    EXPECT_EQ(countText(odds.multipleSquareSum), countText(bruteSquares));

    // The nine line counts, 0 to 8, split the windows without overlap, so their weights have to
    // add up to all of them.
    Count lineTotal = 0;
    for (size_t lines = 0; lines < 9; ++lines) {
      EXPECT_EQ(countText(odds.lineWeights[lines]), countText(brute.byLines[lines]))
          << lines << " lines";
      lineTotal += odds.lineWeights[lines];
    }
    EXPECT_EQ(countText(lineTotal), countText(odds.windows));
    // No winning line pays nothing: no lines and no pay are the same windows.
    EXPECT_EQ(countText(odds.lineWeights[0]), countText(odds.totalWeights[0]));
    EXPECT_EQ(countText(odds.totalWeights[0]), std::to_string(c.losingWindows));

    // The expected total is the sum of the eight lines' expectations, and a line depends on three
    // cells only, so range^3 is denominator enough. Both fractions are in lowest terms before
    // their parts are compared.
    Count range3 = static_cast<Count>(c.rollRange) * c.rollRange * c.rollRange;
    const Fraction multiple = expectedMultiple(odds);
    const Fraction known = reduced(c.multipleNumerator, range3);
    EXPECT_EQ(countText(multiple.numerator), countText(known.numerator));
    EXPECT_EQ(countText(multiple.denominator), countText(known.denominator));

    // The reported figures as fractions of the brute count.
    const auto same = [](const Fraction& f, Count numerator, Count denominator) {
      // Cross-multiplied, so the brute side needs no reducing and nothing is rounded.
      return f.numerator * denominator == numerator * f.denominator;
    };
    EXPECT_TRUE(same(winChance(odds), brute.windows - brute.byTotal[0], brute.windows));
    // A winning spin keeps its stake and adds the multiple, so it returns multiple + 1; a losing
    // spin returns 0. Summed over the windows, that is the multiples plus one for each winning
    // window.
    EXPECT_TRUE(
        same(returnPerUnitBet(odds), bruteSum + brute.windows - brute.byTotal[0], brute.windows));
    // The same spins seen as gain or loss: a win gains its multiple and a loss costs 1, so the
    // losing windows are subtracted once. The sum stays above zero for both ranges.
    const SignedFraction result = expectedResult(odds);
    EXPECT_FALSE(result.negative);
    EXPECT_TRUE(same(result.value, bruteSum - brute.byTotal[0], brute.windows));
    for (int lines = 0; lines <= 8; ++lines)
      EXPECT_TRUE(same(lineCountChance(odds, lines), brute.byLines[static_cast<size_t>(lines)],
                       brute.windows));

    const long double n = static_cast<long double>(brute.windows);
    const long double lost = static_cast<long double>(brute.byTotal[0]);
    const long double mean = (static_cast<long double>(bruteSum) - lost) / n;
    // A loss is -1 and its square +1, so the losing windows are taken off the mean but added to
    // the mean square. The deviation is then the root of the mean square less the squared mean.
    const long double meanSquare = (static_cast<long double>(bruteSquares) + lost) / n;
    EXPECT_NEAR(resultDeviation(odds), std::sqrt(static_cast<double>(meanSquare - mean * mean)),
                1e-12);
  }
}

// The exact halves show the direction of rounding: 1/8 is 0.125 and becomes 0.13, and 7/2 becomes
// 4, without a point when no places are asked for. Places are padded with zeros, as in 3.000.
TEST(MachineOdds, DecimalsAreTheFractionsRoundedHalfUp) {
  EXPECT_EQ(decimalText({1, 3}, 4), "0.3333");
  EXPECT_EQ(decimalText({2, 3}, 4), "0.6667");
  EXPECT_EQ(decimalText({1, 8}, 2), "0.13");
  EXPECT_EQ(decimalText({7, 2}, 0), "4");
  EXPECT_EQ(decimalText({1, 40}, 3), "0.025");
  EXPECT_EQ(decimalText({3, 1}, 3), "3.000");
  const Fraction f = reduced(12, 18);
  EXPECT_EQ(countText(f.numerator) + "/" + countText(f.denominator), "2/3");
  // 84^9 still fits 64 bits, but a thousand times that does not. The cast comes before the last
  // factor, so the product is made in Count, and countText has to print digits beyond the 64-bit
  // range.
  EXPECT_EQ(countText(static_cast<Count>(84ULL * 84 * 84 * 84 * 84 * 84 * 84 * 84 * 84) * 1000),
            "208215748530929664000");
}

// The spread is half the players, rounded down, but at least 3: 8 players give 7 * 25 * 4 = 700.
// The jackpot is draw 77, so with 77 draws or fewer it can't come up and oneIn is 0.
TEST(JackpotOdds, OneInSevenTimesTurnsTimesSpread) {
  struct Case {
    double turns;
    int players;
    double oneIn;
  };
  const Case cases[] = {
      {25, 0, 525},             // the least spread, 3
      {25, 7, 525},             // half of 7 is still 3
      {25, 8, 700},             // then half the players
      {10, 3, 210}, {3, 1, 0},  // 63 draws never reach 77
      {4, 1, 84},               // 84 do
      {0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.turns) + " turns, " + std::to_string(c.players) + " players");
    EXPECT_EQ(jackpotOdds(c.turns, c.players).oneIn, c.oneIn);
  }
}

// Walks every sequence of results of a day, for a check of the programme.
void walk(const std::vector<double>& chances, int64_t units, int64_t spinsLeft, double chance,
          DayOdds& into) {
  // Tested before the spins run out, so that losing the last unit on the last spin still counts as
  // broke.
  if (units <= 0) {
    into.brokeChance += chance;
    return;
  }
  if (spinsLeft == 0) return;
  // Reaching this point means one more spin is played. Adding the chance of getting here, over all
  // paths, gives the expected number of spins.
  into.expectedSpins += chance;
  // Index 0 is a loss and costs one unit; index n wins n units. Totals with no chance are skipped,
  // as each would open a whole subtree for nothing.
  for (size_t total = 0; total < chances.size(); ++total)
    if (chances[total] > 0)
      walk(chances, units + (total == 0 ? -1 : static_cast<int64_t>(total)), spinsLeft - 1,
           chance * chances[total], into);
}

// The three-spin coin as an example: the first loss ends the day with chance 1/2, and win, lose,
// lose adds 1/8, which makes 0.625. Spin one is certain, and spins two and three each need a first
// win, so 1 + 0.5 + 0.5 = 2 spins are expected.
TEST(DayOdds, SmallDaysWorkedByHand) {
  struct Case {
    const char* name;
    std::vector<double> chances;  // lose, then +1, +2 ...
    // Handed to dayOdds beside the chances. The expected change is this times the expected spins,
    // as in 2.75 * 1 for the +3 row.
    double resultPerBet;
    double turns;
    int64_t startUnits;
    DayOdds expected;
  };
  const Case cases[] = {
      {"a coin, one bet, two spins: broke on the first loss only",
       {0.5, 0.5},
       0,
       2,
       1,
       {1.5, 0, 0.5}},
      {"a coin, one bet, three spins: or win, lose, lose", {0.5, 0.5}, 0, 3, 1, {2, 0, 0.625}},
      {"a coin, two bets, two spins: two losses", {0.5, 0.5}, 0, 2, 2, {2, 0, 0.25}},
      {"more bets than spins never go broke", {0.5, 0.5}, 0, 3, 4, {3, 0, 0}},
      {"as many bets as spins: all lost", {0.5, 0.5}, 0, 3, 3, {3, 0, 0.125}},
      {"+3 or lose, two bets, three spins", {0.5, 0, 0, 0.5}, 1, 3, 2, {2.75, 2.75, 0.25}},
      {"no turns", {0.5, 0.5}, 0, 0, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DayOdds day = dayOdds(c.chances, c.resultPerBet, c.turns, c.startUnits);
    EXPECT_DOUBLE_EQ(day.expectedSpins, c.expected.expectedSpins);
    EXPECT_DOUBLE_EQ(day.expectedChange, c.expected.expectedChange);
    EXPECT_DOUBLE_EQ(day.brokeChance, c.expected.brokeChance);
  }
}

TEST(DayOdds, TheMachineAgreesWithEveryPathOfAShortDay) {
  const SpinOdds odds = spinOdds(83);
  const std::vector<double> chances = totalChances(odds);
  // With four spins, each of these bankrolls can be lost within the day, so the broke chance is
  // never trivially 0.
  for (const int64_t units : {1, 2, 3}) {
    SCOPED_TRACE(units);
    DayOdds walked;
    // Starts with chance 1. walk adds to the fields it is given, so they have to begin at zero,
    // and it leaves expectedChange alone.
    walk(chances, units, 4, 1, walked);
    const DayOdds day = dayOdds(chances, 0.5, 4, units);
    // The walk adds up some 10^8 paths' products.
    EXPECT_NEAR(day.brokeChance, walked.brokeChance, 1e-11);
    EXPECT_NEAR(day.expectedSpins, walked.expectedSpins, 1e-11);
    // The 0.5 is just a factor here; it shows that the change is scaled from the spins and not
    // from the chances.
    EXPECT_DOUBLE_EQ(day.expectedChange, day.expectedSpins * 0.5);
  }
}

struct CommandRun {
  int code;
  std::string out, err;
};

// Both streams are captured from before the command until after it returns, so a test can tell
// figures from complaints.
CommandRun runOdds(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = runOddsCommand(args);
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string err = ::testing::internal::GetCapturedStderr();
  return {code, out, err};
}

std::string fractionOf(const Fraction& f) {
  return countText(f.numerator) + "/" + countText(f.denominator);
}

TEST(OddsCommand, JsonHoldsTheSameFiguresAsTheCounts) {
  TempDir dir;
  // Two turns a day and two bets of the bankroll: broke only by losing both.
  TempDir::write("two.cfg", "/bbs/DOOR.SYS\nSysop\nBoard\nNone\n2\ntopten.ans\ntopten.txt\n0\n");
  // Half of the 500000 starting bankroll, which makes the day two units long.
  const CommandRun run = runOdds({"two.cfg", "--json", "--bet", "250000"});
  ASSERT_EQ(run.code, 0) << run.err;
  const JsonScalars json(run.out);
  ASSERT_TRUE(json.ok()) << run.out;
  const auto& v = json.values();
  EXPECT_EQ(v.at("turnsPerDay"), "2");
  EXPECT_EQ(v.at("bet"), "250000");
  EXPECT_EQ(v.at("startingBankroll"), "500000");
  EXPECT_EQ(v.at("jackpot.oneIn"), "0");  // 42 draws never reach 77
  EXPECT_EQ(v.at("jackpot.chanceFraction"), "0/1");
  const char* const names[] = {"normal", "first game of the week"};
  const int ranges[] = {83, 84};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(ranges[i]);
    // JsonScalars names a nested value by its dotted path, with array positions as numbers, such
    // as ranges.0.name.
    const std::string at = "ranges." + std::to_string(i) + ".";
    const SpinOdds odds = spinOdds(ranges[i]);
    EXPECT_EQ(v.at(at + "name"), names[i]);
    EXPECT_EQ(v.at(at + "rollRange"), std::to_string(ranges[i]));
    EXPECT_EQ(v.at(at + "windows"), countText(odds.windows));
    EXPECT_EQ(v.at(at + "expectedMultipleFraction"), fractionOf(expectedMultiple(odds)));
    EXPECT_EQ(v.at(at + "expectedResultFraction"), fractionOf(expectedResult(odds).value));
    EXPECT_EQ(v.at(at + "returnPerUnitBetFraction"), fractionOf(returnPerUnitBet(odds)));
    EXPECT_EQ(v.at(at + "winChanceFraction"), fractionOf(winChance(odds)));
    EXPECT_EQ(v.at(at + "winChance"), decimalText(winChance(odds), 17));
    EXPECT_NEAR(std::stod(v.at(at + "standardDeviation")), resultDeviation(odds), 1e-15);
    double sum = 0;
    for (int lines = 0; lines <= 8; ++lines) {
      const std::string row = at + "lineCounts." + std::to_string(lines) + ".";
      EXPECT_EQ(v.at(row + "lines"), std::to_string(lines));
      EXPECT_EQ(v.at(row + "chanceFraction"), fractionOf(lineCountChance(odds, lines)));
      sum += std::stod(v.at(row + "chance"));
    }
    EXPECT_NEAR(sum, 1, 1e-15);
    // Two units and two spins: only two losses in a row end broke, so the chance is the losing
    // chance squared.
    const double lose = 1 - std::stod(v.at(at + "winChance"));
    EXPECT_NEAR(std::stod(v.at(at + "day.brokeChance")), lose * lose, 1e-15);
    const double spins = std::stod(v.at(at + "day.expectedSpins"));
    // One loss still leaves a unit, so the second spin is played whatever the first one did.
    EXPECT_NEAR(spins, 2, 1e-15);
    // In money, not bets, hence the factor 250000 and the wider tolerance.
    EXPECT_NEAR(std::stod(v.at(at + "day.expectedChange")),
                spins * std::stod(v.at(at + "expectedResult")) * 250000, 1e-6);
  }
}

// The value on the first line that starts with `label`, and where it starts.
std::pair<std::string, size_t> valueOf(const std::string& text, const std::string& label) {
  // The two blanks are the row's indentation. They count in the offset that is returned, so equal
  // offsets mean that the values line up.
  const size_t at = text.find("  " + label);
  // A missing label gives a text that matches no expected value, so the test fails with the
  // label's name in the message.
  if (at == std::string::npos) return {"(no " + label + ")", 0};
  const size_t lineEnd = text.find('\n', at);
  const size_t value = text.find_first_not_of(' ', at + 2 + label.size());
  return {text.substr(value, lineEnd - value), value - at};
}

TEST(OddsCommand, TextShowsBothDrawsAndTheDayInOneColumn) {
  const CommandRun run = runOdds({});
  ASSERT_EQ(run.code, 0) << run.err;
  const SpinOdds normal = spinOdds(83);
  EXPECT_NE(run.out.find("Draws 1 to 83 (normal)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Draws 1 to 84 (first game of the week)"), std::string::npos);
  struct Row {
    const char* label;
    std::string value;
  };
  // The default bet is 1/500 of the bankroll, and 25 spins can't lose 500 units, so the broke
  // chance is exactly 0. The jackpot line is 7 * 25 * 3 = 525, and 8 players are the first to
  // raise the spread.
  const Row rows[] = {
      {"Turns a day:", "25"},
      {"Bet:", "$1,000.00"},
      {"Starting bankroll:", "$500,000.00"},
      {"Jackpot chance a spin:", "1 in 525 (rarer from 8 players on)"},
      {"Chance to win anything:", decimalText(winChance(normal), 12)},
      {"8 winning lines:", decimalText(lineCountChance(normal, 8), 12)},
      {"Chance to go broke in a day:", "0"},
  };
  // 0 means not set yet; the first row fixes the column that the others have to share.
  size_t column = 0;
  for (const Row& r : rows) {
    const auto [value, at] = valueOf(run.out, r.label);
    EXPECT_EQ(value, r.value) << r.label << "\n" << run.out;
    if (column == 0) column = at;
    EXPECT_EQ(at, column) << r.label;
  }
}

TEST(OddsCommand, TakesTheTurnsFromTheConfiguration) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string config;
    const char* turns;
  };
  const std::string door = "/bbs/DOOR.SYS\nSysop\nBoard\nNone\n";
  const Case cases[] = {
      {"the game's first line", door + "10\ntopten.ans\ntopten.txt\n0\n", "10"},
      {"not a number: the game's 25", door + "many\ntopten.ans\ntopten.txt\n0\n", "25"},
      {"GTUSER.BBS's port and node first", "/bbs/GTUSER.BBS\nA\nB\nC\n1\n2\n40\na\nb\n0\n", "40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir::write("vexlot.cfg", c.config);
    const CommandRun run = runOdds({"vexlot.cfg", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const JsonScalars json(run.out);
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json.values().at("turnsPerDay"), c.turns);
    // The least spread, 3, applies in these cases: 10 turns give 210, 25 give 525 and 40 give 840.
    const std::string oneIn = std::to_string(7 * 3 * std::stoi(c.turns));
    EXPECT_EQ(json.values().at("jackpot.oneIn"), oneIn);
    EXPECT_EQ(json.values().at("jackpot.chanceFraction"), "1/" + oneIn);
  }
}

TEST(OddsCommand, RefusesBadOptionsAndUnreadableConfigurations) {
  TempDir dir;
  // Has two of the game's four lines, so it ends too early to be read.
  TempDir::write("short.cfg", "/bbs/DOOR.SYS\nSysop\nBoard\nNone\n10\ntopten.ans\n");
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  // Code 2 is for a command line that can't be accepted, 1 for a configuration that can't be read.
  // 500001 is one more than the starting bankroll.
  const Case cases[] = {
      {{"--bet"}, 2},          {{"--bet", "0"}, 2},  {{"--bet", "500001"}, 2},
      {{"--bet", "12x"}, 2},   {{"--bet=-5"}, 2},    {{"--verbose"}, 2},
      {{"a.cfg", "b.cfg"}, 2}, {{"missing.cfg"}, 1}, {{"short.cfg"}, 1},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const CommandRun run = runOdds(c.args);
    EXPECT_EQ(run.code, c.code);
    // A refusal leaves standard output empty, so a reader of the JSON never gets half an answer.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("vexlot odds: "), std::string::npos) << run.err;
  }
  // The highest bet allowed, the whole bankroll, and the form of the option with an equals sign.
  const CommandRun fine = runOdds({"--bet=500000"});
  EXPECT_EQ(fine.code, 0) << fine.err;
}

}  // namespace
}  // namespace vexlot
