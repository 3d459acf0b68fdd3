// What the weekly contest remembers between visits: the header of the
// player file and one record per player of the week.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexlot {

struct HighScore {
  std::string name = "Nobody";
  std::string date = "Never";
  std::string amountText = "0";
  double amount = 0;
  friend bool operator==(const HighScore&, const HighScore&) = default;
};

struct WeekWinner {
  std::string name = "Nobody";
  std::string amountText = "0";
  friend bool operator==(const WeekWinner&, const WeekWinner&) = default;
};

struct JackpotRecord {
  std::string name = "Nobody";
  std::string date = "Never";
  std::string amountText = "0";
  std::string symbolText = "~J~^K^`R`";  // J, K and R in blue, red and green
  int16_t symbolColour = 10;
  friend bool operator==(const JackpotRecord&, const JackpotRecord&) = default;
};

struct ContestHeader {
  double nextResetDay = 0;  // day number of the Monday that ends the week
  HighScore allTimeHigh;
  WeekWinner lastWeekWinner;
  JackpotRecord lastJackpot;
  friend bool operator==(const ContestHeader&, const ContestHeader&) = default;
};

struct PlayerRecord {
  std::string name;
  std::string lastPlayDate;  // MM-DD-YYYY
  std::string bankrollText;
  double bankroll = 0;
  int16_t gamesThisWeek = 0;
  friend bool operator==(const PlayerRecord&, const PlayerRecord&) = default;
};

// A new player's money.
inline constexpr double kStartBankroll = 500000;

}  // namespace vexlot
