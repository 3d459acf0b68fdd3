// How long a visit spends on a big player.dat: loading it at start-up, and
// at the exit sorting the table and saving it (the save takes the lock,
// reads the file again, merges the visit into it, sorts and writes it whole).
//
// The file holds 100,000 players; the caller is a new one, so the save
// looks through every name before adding the record.  Each phase is run
// several times in a scratch directory; the best and the median are shown.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/platform/files.h"
#include "game/amounts.h"
#include "game/game.h"
#include "game/player_file.h"
#include "game/week.h"
#include "support/virtual_clock.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kPlayers = 100000;
constexpr int kRuns = 7;
constexpr double kTargetSeconds = 0.5;

std::string bigFile() {
  std::mt19937 random(1954);
  std::uniform_int_distribution<int> money(0, 50000000);
  std::vector<vexlot::PlayerRecord> players;
  players.reserve(kPlayers);
  for (int i = 0; i < kPlayers; ++i) {
    const double bankroll = money(random);
    players.push_back({"Player Number" + std::to_string(i), "12-21-2026",
                       vexlot::COMMAS(vexlot::plainDigits(bankroll)), bankroll,
                       static_cast<int16_t>(1 + i % 7)});
  }
  std::sort(players.begin(), players.end(),
            [](const auto& a, const auto& b) { return a.bankroll > b.bankroll; });
  vexlot::ContestHeader header;
  header.nextResetDay = 739991;
  return vexlot::formatPlayerFile(header, players);
}

struct Figures {
  std::vector<double> load, sort, save, total;
};

double seconds(Steady::time_point from, Steady::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void report(const char* what, std::vector<double> s) {
  std::sort(s.begin(), s.end());
  std::printf("  %-22s best %7.1f ms   median %7.1f ms\n", what, s.front() * 1e3,
              s[s.size() / 2] * 1e3);
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string scratch = (fs::temp_directory_path() / "vexlot-bench-XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path previous = fs::current_path();
  fs::current_path(scratch);

  const std::string file = bigFile();
  std::printf("player.dat with %d players, %.1f MB\n", kPlayers, file.size() / 1e6);

  quorel::VirtualClock clock(quorel::makeLocalTime(2026, 12, 22, 14, 30, 0));
  quorel::LocalScreen screen;
  quorel::Door door({.clock = clock, .screen = screen});
  door.session.userName = "A NEW CALLER";

  Figures f;
  int code = 0;
  try {
    for (int run = 0; run < kRuns; ++run) {
      quorel::replaceFile(vexlot::kPlayerFileName, file, 0);
      vexlot::Game game(door);
      vexlot::DAYNUMBER(game);
      const auto t0 = Steady::now();
      vexlot::LOADPLAYERS(game);
      const auto t1 = Steady::now();
      vexlot::FINDPLAYER(game);
      game.currentRecord().bankroll = 12345678;
      game.currentRecord().bankrollText = "12,345,678";
      const auto t2 = Steady::now();
      vexlot::SORTPLAYERS(game);
      const auto t3 = Steady::now();
      vexlot::SAVEPLAYERS(game);
      const auto t4 = Steady::now();
      if (game.playerCount() != kPlayers + 1) {
        std::fprintf(stderr, "the save lost or added records: %d\n", game.playerCount());
        code = 1;
      }
      f.load.push_back(seconds(t0, t1));
      f.sort.push_back(seconds(t2, t3));
      f.save.push_back(seconds(t3, t4));
      f.total.push_back(seconds(t0, t1) + seconds(t2, t4));
    }
  } catch (const quorel::RunError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    code = 1;
  }

  if (code == 0) {
    report("LOADPLAYERS", f.load);
    report("SORTPLAYERS", f.sort);
    report("SAVEPLAYERS", f.save);
    report("load + sort + save", f.total);
    std::sort(f.total.begin(), f.total.end());
    const double median = f.total[f.total.size() / 2];
    std::printf("target: under %.0f ms -> %s\n", kTargetSeconds * 1e3,
                median < kTargetSeconds ? "met" : "NOT MET");
  }

  fs::current_path(previous);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return code;
}
