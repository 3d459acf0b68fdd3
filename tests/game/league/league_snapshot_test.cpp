// A board's snapshot of its week: player.dat's records as a packet carries
// them, and the pending file with a sequence number that only grows.
#include "game/league/league_snapshot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>

#include "door/os/errors.h"
#include "game/contest/week.h"
#include "tests/support/disk_full.h"
#include "support/league_folder.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr WeekId kWeek{2027, 1};
// Monday 4 January 2027 00:00 UTC.
constexpr int64_t kStart = 1799020800000;

// The reset day is the Monday on which the week ends, so 11 January stands for the week of 4 to 10
// January, 2027-W01.
ContestHeader weekOne() {
  ContestHeader h;
  h.nextResetDay = DAYNUMBER(quorel::CivilDate{2027, 1, 11});
  return h;
}

// Only the fields a case varies are parameters. Designated initialisers have to follow the order
// in which PlayerRecord declares its members.
PlayerRecord record(std::string name, double bankroll, int16_t games) {
  return {.name = std::move(name),
          .lastPlayDate = "01-05-2027",
          .bankrollText = "",
          .bankroll = bankroll,
          .gamesThisWeek = games};
}

TEST(WeekSnapshot, TakesEachRecordAsAPacketCarriesIt) {
  struct Case {
    const char* name;
    PlayerRecord record;
    LeaguePlayer player;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each control byte becomes one '?', so a name keeps its length: ESC, BEL and DEL in Eve's name
  // give three. Halves round up, 1234.5 to 1235. Infinity and 1e30 stop at kMostBankroll, while
  // NaN and negative amounts become 0.
  const Case cases[] = {
      {"plain", record("Ada Lovelace", 1250000, 3), {"Ada Lovelace", 1250000, 3}},
      {"cents rounded", record("Bo", 1234.5, 1), {"Bo", 1235, 1}},
      {"control bytes never leave the board",
       record("Eve\x1b[2J\x07\x7f", 10, 1),
       {"Eve?[2J??", 10, 1}},
      {"a name cut to a packet's 40 bytes",
       record(std::string(50, 'x'), 10, 1),
       {std::string(40, 'x'), 10, 1}},
      {"a bankroll past a packet's digits", record("Rich", 1e30, 1), {"Rich", kMostBankroll, 1}},
      {"an infinite bankroll", record("Inf", inf, 1), {"Inf", kMostBankroll, 1}},
      {"a bankroll that is no number", record("Nan", nan, 1), {"Nan", 0, 1}},
      {"a bankroll below nothing", record("Owes", -5, 1), {"Owes", 0, 1}},
      {"games below none", record("Odd", 10, -3), {"Odd", 10, 0}},
  };
  for (const Case& c : cases) {
    const WeekSnapshot w = weekSnapshot("demo", 2, weekOne(), {c.record});
    // A fatal check, since the lines below dereference the snapshot.
    ASSERT_TRUE(w.snapshot) << c.name;
    EXPECT_EQ(w.snapshot->league, "demo");
    EXPECT_EQ(w.snapshot->week, kWeek) << c.name;
    EXPECT_EQ(w.snapshot->board, 2);
    EXPECT_EQ(w.snapshot->players, std::vector<LeaguePlayer>{c.player}) << c.name;
    // Odd values are mended, never a reason to drop the player.
    EXPECT_EQ(w.leftOut, 0u);
  }
}

TEST(WeekSnapshot, AResetDayThatNamesNoWeekGivesNone) {
  // The player is an ordinary one, so the reset day alone is what leaves the snapshot empty: not a
  // number, infinite, zero, negative, or too far off to be a date.
  for (const double day : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 0.0, -7.0, 1e12}) {
    ContestHeader h;
    h.nextResetDay = day;
    EXPECT_FALSE(weekSnapshot("demo", 2, h, {record("Ada", 10, 1)}).snapshot) << day;
  }
}

// A week larger than a reader takes keeps its leaders: the hub would refuse
// the whole packet otherwise.
TEST(WeekSnapshot, AWeekPastAPacketsLimitsKeepsItsLeaders) {
  // The order is neither rising nor falling, so the expected lists show that the players are
  // ranked by bankroll before the cut. With two rows allowed, 900 and 50 stay and 5 is counted in
  // leftOut.
  const std::vector<PlayerRecord> week = {record("Low", 5, 1), record("Top", 900, 1),
                                          record("Mid", 50, 1)};
  PacketLimits rows;
  rows.rows = 2;
  const WeekSnapshot byRows = weekSnapshot("demo", 2, weekOne(), week, rows);
  ASSERT_TRUE(byRows.snapshot);
  EXPECT_EQ(byRows.snapshot->players, (std::vector<LeaguePlayer>{{"Top", 900, 1}, {"Mid", 50, 1}}));
  EXPECT_EQ(byRows.leftOut, 1u);

  // Room for the frame and one row only.
  PacketLimits bytes;
  // The row limit keeps its default here, so it is the size of 532 bytes that leaves two players
  // out.
  bytes.bytes = 512 + 20;
  const WeekSnapshot byBytes = weekSnapshot("demo", 2, weekOne(), week, bytes);
  ASSERT_TRUE(byBytes.snapshot);
  EXPECT_EQ(byBytes.snapshot->players, (std::vector<LeaguePlayer>{{"Top", 900, 1}}));
  EXPECT_EQ(byBytes.leftOut, 2u);

  // Whatever is kept, the packet reads back within the limits.
  std::vector<PlayerRecord> many;
  // The names alone come to 3000 * 40 = 120000 bytes, well past the 65536 allowed, so a cut is
  // certain. Near 1e17 neighbouring doubles are 16 apart, so many of these bankrolls are equal and
  // the cut has to cope with ties.
  for (int i = 0; i < 3000; ++i)
    many.push_back(record(std::string(40, 'a' + i % 26), 1e17 + i, 30000));
  PacketLimits small;
  small.bytes = 64 * 1024;
  const WeekSnapshot cut = weekSnapshot("demo", 2, weekOne(), many, small);
  ASSERT_TRUE(cut.snapshot);
  Snapshot s = *cut.snapshot;
  // The cut is made before the snapshot has its sequence and clock. Giving both the largest value
  // an int64_t holds checks that the limit still holds whatever numbers are put in later.
  s.sequence = s.clockMs = INT64_MAX;
  const std::string bytesOut = encodeLeaguePacket(s, testing::boardKeyPair().secretKey);
  EXPECT_LE(bytesOut.size(), small.bytes);
  EXPECT_GT(cut.leftOut, 0u);
  // Every player is either in the packet or counted as left out.
  EXPECT_EQ(s.players.size() + cut.leftOut, many.size());
}

// dir has to stay declared before setUp: members are initialised in that order, and setUp is built
// from dir's path. The folder then lives as long as the fixture.
struct WriterFixture {
  TempDir dir;
  LeagueSetUp setUp = testing::boardSetUp(dir.path());

  // The optional is dereferenced unchecked, so the header has to name a week. The snapshot is
  // returned as a copy, because the WeekSnapshot it comes from is a temporary.
  Snapshot snapshot(std::vector<PlayerRecord> players, ContestHeader h = weekOne()) const {
    return *weekSnapshot("demo", 2, h, players).snapshot;
  }
  // The pending file read back as the hub reads it.
  Snapshot pending(WeekId week = kWeek) const {
    // The lookup answers with the board's public key whatever kind or board is asked for, so
    // decoding succeeds only for a packet signed with the board's own secret key.
    const KeyLookup key = [](PacketKind, int32_t) {
      return std::optional(testing::boardKeyPair().publicKey);
    };
    const DecodedPacket d =
        decodeLeaguePacket(TempDir::read(setUp.paths.pendingSnapshot(week)), "demo", key);
    EXPECT_TRUE(d.packet) << d.reason;
    // An unreadable packet is already recorded as a failure above; the empty Snapshot lets the
    // test run on to its other checks.
    return d.packet ? std::get<Snapshot>(*d.packet) : Snapshot{};
  }
  // Every file in the folder is listed, so a temporary left behind would show up. Sorting is
  // needed because a directory is read in no fixed order.
  std::vector<std::string> pendingNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(setUp.paths.pending()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(PendingSnapshot, IsSignedAndReplacedWholeEachSave) {
  WriterFixture f;
  // The return value is the sequence given to the snapshot. Here the clock is ahead of any earlier
  // number, so it is the clock itself.
  EXPECT_EQ(writePendingSnapshot(f.setUp, f.snapshot({record("Ada", 600000, 1)}), kStart + 5),
            kStart + 5);
  EXPECT_EQ(writePendingSnapshot(
                f.setUp, f.snapshot({record("Ada", 700000, 2), record("Bo", 1, 1)}), kStart + 9),
            kStart + 9);
  const Snapshot s = f.pending();
  EXPECT_EQ(s.sequence, kStart + 9);
  EXPECT_EQ(s.clockMs, kStart + 9);
  EXPECT_EQ(s.players, (std::vector<LeaguePlayer>{{"Ada", 700000, 2}, {"Bo", 1, 1}}));
  // The sequence file holds the last number given, as decimal text and a newline.
  EXPECT_EQ(TempDir::read(f.setUp.paths.sequence()), std::to_string(kStart + 9) + "\n");
  // One file a week, however many saves; the next week's beside it.
  ContestHeader next = weekOne();
  // Seven days on, the reset day names 2027-W02, and the clock eight days after kStart lies inside
  // that week. The first week's file has to survive this save.
  next.nextResetDay += 7;
  writePendingSnapshot(f.setUp, f.snapshot({}, next), kStart + 8 * 24 * kMsPerHour);
  EXPECT_EQ(f.pendingNames(), (std::vector<std::string>{"2027-W01.snapshot", "2027-W02.snapshot"}));
}

TEST(PendingSnapshot, TheSequenceOnlyGrows) {
  struct Case {
    const char* name;
    const char* sequenceFile;  // nullptr: lost
    int64_t nowMs;
    int64_t sequence;
  };
  // The new number is the larger of the clock and the last number plus one. With 1799020900000 on
  // file and a clock 100 seconds behind it, the result is 1799020900001. A file that is lost or
  // does not read as a whole number that fits counts for nothing, so "12ab" is not taken as 12 and
  // the clock is used.
  const Case cases[] = {
      {"the clock, when it is ahead", "1000\n", kStart, kStart},
      {"the same millisecond again", "1799020800000\n", kStart, kStart + 1},
      {"a clock set back", "1799020900000\n", kStart, 1799020900001},
      {"a number far ahead of the clock", "9000000000000000000\n", kStart, 9000000000000000001},
      {"the file lost: the clock runs on", nullptr, kStart + 1, kStart + 1},
      {"the file holding no number", "12ab\n", kStart + 2, kStart + 2},
      {"a number past what a sequence holds", "99999999999999999999\n", kStart + 3, kStart + 3},
  };
  for (const Case& c : cases) {
    WriterFixture f;
    // The sequence file is planted before the first save, so its folder has to be made by hand.
    fs::create_directories(f.setUp.paths.root());
    if (c.sequenceFile) TempDir::write(f.setUp.paths.sequence(), c.sequenceFile);
    // The number has to agree in three places: what the writer returns, what the signed packet
    // carries and what the sequence file keeps for the next save.
    EXPECT_EQ(writePendingSnapshot(f.setUp, f.snapshot({}), c.nowMs), c.sequence) << c.name;
    EXPECT_EQ(f.pending().sequence, c.sequence) << c.name;
    EXPECT_EQ(lastSequence(f.setUp.paths), c.sequence) << c.name;
  }

  WriterFixture f;
  fs::create_directories(f.setUp.paths.root());
  // This is the largest int64_t, so no number can follow it. The save has to throw instead of
  // wrapping round to a negative sequence.
  TempDir::write(f.setUp.paths.sequence(), "9223372036854775807\n");
  EXPECT_THROW(writePendingSnapshot(f.setUp, f.snapshot({}), kStart), quorel::RunError);
}

// A disk that fills between the sequence and the snapshot: the old snapshot
// stays whole, no temporary is left, and the number is never given again.
TEST(PendingSnapshot, AFullDiskLeavesTheOldSnapshotWhole) {
  WriterFixture f;
  writePendingSnapshot(f.setUp, f.snapshot({record("Ada", 10, 1)}), kStart);
  const std::string old = TempDir::read(f.setUp.paths.pendingSnapshot(kWeek));

  std::vector<PlayerRecord> more;
  for (int i = 0; i < 50; ++i) more.push_back(record("Player " + std::to_string(i), 10, 1));
  // Files may grow no larger than the old snapshot. The few digits of the sequence fit under that,
  // but fifty players do not, so the failure falls on the snapshot.
  EXPECT_EQ(testing::errorNumberWhenFilesStopAt(
                old.size(), [&] { writePendingSnapshot(f.setUp, f.snapshot(more), kStart + 1); }),
            quorel::kDiskFull);
  EXPECT_EQ(TempDir::read(f.setUp.paths.pendingSnapshot(kWeek)), old);
  EXPECT_EQ(f.pendingNames(), std::vector<std::string>{"2027-W01.snapshot"});
  // The number is on file although no snapshot carries it, because the sequence is written first.
  // The next save, at the same clock, therefore takes kStart + 2 and not kStart + 1 again.
  EXPECT_EQ(lastSequence(f.setUp.paths), kStart + 1);
  EXPECT_EQ(writePendingSnapshot(f.setUp, f.snapshot(more), kStart + 1), kStart + 2);
  EXPECT_EQ(f.pending().players.size(), more.size());
}

}  // namespace
}  // namespace vexlot
