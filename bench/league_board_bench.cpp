// What the league costs a board: `vexlot league send` queueing a week of
// 1,000 players for the hub (the snapshot read back and checked, the
// week's kept table read for the hub's receipt, the copy to the spool,
// the flow file's line, league/sent), and what a visit's save costs more
// with a league set up than without (the snapshot made, signed and written
// with the sequence after player.dat).  In-process, in a scratch game
// folder on the temporary folder's disk; medians of many runs, each
// save with and without taken in turn so that the disk's moods fall on both.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "big_player_file.h"
#include "door/door.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "figures.h"
#include "game/contest/player_file.h"
#include "game/contest/week.h"
#include "game/game.h"
#include "game/league/league_keys.h"
#include "game/league/league_packet.h"
#include "game/league/league_send.h"
#include "game/league/league_setup.h"
#include "game/league/league_snapshot.h"
#include "game/visit/league_visit.h"
#include "support/virtual_clock.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using vexlot::bench::fixed;
using vexlot::bench::quantile;

constexpr int kBoardPlayers = 1000;
constexpr int kSendRuns = 51;
constexpr int kSaveRuns = 41;
constexpr int kBigSaveRuns = 5;
// The week of the bench's virtual clock (Tuesday 22 December 2026).
constexpr int kResetDay = 739991;

double seconds(Steady::time_point from, Steady::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

vexlot::KeyPair keys(uint8_t fill) {
  std::array<uint8_t, 32> seed{};
  seed.fill(fill);
  return vexlot::keyPairFromSeed(seed);
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Board 2's league.cfg and key in the current folder, binkd's outbound
// beside them.
void setUpBoard() {
  fs::create_directories("outbound");
  write("league.cfg", "league demo\nrole board\nboard 2\naddress 1:1/2\nhub 1:1/1\nhub-key " +
                          vexlot::publicKeyText(keys(1).publicKey) + "\noutbound " +
                          fs::absolute("outbound").string() + "\ninbound " +
                          fs::absolute("inbound").string() + "\n");
  write("league.key", vexlot::secretKeyText(keys(2).secretKey) + "\n");
  fs::permissions("league.key", fs::perms::owner_read | fs::perms::owner_write);
}

// The least a send does: the pending file's bytes read, written to the
// spool by rename, one line appended to the flow file.
double sendFloor(const std::string& pending, const std::string& spooled, const std::string& flow) {
  const auto t0 = Steady::now();
  std::string bytes(1 << 20, '\0');
  const int in = ::open(pending.c_str(), O_RDONLY);
  const ssize_t n = in >= 0 ? ::read(in, bytes.data(), bytes.size()) : -1;
  if (in >= 0) ::close(in);
  const std::string temp = spooled + ".tmp";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0 && n > 0 && ::write(out, bytes.data(), static_cast<size_t>(n)) != n)
    std::perror("the floor's write");
  if (out >= 0) ::close(out);
  (void)::rename(temp.c_str(), spooled.c_str());
  const std::string line = "^" + spooled + "\n";
  const int f = ::open(flow.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (f >= 0 && ::write(f, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    std::perror("the floor's line");
  if (f >= 0) ::close(f);
  return seconds(t0, Steady::now());
}

bool sendRow() {
  const vexlot::LeagueSetUp setUp = *vexlot::loadLeagueSetUp(".");
  vexlot::ContestHeader header;
  header.nextResetDay = kResetDay;
  const std::vector<vexlot::PlayerRecord> players = vexlot::bench::bigTable(kBoardPlayers);
  const vexlot::Snapshot week = *vexlot::weekSnapshot("demo", 2, header, players).snapshot;
  const int64_t nowMs = vexlot::weekStartMs(week.week) + 60 * vexlot::kMsPerHour;
  const int64_t sequence = vexlot::writePendingSnapshot(setUp, week, nowMs);

  // The hub's table of the week, with this board's players and an older
  // receipt: the send has something to do.
  vexlot::LeagueTable table;
  table.league = "demo";
  table.week = week.week;
  table.version = nowMs;
  table.roster = {{1, {1, 1, 1, 0}, "Hub"}, {2, {1, 1, 2, 0}, "Two"}};
  for (const vexlot::LeaguePlayer& p : week.players)
    table.standings.push_back({p.name, 2, p.bankroll, p.games});
  table.receipts = {{2, sequence - 1}};
  fs::create_directories(setUp.paths.tables());
  write(setUp.paths.table(week.week), vexlot::encodeLeaguePacket(table, keys(1).secretKey));

  const std::string flow = "outbound/00010001.flo";
  const std::string spooled =
      setUp.paths.spool() + "/" + vexlot::snapshotFileName(2, week.week, sequence);
  std::vector<double> send, floor;
  for (int run = 0; run < kSendRuns; ++run) {
    for (const std::string& gone : {flow, spooled, setUp.paths.sent()}) fs::remove(gone);
    const auto t0 = Steady::now();
    const vexlot::LeagueOutcome out = vexlot::leagueSend(setUp, nowMs);
    const auto t1 = Steady::now();
    if (out.exitCode != 0 || out.out.find("queued sequence") == std::string::npos) {
      std::fprintf(stderr, "the send did not queue: %s%s", out.out.c_str(), out.err.c_str());
      return false;
    }
    send.push_back(seconds(t0, t1));
    fs::remove(flow);
    floor.push_back(sendFloor(setUp.paths.pendingSnapshot(week.week), spooled, flow));
  }
  const double median = quantile(send, 0.5);
  std::fprintf(stderr, "  send: best %.3f ms, median %.3f ms; floor median %.3f ms\n",
               *std::min_element(send.begin(), send.end()) * 1e3, median * 1e3,
               quantile(floor, 0.5) * 1e3);
  vexlot::bench::printRow({"league: a board's send at 1,000 players", fixed(median * 1e3, 2, "ms"),
                           fixed(quantile(floor, 0.5) * 1e3, 2, "ms"), "< 5 ms", median < 0.005});
  return true;
}

// One visit's save of a week of `players`: the file put back, loaded, the
// new caller found, then the save timed, with the league's snapshot after
// it or without.
double timedSave(quorel::Door& door, const std::string& file, bool league) {
  quorel::replaceFile(vexlot::kPlayerFileName, file, 0);
  vexlot::Game game(door);
  vexlot::DAYNUMBER(game);
  vexlot::LOADPLAYERS(game);
  vexlot::FINDPLAYER(game);
  game.currentRecord().bankroll = 12345678;
  game.currentRecord().bankrollText = "12,345,678";
  vexlot::SORTPLAYERS(game);
  if (league) {
    vexlot::startLeague(game);
    if (!game.league || !game.afterSave) throw quorel::RunError(0, 0, "no league set up");
  }
  const auto t0 = Steady::now();
  vexlot::SAVEPLAYERS(game);
  return seconds(t0, Steady::now());
}

void saveRow(quorel::Door& door, int players, int runs, const std::string& figure,
             bool withTarget) {
  const std::string file = vexlot::bench::playerFileOf(vexlot::bench::bigTable(players), kResetDay);
  std::vector<double> with, without;
  timedSave(door, file, true);  // the league's folders made once
  for (int run = 0; run < runs; ++run) {
    without.push_back(timedSave(door, file, false));
    with.push_back(timedSave(door, file, true));
  }
  const double more = quantile(with, 0.5) - quantile(without, 0.5);
  std::fprintf(stderr, "  save of %d players: median %.3f ms without a league, %.3f ms with\n",
               players, quantile(without, 0.5) * 1e3, quantile(with, 0.5) * 1e3);
  vexlot::bench::printRow({figure, fixed(more * 1e3, 3, "ms"), "", withTarget ? "<= 1 ms" : "",
                           withTarget ? std::optional<bool>(more <= 0.001) : std::nullopt});
}

}  // namespace

int main() {
  std::string scratch = (fs::temp_directory_path() / "vexlot-league-bench-XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path previous = fs::current_path();
  fs::current_path(scratch);
  int code = 0;
  try {
    setUpBoard();
    std::fprintf(stderr,
                 "== the league: a board's send, %d runs; saves with and without, %d runs\n",
                 kSendRuns, kSaveRuns);
    if (!sendRow()) code = 1;

    quorel::VirtualClock clock(quorel::makeLocalTime(2026, 12, 22, 14, 30, 0));
    quorel::LocalScreen screen;
    quorel::Door door({.clock = clock, .screen = screen});
    door.session.userName = "A NEW CALLER";
    saveRow(door, kBoardPlayers, kSaveRuns,
            "league: a visit's save, with a league set up less without", true);
    saveRow(door, vexlot::bench::kBigTablePlayers, kBigSaveRuns,
            "league: the same at 100,000 players", false);
  } catch (const quorel::RunError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    code = 1;
  }
  fs::current_path(previous);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return code;
}
