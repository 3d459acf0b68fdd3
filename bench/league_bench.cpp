// A hub's toss of one week of a big league through the real program: 1,000
// boards of 500 players each (500,000 rows), every board's snapshot made up
// front in a scratch folder and signed with its key (made from a seed), then
// `vexlot league toss` run under the launcher, which reports its peak
// memory, from exec to exit.  Then the same toss again with nothing new, as
// a cron sweep finds it, and once more after the week's grace, when the
// final goes out.  Prints the bench's rows (figures.h); scripts/bench.sh
// runs it.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "figures.h"
#include "game/league/league_packet.h"
#include "game/league/league_setup.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using namespace vexlot;

constexpr int kBoards = 1000;
constexpr int kPlayers = 500;
constexpr WeekId kWeek{2027, 1};
// Monday 4 January 2027, 00:00 UTC; the toss runs midweek.
constexpr int64_t kWeekStartMs = 1799020800000;
constexpr int64_t kMidweekSeconds = kWeekStartMs / 1000 + 60 * 3600;
constexpr int64_t kAfterGraceSeconds = kWeekStartMs / 1000 + (7 * 24 + 73) * 3600;

KeyPair keysOf(int board) {
  std::array<uint8_t, 32> seed{};
  seed[0] = static_cast<uint8_t>(board);
  seed[1] = static_cast<uint8_t>(board >> 8);
  seed[2] = 0x5a;
  return keyPairFromSeed(seed);
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The hub (board 1) with every board in its roster, and the boards' packets
// in its inbound.
void makeLeague(const fs::path& root) {
  const fs::path game = root / "hub", inbound = root / "inbound", outbound = root / "outbound";
  fs::create_directories(game);
  fs::create_directories(inbound);
  fs::create_directories(outbound);
  std::string cfg = "league bench\nrole hub\nboard 1\naddress 1:1/1\noutbound " +
                    outbound.string() + "\ninbound " + inbound.string() + "\n";
  std::vector<KeyPair> keys;
  for (int b = 1; b <= kBoards; ++b) {
    keys.push_back(keysOf(b));
    cfg += "member " + std::to_string(b) + " 1:1/" + std::to_string(b) + " " +
           publicKeyText(keys.back().publicKey) + " \"Bench Board " + std::to_string(b) + "\"\n";
  }
  write(game / kLeagueConfigName, cfg);
  write(game / kLeagueKeyName, secretKeyText(keys[0].secretKey) + "\n");
  fs::permissions(game / kLeagueKeyName, fs::perms::owner_read | fs::perms::owner_write);
  uint64_t mix = 88172645463325252u;
  for (int b = 1; b <= kBoards; ++b) {
    Snapshot s{"bench", kWeek, b, kWeekStartMs + b, kWeekStartMs + b, {}};
    s.players.reserve(kPlayers);
    for (int p = 0; p < kPlayers; ++p) {
      mix ^= mix << 13, mix ^= mix >> 7, mix ^= mix << 17;
      s.players.push_back({"Player " + std::to_string(p) + " of board " + std::to_string(b),
                           static_cast<int64_t>(mix % 100000000), static_cast<int32_t>(mix % 500)});
    }
    write(inbound / snapshotFileName(b, kWeek, s.sequence),
          encodeLeaguePacket(s, keys[b - 1].secretKey));
  }
}

struct Run {
  double seconds = 0;
  long peakKb = 0;
  std::string out;
};

// `vexlot league toss` at `nowSeconds` under the launcher.
std::optional<Run> toss(const fs::path& root, int64_t nowSeconds) {
  const std::string vexlot = VEXLOT_BINARY_DIR "/vexlot", launcher = VEXLOT_BINARY_DIR "/launcher";
  const fs::path peak = root / "peak", out = root / "toss.out";
  std::vector<std::string> args = {launcher,   peak.string(),          vexlot, "league", "toss",
                                   "--folder", (root / "hub").string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string now = "VEXLOT_NOW=" + std::to_string(nowSeconds);
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).substr(0, 11) != "VEXLOT_NOW=") env.push_back(*e);
  env.push_back(now.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const Steady::time_point start = Steady::now();
  const int spawned =
      posix_spawn(&pid, launcher.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  Run run;
  run.seconds = std::chrono::duration<double>(Steady::now() - start).count();
  std::ifstream(peak) >> run.peakKb;
  std::ostringstream text;
  text << std::ifstream(out).rdbuf();
  run.out = text.str();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || run.peakKb == 0) {
    std::fprintf(stderr, "  the toss did not end well (%d):\n%s", status, run.out.c_str());
    return std::nullopt;
  }
  return run;
}

}  // namespace

int main() {
  using namespace vexlot::bench;
  std::string pattern = (fs::temp_directory_path() / "vexlot-league-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  const char* row = "league: a hub's toss of one week, 1,000 boards x 500 players";
  const char* peakRow = "league: peak RSS of that toss";
  const char* againRow = "league: the same toss again, nothing new (a cron sweep)";
  const char* finalRow = "league: the toss after the grace, the final issued";
  bool whole = false;
  try {
    std::fprintf(
        stderr, "== 1,000 boards' snapshots of 500 players each, signed, into the hub's inbound\n");
    makeLeague(root);
    std::fprintf(stderr, "== vexlot league toss of them all, then again, then after the grace\n");
    const auto mb = [](long kb) { return fixed(static_cast<double>(kb) / 1024, 1, "MiB"); };
    if (const auto first = toss(root, kMidweekSeconds)) {
      std::fprintf(stderr, "  %s", first->out.substr(first->out.find("table ")).c_str());
      printRow({row, fixed(first->seconds, 2, "s"), "", "< 2 s", first->seconds < 2});
      printRow({peakRow, mb(first->peakKb), "", "< 300 MB", first->peakKb * 1024 < 300000000});
      whole = true;
    } else {
      printMissing(row, "failed");
      printMissing(peakRow, "failed");
    }
    for (const auto& [figure, at] :
         {std::pair{againRow, kMidweekSeconds + 60}, {finalRow, kAfterGraceSeconds}}) {
      if (const auto run = toss(root, at)) {
        printRow(
            {figure, fixed(run->seconds, 2, "s") + ", " + mb(run->peakKb), "", "", std::nullopt});
      } else {
        printMissing(figure, "failed");
        whole = false;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "league_bench: %s\n", e.what());
    whole = false;
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return whole ? 0 : 1;
}
