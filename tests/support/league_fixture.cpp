/*
 * Builds the folders, keys and league.cfg of a small league on disk, then drives the league code
 * on them in this process. The constructor writes everything a board needs. setUp() reads it back
 * from disk at every call, and toss() and keptTable() go through setUp(), so a test may change the
 * files between two steps. Packets go from snapshot() through send() and deliver() into an inbound
 * folder. state() then turns the resulting folders into a map that can be compared between two
 * fixtures.
 */
#include "support/league_fixture.h"

#include <sys/stat.h>

#include <algorithm>

#include "game/league/board_tables.h"

namespace vexlot::testing {

KeyPair leagueKeysOf(int32_t board) {
  std::array<uint8_t, 32> seed{};
  // The cast keeps the low byte, so boards 1 to 255 have keys of their own and board 257 would
  // share board 1's.
  seed.fill(static_cast<uint8_t>(board));
  return keyPairFromSeed(seed);
}

LeagueFixture::LeagueFixture(int32_t boards, std::string_view hubLines) : boards_(boards) {
  for (int32_t b = 1; b <= boards; ++b) {
    fs::create_directories(game(b));
    fs::create_directories(inbound(b));
    fs::create_directories(outbound(b));
    std::string cfg = "league demo\nrole " + std::string(b == 1 ? "hub" : "board") + "\nboard " +
                      std::to_string(b) + "\naddress 1:1/" + std::to_string(b) + "\noutbound " +
                      outbound(b).string() + "\ninbound " + inbound(b).string() + "\n";
    if (b == 1) {
      // The hub is listed as a member too, and every board's public key is here, since the hub has
      // to check each board's packets.
      for (int32_t m = 1; m <= boards; ++m)
        cfg += "member " + std::to_string(m) + " 1:1/" + std::to_string(m) + " " +
               publicKeyText(leagueKeysOf(m).publicKey) + " \"Board " + std::to_string(m) + "\"\n";
      cfg += hubLines;
    } else {
      // A board gets the hub's public key and no other board's.
      cfg += "hub 1:1/1\nhub-key " + publicKeyText(leagueKeysOf(1).publicKey) + "\n";
    }
    TempDir::write(game(b) / kLeagueConfigName, cfg);
    const fs::path key = game(b) / kLeagueKeyName;
    TempDir::write(key, secretKeyText(leagueKeysOf(b).secretKey) + "\n");
    ::chmod(key.c_str(), 0600);
  }
}

LeagueSetUp LeagueFixture::setUp(int32_t board) const {
  std::optional<LeagueSetUp> s = loadLeagueSetUp(game(board).string());
  // A set-up that does not load throws, so the test stops here with the folder's name.
  if (!s) throw std::runtime_error("no league set up in " + game(board).string());
  return std::move(*s);
}

std::string LeagueFixture::snapshot(int32_t board, int64_t sequence,
                                    std::vector<LeaguePlayer> players, WeekId week,
                                    std::optional<int64_t> clockMs, std::string league,
                                    const KeyPair* signer) const {
  // Without a clock of its own the snapshot takes its sequence as the time, so a higher sequence
  // is also a later one.
  Snapshot s{std::move(league), week, board, sequence, clockMs.value_or(sequence),
             std::move(players)};
  // Passing another board's keys as `signer` makes a packet whose signature does not match the
  // board it names.
  return encodeLeaguePacket(s, (signer ? *signer : leagueKeysOf(board)).secretKey);
}

fs::path LeagueFixture::deliver(int32_t to, const std::string& name, std::string_view bytes) const {
  const fs::path path = inbound(to) / name;
  TempDir::write(path, bytes);
  return path;
}

fs::path LeagueFixture::send(int32_t board, int64_t sequence, std::vector<LeaguePlayer> players,
                             WeekId week) const {
  return deliver(1, snapshotFileName(board, week, sequence),
                 snapshot(board, sequence, std::move(players), week));
}

LeagueOutcome LeagueFixture::toss(int32_t board, int64_t nowMs,
                                  const std::vector<std::string>& files,
                                  const TossStep& step) const {
  return leagueToss(setUp(board), nowMs, files, step);
}

std::optional<LeagueTable> LeagueFixture::keptTable(int32_t board, WeekId week) const {
  const BoardTables tables = loadBoardTables(setUp(board));
  const auto found = tables.weeks.find(week);
  // A week without a table is an ordinary answer, not a failure.
  if (found == tables.weeks.end()) return std::nullopt;
  return found->second;
}

std::map<std::string, std::string> LeagueFixture::state() const {
  std::map<std::string, std::string> seen;
  const std::string rootText = root().string();
  const auto add = [&](const fs::path& top) {
    if (!fs::exists(top)) return;
    for (const auto& e : fs::recursive_directory_iterator(top)) {
      const std::string name = fs::relative(e.path(), root()).string();
      const std::string base = e.path().filename().string();
      if (base == "league.log" || base == "league.lck" || base.ends_with(".bsy")) continue;
      // The link test comes first because is_regular_file() follows links; a link to a file is
      // noted as "?" and its content is not read.
      if (e.is_symlink() || !e.is_regular_file()) {
        seen[name] = e.is_directory() ? "/" : "?";
        continue;
      }
      std::string bytes = TempDir::read(e.path());
      // Each fixture has its own root, so paths inside the files would differ between runs:
      // "<root>/outbound1/a" becomes "ROOT/outbound1/a".
      for (size_t at = bytes.find(rootText); at != std::string::npos; at = bytes.find(rootText, at))
        bytes.replace(at, rootText.size(), "ROOT");
      seen[name] = std::move(bytes);
    }
  };
  add(league(1));
  add(outbound(1));
  add(inbound(1));
  for (int32_t b = 2; b <= boards_; ++b) add(league(b));
  return seen;
}

std::vector<std::string> LeagueFixture::namesIn(const fs::path& folder) const {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting lets a test compare the list with a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vexlot::testing
