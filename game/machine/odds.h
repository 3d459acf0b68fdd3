// The machine's odds worked out exactly from the pay table and the draw
// bands, for the sysop: what a spin pays, how often, how widely it swings,
// and what a day of spins at one bet does to a new player's bankroll.
//
// Chances are whole counts of equally likely draws over the 9 cells (range^9
// windows), so they stay exact; only the deviation and the day figures,
// which no small fraction holds, are floating point.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vexlot {

using Count = unsigned __int128;

// Draws per symbol, FACE to JKR, for a roll range (83 or 84).
std::array<uint64_t, 7> bandWidths(int rollRange);

// An ordinary spin (no jackpot) at a roll range.  Each weight is a number of
// windows out of `windows`.  A spin's total multiple is the sum of its
// winning lines' multiples; 0 means nothing won and the bet is lost.
struct SpinOdds {
  int rollRange = 0;
  Count windows = 0;                   // rollRange^9
  std::vector<Count> totalWeights;     // by total multiple, 0 to the highest
  std::array<Count, 9> lineWeights{};  // by number of winning lines
  Count multipleSum = 0;               // windows times the expected total multiple
  Count multipleSquareSum = 0;         // the same for the square of the total
};

// Conditioned on the corners and the centre, the cells 2 and 8 and the cells
// 4 and 6 each meet three lines of their own, so the two pairs are counted
// apart and combined: 7^5 x 2 x 49 cases instead of 7^9.
SpinOdds spinOdds(int rollRange);

struct Fraction {
  Count numerator = 0;
  Count denominator = 1;
};

// Lowest terms.
Fraction reduced(Count numerator, Count denominator);

// A spin's result in bets: the total multiple when anything wins (the bet is
// kept), -1 when nothing does.
Fraction expectedMultiple(const SpinOdds& odds);
Fraction winChance(const SpinOdds& odds);
Fraction lineCountChance(const SpinOdds& odds, int lines);
// Expected result per unit bet: positive means the player gains on average.
// The return (what comes back per unit staked) is one more.  The sign is
// kept apart as the count is unsigned.
struct SignedFraction {
  bool negative = false;
  Fraction value;
};
SignedFraction expectedResult(const SpinOdds& odds);
Fraction returnPerUnitBet(const SpinOdds& odds);
double resultDeviation(const SpinOdds& odds);

// The jackpot draw INT(RND * 7 * turnsPerDay * spread) = 77 with RND uniform
// in [0, 1): 1 in 7 x turns x spread, or never when that is 77 or less.
// The spread is at least 3 and half the week's players.
struct JackpotOdds {
  double spread = 3;
  double oneIn = 0;  // 0: never
};
JackpotOdds jackpotOdds(double turnsPerDay, int players);

// A day of `turns` spins at one bet, from `startUnits` whole bets (what the
// bankroll holds beyond them never covers a bet).  The day ends early when
// the bankroll cannot cover the bet.  Jackpot spins are left out.
struct DayOdds {
  double expectedSpins = 0;
  double expectedChange = 0;  // in bets
  double brokeChance = 0;
};
// `chances` holds the result of a spin by total multiple as in totalWeights
// (index 0: the bet lost), as chances summing to 1.
DayOdds dayOdds(const std::vector<double>& chances, double expectedResultPerBet, double turns,
                int64_t startUnits);
std::vector<double> totalChances(const SpinOdds& odds);

// A count's digits, and a fraction as a decimal rounded half up.
std::string countText(Count value);
std::string decimalText(const Fraction& value, int places);

// Everything the command reports.
struct OddsReport {
  double turnsPerDay = 25;
  int64_t bet = 1000;
  double startingBankroll = 500000;
  JackpotOdds jackpot;
  struct Range {
    std::string name;
    SpinOdds spin;
    DayOdds day;
  };
  std::vector<Range> ranges;  // the normal draw, then the first game of the week's
};

OddsReport oddsReport(double turnsPerDay, int64_t bet);
std::string oddsText(const OddsReport& report);
std::string oddsJson(const OddsReport& report);

}  // namespace vexlot
