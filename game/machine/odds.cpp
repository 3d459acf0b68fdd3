// The odds as counts of equally likely windows, then the day as a programme
// over the bankroll in bets.
#include "game/machine/odds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

#include "game/amounts.h"
#include "game/machine/machine.h"
#include "game/player_record.h"

namespace vexlot {

namespace {

// The tables below write their size as 7 while the loops run to this count, so a symbol added to
// kSymbols needs both changed.
constexpr int kSymbolCount = static_cast<int>(kSymbols.size());

// What a line of three symbols pays, in bets (0: it does not win), and
// whether it wins at all, by the machine's own rule.
struct PayTable {
  // Indexed by the symbols' positions in kSymbols, in the order of the line's cells.
  int pay[7][7][7];
  int wins[7][7][7];
  // The largest entry of pay, by which spinOdds sizes its arrays: three BARs, 2.46 cubed = 14.89,
  // rounded to 15.
  int highest = 0;
};

PayTable payTable() {
  PayTable t{};
  for (int a = 0; a < kSymbolCount; ++a)
    for (int b = 0; b < kSymbolCount; ++b)
      for (int c = 0; c < kSymbolCount; ++c) {
        const float fa = kSymbols[a].payFactor, fb = kSymbols[b].payFactor,
                    fc = kSymbols[c].payFactor;
        // Two FACEs and a wild win: 1.25 * 1.25 * 1.01 = 1.578, which rounds to 2 bets. Every
        // factor is above 1, so even three wilds (1.03) pay 1 bet, and a pay of 0 always means
        // that the line lost.
        const bool won = lineWins(fa, fb, fc);
        t.wins[a][b][c] = won ? 1 : 0;
        t.pay[a][b][c] = won ? static_cast<int>(lineMultiple(fa, fb, fc)) : 0;
        t.highest = std::max(t.highest, t.pay[a][b][c]);
      }
  return t;
}

// One pair of edge cells given the corners and the centre: the weight of each
// total its three lines pay and of each number of them that win.
struct PairCounts {
  // Indexed by the bets the three lines pay together.
  std::vector<uint64_t> byTotal;
  // Indexed by how many of the three lines win, 0 to 3.
  std::array<uint64_t, 4> byLines{};
};

// Joins two independent halves of a window: total i from one and j from the other make shift + i +
// j, and their weights multiply. The caller must have sized the target for the largest such sum,
// as nothing is checked here.
void addConvolved(std::vector<Count>& into, size_t shift, const std::vector<uint64_t>& a,
                  const std::vector<uint64_t>& b, uint64_t weight) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == 0) continue;
    const Count wa = static_cast<Count>(weight) * a[i];
    for (size_t j = 0; j < b.size(); ++j)
      if (b[j] != 0) into[shift + i + j] += wa * b[j];
  }
}

std::string fractionText(const Fraction& f) {
  return countText(f.numerator) + "/" + countText(f.denominator);
}

Count power(Count base, int exponent) {
  Count result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

}  // namespace

// Asks the machine's own rule about each draw instead of subtracting band ends, so the odds follow
// the game. For 83 draws the widths are 20, 16, 13, 12, 10, 9 and 3; for 84 the last is 4.
std::array<uint64_t, 7> bandWidths(int rollRange) {
  std::array<uint64_t, 7> widths{};
  for (int roll = 1; roll <= rollRange; ++roll) {
    const SymbolDef& s = symbolForRoll(static_cast<float>(roll));
    // symbolForRoll returns a reference into kSymbols itself, so the distance from the array's
    // start is the symbol's index. A returned copy would break this.
    ++widths[static_cast<size_t>(&s - kSymbols.data())];
  }
  return widths;
}

// Counts every window without visiting all 7^9 of them. Once the corners and the centre are fixed
// (7^5 = 16,807 ways), no line holds both a cell of the pair 2 and 8 and a cell of the pair 4 and
// 6. The two pairs are then independent: each is counted alone in 49 steps and the counts are
// multiplied, instead of 2,401 steps for the four cells together.
SpinOdds spinOdds(int rollRange) {
  const PayTable t = payTable();
  const std::array<uint64_t, 7> w = bandWidths(rollRange);
  SpinOdds odds;
  odds.rollRange = rollRange;
  odds.windows = power(static_cast<Count>(rollRange), 9);
  // Eight lines at the highest pay, and one entry for total 0: 8 * 15 + 1 = 121.
  odds.totalWeights.assign(static_cast<size_t>(8 * t.highest + 1), 0);

  // Each pair of edge cells completes three lines, so its totals end at 3 * 15 = 45.
  const size_t pairSize = static_cast<size_t>(3 * t.highest + 1);
  PairCounts vertical, horizontal;
  // Lines: rows 123 456 789, columns 147 258 369, diagonals 159 357.
  for (int c1 = 0; c1 < kSymbolCount; ++c1)
    for (int c3 = 0; c3 < kSymbolCount; ++c3)
      for (int c5 = 0; c5 < kSymbolCount; ++c5)
        for (int c7 = 0; c7 < kSymbolCount; ++c7)
          for (int c9 = 0; c9 < kSymbolCount; ++c9) {
            // The number of draws that give these five symbols. It is 0 when a short roll range
            // leaves a band empty, and such windows are skipped.
            const uint64_t weight = w[c1] * w[c3] * w[c5] * w[c7] * w[c9];
            if (weight == 0) continue;
            // Both diagonals lie wholly in the five fixed cells, so their pay and wins only shift
            // what the pairs add.
            const size_t diagonalTotal = static_cast<size_t>(t.pay[c1][c5][c9] + t.pay[c3][c5][c7]);
            const size_t diagonalLines =
                static_cast<size_t>(t.wins[c1][c5][c9] + t.wins[c3][c5][c7]);
            // Emptied for each choice of the five cells, or the counts of the choice before would
            // be added again.
            vertical.byTotal.assign(pairSize, 0);
            horizontal.byTotal.assign(pairSize, 0);
            vertical.byLines.fill(0);
            horizontal.byLines.fill(0);
            for (int x = 0; x < kSymbolCount; ++x)
              for (int y = 0; y < kSymbolCount; ++y) {
                // x and y stand for cells 2 and 8 in the vertical counts and for cells 4 and 6 in
                // the horizontal ones.
                const uint64_t pair = w[x] * w[y];
                // Cells 2 and 8: the top row, the bottom row, the middle column.
                vertical.byTotal[t.pay[c1][x][c3] + t.pay[c7][y][c9] + t.pay[x][c5][y]] += pair;
                vertical.byLines[t.wins[c1][x][c3] + t.wins[c7][y][c9] + t.wins[x][c5][y]] += pair;
                // Cells 4 and 6: the left column, the right column, the middle row.
                horizontal.byTotal[t.pay[c1][x][c7] + t.pay[c3][y][c9] + t.pay[x][c5][y]] += pair;
                horizontal.byLines[t.wins[c1][x][c7] + t.wins[c3][y][c9] + t.wins[x][c5][y]] +=
                    pair;
              }
            // Each pair's counts add up to rollRange squared, so over all choices the total
            // weights add up to odds.windows, the denominator used below.
            addConvolved(odds.totalWeights, diagonalTotal, vertical.byTotal, horizontal.byTotal,
                         weight);
            // The index reaches at most 2 + 3 + 3 = 8, all lines winning.
            for (size_t i = 0; i < 4; ++i)
              for (size_t j = 0; j < 4; ++j)
                odds.lineWeights[diagonalLines + i + j] +=
                    static_cast<Count>(weight) * vertical.byLines[i] * horizontal.byLines[j];
          }

  for (size_t total = 0; total < odds.totalWeights.size(); ++total) {
    // Kept as whole sums; the division by the number of windows comes later, so the fractions stay
    // exact.
    odds.multipleSum += odds.totalWeights[total] * total;
    odds.multipleSquareSum += odds.totalWeights[total] * total * total;
  }
  return odds;
}

// Lowest terms by Euclid's algorithm, which leaves the greatest common divisor in a: 6/4 goes
// through (4, 2) to (2, 0) and gives 3/2. A zero numerator gives 0/1, and so does 0/0, where the
// divisor itself is 0.
Fraction reduced(Count numerator, Count denominator) {
  Count a = numerator, b = denominator;
  while (b != 0) a = std::exchange(b, a % b);
  if (a == 0) return {0, 1};
  return {numerator / a, denominator / a};
}

Fraction expectedMultiple(const SpinOdds& odds) {
  return reduced(odds.multipleSum, odds.windows);
}

// Weight 0 holds just the windows where no line wins, since a winning line pays at least 1 bet.
Fraction winChance(const SpinOdds& odds) {
  return reduced(odds.windows - odds.totalWeights[0], odds.windows);
}

// `lines` must be 0 to 8; it is used as an index unchecked.
Fraction lineCountChance(const SpinOdds& odds, int lines) {
  return reduced(odds.lineWeights[static_cast<size_t>(lines)], odds.windows);
}

// A window that wins gains its total, and one that pays nothing costs the one bet. The larger side
// is always the one subtracted from, and the sign travels apart from the fraction.
SignedFraction expectedResult(const SpinOdds& odds) {
  const Count lost = odds.totalWeights[0];
  if (odds.multipleSum >= lost) return {false, reduced(odds.multipleSum - lost, odds.windows)};
  return {true, reduced(lost - odds.multipleSum, odds.windows)};
}

Fraction returnPerUnitBet(const SpinOdds& odds) {
  // A win gives back the bet and its multiple; a loss nothing.
  return reduced(odds.multipleSum - odds.totalWeights[0] + odds.windows, odds.windows);
}

double resultDeviation(const SpinOdds& odds) {
  // The result's square is the total's, and 1 for a loss.
  const long double n = static_cast<long double>(odds.windows);
  const long double lost = static_cast<long double>(odds.totalWeights[0]);
  const long double mean = (static_cast<long double>(odds.multipleSum) - lost) / n;
  // Losing windows have total 0 and add nothing to multipleSquareSum, so each is added here as
  // (-1) squared.
  const long double square = (static_cast<long double>(odds.multipleSquareSum) + lost) / n;
  return static_cast<double>(std::sqrt(square - mean * mean));
}

JackpotOdds jackpotOdds(double turnsPerDay, int players) {
  JackpotOdds j;
  // The spread stays at 3 up to 7 players, as floor(3.5) is 3; with 8 it becomes 4.
  j.spread = std::max(3.0, std::floor(0.5 * players));
  const double draws = kJackpotDrawFactor * turnsPerDay * j.spread;
  // INT(RND * draws) stays below draws, so 77 can come up only when there are more than 77. With
  // spread 3, three turns give 63 draws and never hit, while four give 84. 0 stands for never.
  j.oneIn = draws > kJackpotTarget ? draws : 0;
  return j;
}

// The index stays the total in bets, zero chances included, because dayOdds reads the gain from
// the position.
std::vector<double> totalChances(const SpinOdds& odds) {
  std::vector<double> chances;
  for (const Count weight : odds.totalWeights)
    chances.push_back(static_cast<double>(static_cast<long double>(weight) /
                                          static_cast<long double>(odds.windows)));
  return chances;
}

// Follows the chances of every bankroll, counted in whole bets, spin by spin. atRisk[j] is the
// chance to hold j bets and still be able to go broke; what can no longer go broke moves to safe,
// what has lost its last bet moves to broke, and neither comes back. With 1 bet and 2 spins, a
// loss at once is broke and a win is safe, so brokeChance is chances[0] and expectedSpins is 1 +
// (1 - chances[0]).
DayOdds dayOdds(const std::vector<double>& chances, double expectedResultPerBet, double turns,
                int64_t startUnits) {
  DayOdds day;
  const int64_t spins = static_cast<int64_t>(std::max(0.0, turns));
  // With more bets than spins left, losing every one still leaves a bet:
  // only the states below can go broke, as each spin loses at most one bet.
  // From kSafeBets on the chance to go broke at all is below the smallest
  // double (about 0.77^bets on this machine, 1e-470 there), so the mass
  // there counts as safe too.
  constexpr int64_t kSafeBets = 4096;
  std::vector<double> atRisk, next;
  double safe = 0, broke = 0, expectedSpins = 0;
  if (startUnits <= 0) {
    // Without a single bet no spin is played, and the day counts as broke only if it had spins to
    // play.
    broke = spins > 0 ? 1 : 0;
  } else if (startUnits > spins || startUnits >= kSafeBets) {
    safe = 1;
  } else {
    atRisk.assign(static_cast<size_t>(startUnits + 1), 0);
    atRisk[static_cast<size_t>(startUnits)] = 1;
  }
  // A win does not cost the bet: total 3 moves the bankroll up by 3, total 0 down by 1.
  std::vector<std::pair<int64_t, double>> steps;  // bets gained (-1: lost) and their chance
  for (size_t total = 0; total < chances.size(); ++total)
    if (chances[total] > 0)
      steps.emplace_back(total == 0 ? -1 : static_cast<int64_t>(total), chances[total]);

  for (int64_t spin = 0; spin < spins; ++spin) {
    double alive = safe;
    for (const double p : atRisk) alive += p;
    if (atRisk.empty() || alive == safe) {
      // What is still at risk no longer shows beside the rest: the day is
      // played in full from here.
      expectedSpins += alive * static_cast<double>(spins - spin);
      break;
    }
    // Everyone not yet broke plays this spin, so the sum of these chances over the day is the
    // expected number of spins.
    expectedSpins += alive;
    const int64_t left = spins - spin - 1;  // after this one
    // With `left` spins to go, left + 1 bets outlast them all, so only 1 to `left` bets stay at
    // risk. After the last spin the limit is 1: whoever holds a bet is safe.
    const int64_t limit = std::min(left + 1, kSafeBets);
    next.assign(static_cast<size_t>(limit), 0);
    // Entry 0 stays empty, since a bankroll of no bets is counted in broke.
    for (size_t j = 1; j < atRisk.size(); ++j) {
      const double p = atRisk[j];
      if (p == 0) continue;
      for (const auto& [gain, chance] : steps) {
        const int64_t to = static_cast<int64_t>(j) + gain;
        if (to <= 0) {
          broke += p * chance;
        } else if (to >= limit) {
          safe += p * chance;
        } else {
          next[static_cast<size_t>(to)] += p * chance;
        }
      }
    }
    atRisk.swap(next);
  }
  day.expectedSpins = expectedSpins;
  day.brokeChance = broke;
  // Every spin played has the same expected result, whatever came before.
  day.expectedChange = expectedSpins * expectedResultPerBet;
  return day;
}

// Takes the digits from the lowest up, putting each in front. Zero needs its own answer, as the
// loop would give empty text.
std::string countText(Count value) {
  if (value == 0) return "0";
  std::string digits;
  while (value != 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return digits;
}

std::string decimalText(const Fraction& value, int places) {
  Count scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  // Rounded half up on the exact quotient: numerator * scale stays well
  // inside 128 bits for these chances.
  const Count scaled = (value.numerator * scale * 2 + value.denominator) / (value.denominator * 2);
  std::string digits = countText(scaled / scale);
  if (places > 0) {
    std::string fraction = countText(scaled % scale);
    // The remainder loses its leading zeros as a number: 1/200 at two places leaves "1", which
    // must become "01" to read 0.01.
    fraction.insert(fraction.begin(), static_cast<size_t>(places) - fraction.size(), '0');
    digits += "." + fraction;
  }
  return digits;
}

// The bet must not be 0, as the bankroll is divided by it; a remainder too small for a whole bet
// is dropped.
OddsReport oddsReport(double turnsPerDay, int64_t bet) {
  OddsReport report;
  report.turnsPerDay = turnsPerDay;
  report.bet = bet;
  report.startingBankroll = kStartBankroll;
  // No players gives the least spread, 3, and with it the best jackpot chance.
  report.jackpot = jackpotOdds(turnsPerDay, 0);
  const int64_t startUnits = static_cast<int64_t>(kStartBankroll) / bet;
  for (const auto& [name, range] :
       {std::pair<const char*, float>{"normal", kNormalRollRange},
        std::pair<const char*, float>{"first game of the week", kFirstGameRollRange}}) {
    OddsReport::Range r{name, spinOdds(static_cast<int>(range)), {}};
    const SignedFraction result = expectedResult(r.spin);
    // Divided without its sign, which is put back in the call below.
    const double perBet = static_cast<double>(static_cast<long double>(result.value.numerator) /
                                              static_cast<long double>(result.value.denominator));
    r.day =
        dayOdds(totalChances(r.spin), result.negative ? -perBet : perBet, turnsPerDay, startUnits);
    report.ranges.push_back(std::move(r));
  }
  return report;
}

namespace {

constexpr int kPlaces = 12;

// An exact zero gets no minus sign, whatever the flag says.
std::string signedText(const SignedFraction& f, int places) {
  return (f.negative && f.value.numerator != 0 ? "-" : "") + decimalText(f.value, places);
}

std::string doubleText(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Rounded to cents before the sign is chosen, so -0.004 shows as $0.00 and not as -$0.00.
std::string moneyText(double amount) {
  const double cents = std::round(amount * 100) / 100;
  std::string text = doubleText(std::fabs(cents), "%.2f");
  const size_t point = text.find('.');
  return (cents < 0 ? "-$" : "$") + COMMAS(text.substr(0, point)) + text.substr(point);
}

std::string row(const std::string& label, const std::string& value) {
  std::string line = "  " + label;
  // Values start in one column, and a label too long for it still gets one space after it.
  line.resize(std::max<size_t>(line.size() + 1, 34), ' ');
  return line + value + "\n";
}

// Writes each chance twice: as a decimal of 17 places for easy use and as the exact fraction in a
// string. The sign comes separately because a Fraction carries none.
std::string jsonFraction(const std::string& key, const Fraction& f, const std::string& sign = "") {
  return "\"" + key + "\": " + sign + decimalText(f, 17) + ", \"" + key + "Fraction\": \"" + sign +
         fractionText(f) + "\"";
}

// JSON has no infinity or NaN, hence null. Seventeen significant digits are enough to read the
// same double back.
std::string jsonDouble(double value) {
  if (!std::isfinite(value)) return "null";
  return doubleText(value, "%.17g");
}

}  // namespace

std::string oddsText(const OddsReport& report) {
  std::string text = "Vexlot's odds, worked out exactly from the pay table and the draw bands\n";
  text += row("Turns a day:", plainDigits(report.turnsPerDay));
  text += row("Bet:", moneyText(static_cast<double>(report.bet)));
  text += row("Starting bankroll:", moneyText(report.startingBankroll));
  if (report.jackpot.oneIn > 0) {
    text += row("Jackpot chance a spin:",
                "1 in " + COMMAS(plainDigits(report.jackpot.oneIn)) + " (rarer from 8 players on)");
  } else {
    text += row("Jackpot chance a spin:", "none (too few turns a day)");
  }
  for (const OddsReport::Range& r : report.ranges) {
    const SpinOdds& s = r.spin;
    text += "\nDraws 1 to " + std::to_string(s.rollRange) + " (" + r.name + "), " +
            COMMAS(countText(s.windows)) + " equally likely windows:\n";
    text += row("Expected lines' pay:", decimalText(expectedMultiple(s), kPlaces) + " bets");
    text += row("Expected result a spin:", signedText(expectedResult(s), kPlaces) + " bets");
    text += row("Return per unit bet:", decimalText(returnPerUnitBet(s), kPlaces));
    text += row("Chance to win anything:", decimalText(winChance(s), kPlaces));
    text += row("Standard deviation:", doubleText(resultDeviation(s), "%.6f") + " bets");
    for (int lines = 0; lines <= 8; ++lines)
      text += row(std::to_string(lines) + (lines == 1 ? " winning line:" : " winning lines:"),
                  decimalText(lineCountChance(s, lines), kPlaces));
    text += row("Expected spins a day:", doubleText(r.day.expectedSpins, "%.6f"));
    // The day is worked out in bets, so the change is turned into money only here.
    text += row("Expected change a day:",
                moneyText(r.day.expectedChange * static_cast<double>(report.bet)));
    text += row("Chance to go broke in a day:", doubleText(r.day.brokeChance, "%.12g"));
  }
  text += "\nJackpot spins are left out of the figures above.\n";
  return text;
}

// Builds the JSON by hand, with each comma written before an element other than the first. Range
// names go in unescaped, so they must hold no quotes or backslashes; the two that oddsReport sets
// hold none.
std::string oddsJson(const OddsReport& report) {
  std::string json = "{\n";
  json += "  \"turnsPerDay\": " + plainDigits(report.turnsPerDay) + ",\n";
  json += "  \"bet\": " + std::to_string(report.bet) + ",\n";
  json += "  \"startingBankroll\": " + plainDigits(report.startingBankroll) + ",\n";
  // The draw is a whole number of equally likely values, so the chance is one
  // over it; 0 for never.
  const Fraction jackpot = report.jackpot.oneIn > 0
                               ? Fraction{1, static_cast<Count>(report.jackpot.oneIn)}
                               : Fraction{0, 1};
  json += "  \"jackpot\": {\"spread\": " + plainDigits(report.jackpot.spread) +
          ", \"oneIn\": " + plainDigits(report.jackpot.oneIn) + ", " +
          jsonFraction("chance", jackpot) + "},\n";
  json += "  \"ranges\": [";
  for (size_t i = 0; i < report.ranges.size(); ++i) {
    const OddsReport::Range& r = report.ranges[i];
    const SpinOdds& s = r.spin;
    const SignedFraction result = expectedResult(s);
    json += i == 0 ? "\n" : ",\n";
    json += "    {\"name\": \"" + r.name + "\", \"rollRange\": " + std::to_string(s.rollRange) +
            ", \"windows\": " + countText(s.windows) + ",\n";
    json += "     " + jsonFraction("expectedMultiple", expectedMultiple(s)) + ",\n";
    json += "     " +
            jsonFraction("expectedResult", result.value,
                         result.negative && result.value.numerator != 0 ? "-" : "") +
            ",\n";
    json += "     " + jsonFraction("returnPerUnitBet", returnPerUnitBet(s)) + ",\n";
    json += "     " + jsonFraction("winChance", winChance(s)) + ",\n";
    json += "     \"standardDeviation\": " + jsonDouble(resultDeviation(s)) + ",\n";
    json += "     \"lineCounts\": [";
    for (int lines = 0; lines <= 8; ++lines) {
      json += lines == 0 ? "\n" : ",\n";
      json += "       {\"lines\": " + std::to_string(lines) + ", " +
              jsonFraction("chance", lineCountChance(s, lines)) + "}";
    }
    json += "],\n";
    json += "     \"day\": {\"expectedSpins\": " + jsonDouble(r.day.expectedSpins) +
            ", \"expectedChange\": " +
            jsonDouble(r.day.expectedChange * static_cast<double>(report.bet)) +
            ", \"brokeChance\": " + jsonDouble(r.day.brokeChance) + "}}";
  }
  json += "\n  ]\n}\n";
  return json;
}

}  // namespace vexlot
