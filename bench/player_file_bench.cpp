// How long a visit spends on a big player.dat: loading it at start-up, and
// at the exit sorting the table and saving it (the save takes the lock,
// reads the file again, merges the visit into it, sorts and writes it whole).
//
// The file holds 100,000 players; the caller is a new one, so the save
// looks through every name before adding the record.  Each phase is run
// several times in a scratch directory; the medians go in the bench's table
// (figures.h) beside the floors: reading the file's bytes, sorting 100,000
// numbers, and writing the bytes to disk (synced and renamed into place, as
// the save does).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "big_player_file.h"
#include "door/door.h"
#include "door/os/files.h"
#include "figures.h"
#include "game/contest/player_file.h"
#include "game/contest/week.h"
#include "game/game.h"
#include "support/virtual_clock.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kPlayers = vexlot::bench::kBigTablePlayers;
constexpr int kRuns = 7;
constexpr double kTargetSeconds = 0.5;
constexpr double kNewBankroll = 12345678;

// The numbers the sort orders: the file's bankrolls and the new caller's
// after them, as the table stands after FINDPLAYER.
std::vector<double> bankrollsOf(const std::vector<vexlot::PlayerRecord>& players) {
  std::vector<double> bankrolls;
  for (const auto& p : players) bankrolls.push_back(p.bankroll);
  bankrolls.push_back(kNewBankroll);
  return bankrolls;
}

struct Figures {
  std::vector<double> load, sort, save, total;
};

double seconds(Steady::time_point from, Steady::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The least each phase could cost: the file's bytes read whole, the same
// bankrolls sorted as numbers, the bytes written to a new file that is
// synced and renamed over the old one.
bool floorRun(const std::string& file, std::vector<double> bankrolls, Figures& f) {
  const char* name = vexlot::kPlayerFileName;
  const auto t0 = Steady::now();
  const int in = ::open(name, O_RDONLY);
  std::string bytes(file.size(), '\0');
  const bool read =
      in >= 0 && ::read(in, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (in >= 0) ::close(in);
  const auto t1 = Steady::now();
  std::sort(bankrolls.begin(), bankrolls.end(), std::greater<>());
  const auto t2 = Steady::now();
  const int out = ::open("floor.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool written =
      out >= 0 && ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
      ::fsync(out) == 0;
  if (out >= 0) ::close(out);
  const bool renamed = written && ::rename("floor.tmp", name) == 0;
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  const auto t3 = Steady::now();
  f.load.push_back(seconds(t0, t1));
  f.sort.push_back(seconds(t1, t2));
  f.save.push_back(seconds(t2, t3));
  f.total.push_back(seconds(t0, t3));
  return read && renamed;
}

void report(const char* what, const std::vector<double>& door, const std::vector<double>& floor,
            std::optional<double> targetSeconds = std::nullopt) {
  using vexlot::bench::fixed;
  using vexlot::bench::quantile;
  const double median = quantile(door, 0.5);
  std::fprintf(stderr, "  %-18s best %7.1f ms   median %7.1f ms\n", what,
               *std::min_element(door.begin(), door.end()) * 1e3, median * 1e3);
  vexlot::bench::printRow(
      {std::string("player.dat of 100,000: ") + what, fixed(median * 1e3, 1, "ms"),
       fixed(quantile(floor, 0.5) * 1e3, 1, "ms"),
       targetSeconds ? "< " + fixed(*targetSeconds * 1e3, 0, "ms") : "",
       targetSeconds ? std::optional<bool>(median < *targetSeconds) : std::nullopt});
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

  const std::vector<vexlot::PlayerRecord> table = vexlot::bench::bigTable();
  const std::string file = vexlot::bench::playerFileOf(table, 739991);
  const std::vector<double> bankrolls = bankrollsOf(table);
  std::fprintf(stderr, "== player.dat with %d players, %.1f MB: %d runs\n", kPlayers,
               file.size() / 1e6, kRuns);

  quorel::VirtualClock clock(quorel::makeLocalTime(2026, 12, 22, 14, 30, 0));
  quorel::LocalScreen screen;
  quorel::Door door({.clock = clock, .screen = screen});
  door.session.userName = "A NEW CALLER";

  Figures f, floor;
  int code = 0;
  try {
    for (int run = 0; run < kRuns; ++run) {
      quorel::replaceFile(vexlot::kPlayerFileName, file, 0);
      if (!floorRun(file, bankrolls, floor)) {
        std::perror("the floor's read or write");
        code = 1;
      }
      vexlot::Game game(door);
      vexlot::DAYNUMBER(game);
      const auto t0 = Steady::now();
      vexlot::LOADPLAYERS(game);
      const auto t1 = Steady::now();
      vexlot::FINDPLAYER(game);
      game.currentRecord().bankroll = kNewBankroll;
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
    report("load", f.load, floor.load);
    report("sort", f.sort, floor.sort);
    report("save", f.save, floor.save);
    report("load + sort + save", f.total, floor.total, kTargetSeconds);
  }

  fs::current_path(previous);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return code;
}
