#include "game/league/league_snapshot.h"

#include <algorithm>
#include <climits>

#include "door/os/bso_outbound.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/text/text_values.h"
#include "game/league/league_merge.h"
#include "game/league/league_week.h"

namespace vexlot {

namespace {

constexpr int16_t kSnapshotLocation = 2630;
// The lines around the players: the header's six and the signature's,
// with every number at its longest.
constexpr size_t kSnapshotFrameBytes = 512;
// league/sequence holds one number.
constexpr size_t kMostSequenceBytes = 64;

size_t digits(int64_t n) {
  size_t count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// "player <bankroll> <games> "<name>"\n"
size_t rowBytes(const LeaguePlayer& p) {
  return 12 + digits(p.bankroll) + digits(p.games) + p.name.size();
}

// Writes a file of the league's folders, making them on the first write.
void writeOwnFile(const std::string& path, std::string_view bytes, const std::string& folder) {
  try {
    quorel::replaceOwnFile(path, bytes, kSnapshotLocation);
  } catch (const quorel::RunError& error) {
    if (error.number() != quorel::kPathNotFound) throw;
    quorel::makeFolders(folder, kSnapshotLocation);
    quorel::replaceOwnFile(path, bytes, kSnapshotLocation);
  }
}

}  // namespace

WeekSnapshot weekSnapshot(std::string_view league, int32_t board, const ContestHeader& header,
                          const std::vector<PlayerRecord>& players, const PacketLimits& limits) {
  const std::optional<WeekId> week = weekOfResetDay(header.nextResetDay);
  if (!week) return {};
  Snapshot s;
  s.league = league;
  s.week = *week;
  s.board = board;
  s.players.reserve(players.size());
  size_t bytes = kSnapshotFrameBytes;
  for (const PlayerRecord& r : players) {
    s.players.push_back({.name = packetName(r.name, limits.nameBytes),
                         .bankroll = packetBankroll(r.bankroll),
                         .games = std::max<int32_t>(r.gamesThisWeek, 0)});
    bytes += rowBytes(s.players.back());
  }
  if (s.players.size() <= limits.rows && bytes <= limits.bytes) return {std::move(s), 0};

  // The leaders stay: the board's week as far as a packet can carry it.
  std::vector<LeaguePlayer> all = std::move(s.players);
  std::stable_sort(all.begin(), all.end(), [](const LeaguePlayer& a, const LeaguePlayer& b) {
    return a.bankroll > b.bankroll;
  });
  s.players.clear();
  bytes = kSnapshotFrameBytes;
  for (LeaguePlayer& p : all) {
    const size_t more = rowBytes(p);
    if (s.players.size() == limits.rows || bytes + more > limits.bytes) break;
    bytes += more;
    s.players.push_back(std::move(p));
  }
  const size_t kept = s.players.size();
  return {std::move(s), all.size() - kept};
}

int64_t lastSequence(const LeaguePaths& paths) {
  std::string why;
  const std::optional<std::string> text =
      quorel::readRegularFile(paths.root(), "sequence", kMostSequenceBytes, why);
  if (!text) return 0;
  std::string_view digitsText = *text;
  while (!digitsText.empty() && (digitsText.back() == '\n' || digitsText.back() == '\r'))
    digitsText.remove_suffix(1);
  return quorel::countOf(digitsText).value_or(0);
}

int64_t writePendingSnapshot(const LeagueSetUp& setUp, Snapshot snapshot, int64_t nowMs) {
  const LeaguePaths& paths = setUp.paths;
  const int64_t last = lastSequence(paths);
  // Hand-made, since nothing this program writes comes near it: a number
  // that cannot grow is no sequence.
  if (last == INT64_MAX)
    throw quorel::RunError(quorel::kOverflow, kSnapshotLocation,
                           paths.sequence() + " holds the largest number there is: remove it");
  snapshot.sequence = nextSequence(last, nowMs);
  snapshot.clockMs = nowMs;
  writeOwnFile(paths.sequence(), std::to_string(snapshot.sequence) + "\n", paths.root());
  writeOwnFile(paths.pendingSnapshot(snapshot.week),
               encodeLeaguePacket(snapshot, setUp.keys.secretKey), paths.pending());
  return snapshot.sequence;
}

}  // namespace vexlot
