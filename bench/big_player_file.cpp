#include "big_player_file.h"

#include <time.h>

#include <algorithm>
#include <random>

#include "game/amounts.h"
#include "game/contest/player_file_text.h"
#include "game/contest/week.h"

namespace vexlot::bench {

std::vector<PlayerRecord> bigTable(int players) {
  std::mt19937 random(1954);
  std::uniform_int_distribution<int> money(0, 50000000);
  std::vector<PlayerRecord> table;
  table.reserve(static_cast<size_t>(players));
  for (int i = 0; i < players; ++i) {
    const double bankroll = money(random);
    table.push_back({"Player Number" + std::to_string(i), "12-21-2026",
                     COMMAS(plainDigits(bankroll)), bankroll, static_cast<int16_t>(1 + i % 7)});
  }
  std::sort(table.begin(), table.end(),
            [](const auto& a, const auto& b) { return a.bankroll > b.bankroll; });
  return table;
}

std::string playerFileOf(const std::vector<PlayerRecord>& players, int nextResetDay) {
  ContestHeader header;
  header.nextResetDay = nextResetDay;
  return formatPlayerFile(header, players);
}

int thisWeeksResetDay() {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  const quorel::CivilDate today{local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                static_cast<unsigned>(local.tm_mday)};
  return NEXTMONDAY(DAYNUMBER(today));
}

}  // namespace vexlot::bench
