// `vexlot league toss` in-process on a small league in temporary folders:
// what the hub merges, refuses, holds and issues, what it queues for whom,
// what a board keeps; and that a toss killed at any step and run again, or
// two at once, end as one undisturbed toss.
#include "game/league/league_toss.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "game/league/board_tables.h"
#include "support/league_fixture.h"

namespace vexlot {
namespace {

using testing::kLeagueAfterGrace;
using testing::kLeagueMidweek;
using testing::kLeagueWeek;
using testing::kLeagueWeekStart;
using testing::LeagueFixture;
using testing::leagueKeysOf;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr int64_t kHour = kMsPerHour;
// Sequences are written as this start plus a small offset in milliseconds, so the order of a
// board's saves can be read off a case: kT + 40 is a later save than kT + 10.
constexpr int64_t kT = kLeagueWeekStart;

// A missing table reads as an empty list, so a comparison against expected standings fails with a
// printed difference instead of dereferencing an empty optional.
std::vector<Standing> standingsOf(const std::optional<LeagueTable>& table) {
  return table ? table->standings : std::vector<Standing>{};
}

// Board 1 is the hub in these tests, so this counts files in the hub's own league folder, not in
// the inbound.
size_t countIn(const LeagueFixture& f, const char* folder) {
  return f.namesIn(f.league(1) / folder).size();
}

// ---- the hub, from a table of cases

enum class Kind {
  kGood,
  // Carries a roster board's name and number but is signed with board 9's key.
  kForged,
  kOtherLeague,
  // Here the sender's board number is ignored: file name, content and key are all board 9's, so
  // they agree with each other and the roster is what it fails on.
  kUnknownBoard,
  kMalformed,
  kTooBig,
  kTable,
  // Goes straight into the hub's league folder without passing through the inbound, so it does not
  // appear in the count of done packets.
  kPending
};

struct Sent {
  int32_t board;
  int64_t sequence;
  std::vector<LeaguePlayer> players;
  Kind kind = Kind::kGood;
  int64_t clock = 0;  // 0: the sequence
};

// The packets are put in place first, then one toss runs at this time. An empty list is a toss
// that finds nothing new and can act on what earlier rounds left, such as a held packet.
struct Round {
  int64_t now;
  std::vector<Sent> sent;
};

void play(const LeagueFixture& f, const Sent& s) {
  // Zero stands for no clock given, so a case cannot ask for a clock of exactly zero.
  const std::optional<int64_t> clock = s.clock ? std::optional(s.clock) : std::nullopt;
  const std::string name = snapshotFileName(s.board, kLeagueWeek, s.sequence);
  // One foreign key serves two kinds: under a roster board's number it makes a forgery, under
  // number 9 it is the sender's own.
  const KeyPair other = leagueKeysOf(9);
  switch (s.kind) {
    case Kind::kGood:
      f.deliver(1, name, f.snapshot(s.board, s.sequence, s.players, kLeagueWeek, clock));
      break;
    case Kind::kForged:
      f.deliver(1, name,
                f.snapshot(s.board, s.sequence, s.players, kLeagueWeek, clock, "demo", &other));
      break;
    case Kind::kOtherLeague:
      f.deliver(1, name, f.snapshot(s.board, s.sequence, s.players, kLeagueWeek, clock, "other"));
      break;
    case Kind::kUnknownBoard:
      f.deliver(1, snapshotFileName(9, kLeagueWeek, s.sequence),
                f.snapshot(9, s.sequence, s.players, kLeagueWeek, clock, "demo", &other));
      break;
    case Kind::kMalformed:
      // The first two lines look like a league packet; the week is a word, so the refusal comes
      // from reading the fields.
      f.deliver(1, "junk.vxl", "vexlot-league 1 snapshot\nleague demo\nweek soon\n");
      break;
    case Kind::kTooBig:
      f.deliver(1, "big.vxl", std::string(5 * 1024 * 1024, 'x'));
      break;
    case Kind::kTable: {
      // Signed with the hub's own key and naming the right league and week, so what is wrong with
      // it at the hub is that it is a table and not a snapshot. The sequence doubles as the
      // version.
      LeagueTable t{"demo", kLeagueWeek, s.sequence, TableState::kOpen, {}, {}, {}};
      f.deliver(1, tableFileName(kLeagueWeek, s.sequence),
                encodeLeaguePacket(t, leagueKeysOf(1).secretKey));
      break;
    }
    case Kind::kPending:
      fs::create_directories(f.league(1) / "pending");
      // The file name is fixed by the week, so a second pending snapshot in the same fixture would
      // overwrite the first.
      TempDir::write(f.league(1) / "pending" / "2027-W01.snapshot",
                     f.snapshot(1, s.sequence, s.players, kLeagueWeek, clock));
      break;
  }
}

TEST(LeagueTossHub, MergesWhatItShouldAndPutsEveryPacketWhereItBelongs) {
  struct Case {
    const char* name;
    std::vector<Round> rounds;
    std::vector<Standing> table;  // the hub's table of the week at the end
    // Files in each of the hub's folders after the last round. Together they add up to the packets
    // delivered to the inbound, since a packet ends in one folder and held ones move on once
    // merged.
    size_t done, bad, late, held;
  };
  // A standing is a player with the sending board put in second place: {"Ada", 900, 5} from board
  // 2 becomes {"Ada", 2, 900, 5}.
  const std::vector<LeaguePlayer> ada = {{"Ada", 900, 5}};
  const std::vector<LeaguePlayer> bo = {{"Bo", 700, 2}};
  // A packet can be done without changing the table: the replay at kT + 10 comes after kT + 20, is
  // filed in done, and Ada keeps 900. The board made anew shows the same rule from the other side:
  // kT + 4000 does not displace kT + 5000 despite its later clock, but the next save at kT + 9001
  // does, and Cy replaces Ada.
  const Case cases[] = {
      {"a week's packets, each once",
       {{kLeagueMidweek, {{2, kT + 10, ada}, {3, kT + 20, bo}}}},
       {{"Ada", 2, 900, 5}, {"Bo", 3, 700, 2}},
       2,
       0,
       0,
       0},
      {"a replayed old sequence",
       {{kLeagueMidweek, {{2, kT + 20, ada}}},
        {kLeagueMidweek + kHour, {{2, kT + 10, {{"Ada", 100, 1}}}}}},
       {{"Ada", 2, 900, 5}},
       2,
       0,
       0,
       0},
      {"a forged signature",
       {{kLeagueMidweek, {{2, kT + 10, ada, Kind::kForged}, {3, kT + 20, bo}}}},
       {{"Bo", 3, 700, 2}},
       1,
       1,
       0,
       0},
      {"another league",
       {{kLeagueMidweek, {{2, kT + 10, ada, Kind::kOtherLeague}, {3, kT + 20, bo}}}},
       {{"Bo", 3, 700, 2}},
       1,
       1,
       0,
       0},
      {"a board not in the roster",
       {{kLeagueMidweek, {{2, kT + 10, ada, Kind::kUnknownBoard}, {3, kT + 20, bo}}}},
       {{"Bo", 3, 700, 2}},
       1,
       1,
       0,
       0},
      {"a malformed packet, one too big and a table",
       {{kLeagueMidweek,
         {{2, 0, {}, Kind::kMalformed},
          {2, 0, {}, Kind::kTooBig},
          {1, kT + 5, {}, Kind::kTable},
          {3, kT + 20, bo}}}},
       {{"Bo", 3, 700, 2}},
       1,
       3,
       0,
       0},
      {"a week not begun, merged from held/ once begun",
       {{kT - 2 * kHour, {{2, kT + 10, ada, Kind::kGood, kT + 10}}},
        {kT - kHour, {}},
        {kLeagueMidweek, {{3, kT + 20, bo}}}},
       {{"Ada", 2, 900, 5}, {"Bo", 3, 700, 2}},
       2,
       0,
       0,
       0},
      {"a packet after the grace",
       {{kLeagueMidweek, {{2, kT + 10, ada}}}, {kLeagueAfterGrace, {{3, kT + 20, bo}}}},
       {{"Ada", 2, 900, 5}},
       1,
       0,
       1,
       0},
      {"a board's state made anew: a lower sequence, a later clock",
       {{kLeagueMidweek, {{2, kT + 5000, ada}}},
        {kLeagueMidweek + kHour, {{2, kT + 4000, {{"Cy", 10, 1}}, Kind::kGood, kT + 9000}}}},
       {{"Ada", 2, 900, 5}},
       2,
       0,
       0,
       0},
      {"... and its next save, past the old sequence",
       {{kLeagueMidweek, {{2, kT + 5000, ada}}},
        {kLeagueMidweek + kHour, {{2, kT + 4000, {{"Cy", 10, 1}}, Kind::kGood, kT + 9000}}},
        {kLeagueMidweek + 2 * kHour, {{2, kT + 9001, {{"Cy", 20, 2}}}}}},
       {{"Cy", 2, 20, 2}},
       3,
       0,
       0,
       0},
      {"the hub's own pending snapshot",
       {{kLeagueMidweek, {{1, kT + 30, {{"Hal", 800, 3}}, Kind::kPending}, {3, kT + 20, bo}}}},
       {{"Hal", 1, 800, 3}, {"Bo", 3, 700, 2}},
       1,
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh league for each case, because folder counts and the kept table would otherwise carry
    // over.
    LeagueFixture f;
    for (const Round& r : c.rounds) {
      for (const Sent& s : r.sent) play(f, s);
      const LeagueOutcome o = f.toss(1, r.now);
      // A refused, late or held packet is not a failure of the toss, so the exit code stays 0 in
      // the cases with bad packets too.
      EXPECT_EQ(o.exitCode, 0) << o.err;
    }
    // Compares the order as well as the rows: a higher score stands first, as with Ada's 900
    // before Bo's 700.
    EXPECT_EQ(standingsOf(f.keptTable(1)), c.table);
    EXPECT_EQ(countIn(f, "done"), c.done);
    EXPECT_EQ(countIn(f, "bad"), c.bad);
    EXPECT_EQ(countIn(f, "late"), c.late);
    EXPECT_EQ(countIn(f, "held"), c.held);
    EXPECT_TRUE(f.namesIn(f.inbound(1)).empty());
  }
}

TEST(LeagueTossHub, SaysWhyAPacketIsRefusedHeldOrLateInTheLogAndOnStandardError) {
  LeagueFixture f;
  play(f, {2, kT + 10, {}, Kind::kForged});
  const LeagueOutcome bad = f.toss(1, kLeagueMidweek);
  const std::string name = snapshotFileName(2, kLeagueWeek, kT + 10);
  // The same reason appears in two forms, which the checks keep apart: an arrow and brackets on
  // standard output, colons on standard error and in the log.
  EXPECT_NE(bad.out.find(name + " -> bad (the signature is not board 2's)"), std::string::npos)
      << bad.out;
  EXPECT_NE(bad.err.find(name + ": bad: the signature is not board 2's"), std::string::npos);

  // Held: the sender's clock a day ahead of the hub's, as boards see it.
  f.deliver(1, snapshotFileName(3, {2027, 2}, kT + 7 * 24 * kHour + 1),
            f.snapshot(3, kT + 7 * 24 * kHour + 1, {}, {2027, 2}, kLeagueMidweek + 24 * kHour));
  // The snapshot's clock is 24 hours past this toss's time, and 24 * 3600000 gives the 86400000 ms
  // looked for below. The message has both the rounded hours and the exact figure.
  const LeagueOutcome held = f.toss(1, kLeagueMidweek);
  EXPECT_NE(held.out.find("-> held ("), std::string::npos) << held.out;
  EXPECT_NE(held.err.find("the sender's clock is 24.0 h ahead of the hub's"), std::string::npos)
      << held.err;
  EXPECT_NE(held.err.find("(skew 86400000 ms)"), std::string::npos) << "the exact figure";
  // Tried again, still held: said, but neither moved nor logged again.
  const LeagueOutcome again = f.toss(1, kLeagueMidweek + 1);
  EXPECT_NE(again.out.find("-> still held (2027-W02 has not begun)"), std::string::npos)
      << again.out;

  const std::string log = TempDir::read(f.league(1) / "league.log");
  EXPECT_NE(log.find("2027-01-06 12:00:00 " + name + ": bad: the signature is not board 2's\n"),
            std::string::npos)
      << log;
  // Three tosses, two lines: one for the bad packet and one for the first time the other was held.
  // A retry that logged again would add a line at each toss for as long as a packet waits.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST(LeagueTossHub, EveryPacketThreeTimesInAnyOrderGivesTheOneTable) {
  const std::vector<std::pair<int32_t, int64_t>> packets = {
      {1, kT + 5}, {2, kT + 10}, {2, kT + 40}, {3, kT + 20}, {3, kT + 25}, {4, kT + 30}};
  // The content follows from board and sequence, so merging a stale packet would show in the
  // numbers: board 2 at kT + 40 gives P2 a 40 and Q a 1002, where kT + 10 would give P2 a 10. Q
  // plays on each board under one name.
  const auto playersOf = [](int32_t board, int64_t sequence) {
    return std::vector<LeaguePlayer>{{"P" + std::to_string(board), sequence - kT, 1},
                                     {"Q", 1000 + board, static_cast<int32_t>(sequence - kT)}};
  };
  LeagueFixture once(4);
  for (const auto& [board, seq] : packets) once.send(board, seq, playersOf(board, seq));
  ASSERT_EQ(once.toss(1, kLeagueMidweek).exitCode, 0);
  const std::optional<LeagueTable> expected = once.keptTable(1);
  ASSERT_TRUE(expected);
  // Four boards with two players each. The four Qs stay separate rows, since a standing belongs to
  // a name on a board.
  ASSERT_EQ(expected->standings.size(), 8u);

  // Fixed seeds let a failing order be run again.
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    LeagueFixture f(4);
    std::vector<std::pair<int32_t, int64_t>> all;
    for (int copy = 0; copy < 3; ++copy) all.insert(all.end(), packets.begin(), packets.end());
    std::shuffle(all.begin(), all.end(), std::mt19937(seed));
    // In four tosses, each copy under the name binkd gives a second one.
    for (size_t i = 0; i < all.size(); ++i) {
      const auto& [board, seq] = all[i];
      std::string name = snapshotFileName(board, kLeagueWeek, seq);
      // Looks in the inbound alone, so once a toss has emptied it the plain name is used again,
      // and the hub then meets a name that its done folder already holds.
      for (int n = 1; fs::exists(f.inbound(1) / name); ++n)
        name = snapshotFileName(board, kLeagueWeek, seq) + "." + std::to_string(n);
      f.deliver(1, name, f.snapshot(board, seq, playersOf(board, seq)));
      // Eighteen packets make batches of 5, 5, 5 and 3, with tosses after i = 4, 9, 14 and 17. The
      // second condition is what gets the last three tossed.
      if (i % 5 == 4 || i + 1 == all.size()) {
        ASSERT_EQ(f.toss(1, kLeagueMidweek + static_cast<int64_t>(i)).exitCode, 0);
      }
    }
    const std::optional<LeagueTable> got = f.keptTable(1);
    ASSERT_TRUE(got);
    // Standings and receipts are compared, not whole tables: the version follows the time of a
    // toss, and these tosses ran at other times than the single one.
    EXPECT_EQ(got->standings, expected->standings);
    EXPECT_EQ(got->receipts, expected->receipts);
    // Duplicates are kept in done as files of their own, so a copy that overwrote another there
    // would make this fall short of 18.
    EXPECT_EQ(countIn(f, "done"), all.size());
  }
}

TEST(LeagueTossHub, ClosesTheWeekOnceWithAFinalAndNeverMergesItAgain) {
  LeagueFixture f;
  f.send(2, kT + 10, {{"Ada", 900, 5}});
  ASSERT_EQ(f.toss(1, kLeagueMidweek).exitCode, 0);
  // No packet arrives between the two tosses; the passing of the grace is enough to make the table
  // final.
  const LeagueOutcome closing = f.toss(1, kLeagueAfterGrace);
  EXPECT_NE(closing.out.find("final: 1 board, 1 player"), std::string::npos) << closing.out;
  const std::optional<LeagueTable> final = f.keptTable(1);
  ASSERT_TRUE(final);
  EXPECT_EQ(final->state, TableState::kFinal);

  f.send(3, kT + 20, {{"Bo", 700, 2}});
  const LeagueOutcome later = f.toss(1, kLeagueAfterGrace + 24 * kHour);
  // No new table line and nothing queued: Bo's packet is filed as late and the boards are not sent
  // the week again.
  EXPECT_EQ(later.out.find("table "), std::string::npos) << later.out;
  EXPECT_EQ(later.out.find("queued "), std::string::npos) << later.out;
  EXPECT_EQ(countIn(f, "late"), 1u);
  // An unchanged version shows that the final was not issued a second time, even with equal
  // standings.
  EXPECT_EQ(f.keptTable(1)->version, final->version);
  EXPECT_EQ(f.keptTable(1)->standings, final->standings);
}

TEST(LeagueTossHub, AHubWhoseLeagueFolderWasWipedMidweekEndsWithTheSamePlayers) {
  LeagueFixture f;
  std::vector<std::pair<std::string, std::string>> sent;
  for (int32_t board : {2, 3}) {
    const int64_t seq = kT + board;
    const std::string bytes =
        f.snapshot(board, seq, {{"P" + std::to_string(board), 100 * board, board}});
    sent.push_back({snapshotFileName(board, kLeagueWeek, seq), bytes});
    f.deliver(1, sent.back().first, bytes);
  }
  ASSERT_EQ(f.toss(1, kLeagueMidweek).exitCode, 0);
  const std::optional<LeagueTable> before = f.keptTable(1);
  ASSERT_TRUE(before);

  // Takes the kept table, the done packets and the spool together, so the hub has no record of the
  // week left to rebuild from.
  fs::remove_all(f.league(1));
  // A hub that holds nothing of the week asks nothing and issues nothing.
  const LeagueOutcome empty = f.toss(1, kLeagueMidweek + kHour);
  EXPECT_EQ(empty.out.find("table "), std::string::npos) << empty.out;
  // The boards' tables do not acknowledge their snapshots: they send again.
  for (const auto& [name, bytes] : sent) f.deliver(1, name, bytes);
  ASSERT_EQ(f.toss(1, kLeagueMidweek + 2 * kHour).exitCode, 0);
  const std::optional<LeagueTable> after = f.keptTable(1);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->standings, before->standings);
  EXPECT_EQ(after->receipts, before->receipts);
  // The remade table needs a higher version, because a board keeps the highest it has seen and
  // would pass over one that is equal or lower.
  EXPECT_GT(after->version, before->version);
}

// ---- what the hub takes from the inbound

TEST(LeagueTossHub, NeverTakesALinkAFifoOrAFolderFromTheInbound) {
  LeagueFixture f;
  const fs::path outside = f.root() / "outside.vxl";
  // The link's target is a valid snapshot, so following the link would produce a table and fail
  // the checks that none is kept.
  TempDir::write(outside, f.snapshot(2, kT + 10, {{"Ada", 900, 5}}));
  fs::create_symlink(outside, f.inbound(1) / snapshotFileName(2, kLeagueWeek, kT + 10));
  // Opening a fifo for reading blocks until a writer comes, so a toss that opened it before
  // checking its type could hang here.
  ASSERT_EQ(::mkfifo((f.inbound(1) / "s3-2027W01-1.vxl").c_str(), 0644), 0);
  fs::create_directory(f.inbound(1) / "s3-2027W01-2.vxl");

  const LeagueOutcome all = f.toss(1, kLeagueMidweek);
  // Found by scanning, such entries are left where they are and are no error. Named on the command
  // line, as further down, they give exit code 1.
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(f.namesIn(f.inbound(1)).size(), 3u);
  EXPECT_FALSE(f.keptTable(1));

  // Named by binkd's exec, each is refused unopened.
  const LeagueOutcome named =
      f.toss(1, kLeagueMidweek,
             {(f.inbound(1) / snapshotFileName(2, kLeagueWeek, kT + 10)).string(),
              (f.inbound(1) / "s3-2027W01-1.vxl").string()});
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_NE(named.err.find("is not a regular file: not taken"), std::string::npos) << named.err;
  EXPECT_EQ(f.namesIn(f.inbound(1)).size(), 3u);
  EXPECT_FALSE(f.keptTable(1));
  // The link must still be a link, neither replaced by a copy of its target nor removed.
  EXPECT_TRUE(fs::is_symlink(f.inbound(1) / snapshotFileName(2, kLeagueWeek, kT + 10)));
}

TEST(LeagueTossHub, TakesOnlyTheNamedFilesThatLieInTheInbound) {
  LeagueFixture f;
  const std::string good = snapshotFileName(2, kLeagueWeek, kT + 10);
  f.deliver(1, good, f.snapshot(2, kT + 10, {{"Ada", 900, 5}}));
  fs::create_directories(f.root() / "elsewhere");
  const fs::path stray = f.root() / "elsewhere" / snapshotFileName(3, kLeagueWeek, kT + 20);
  TempDir::write(stray, f.snapshot(3, kT + 20, {{"Bo", 700, 2}}));
  TempDir::write(f.inbound(1) / "mail.pkt", "another program's mail");
  struct Case {
    std::string file;
    const char* said;  // on standard error; nothing: taken
  };
  // The second path begins with the inbound's own path and leaves it through "..", so comparing
  // the start of the text is not enough; the place it resolves to counts.
  const Case cases[] = {
      {stray.string(), "is not in the league's inbound"},
      {(f.inbound(1) / ".." / "elsewhere" / stray.filename()).string(),
       "is not in the league's inbound"},
      {(f.inbound(1) / "mail.pkt").string(), "is not named as a league packet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const LeagueOutcome o = f.toss(1, kLeagueMidweek, {c.file});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
  }
  EXPECT_TRUE(fs::exists(stray));
  EXPECT_TRUE(fs::exists(f.inbound(1) / "mail.pkt"));
  // This packet could have been merged in each of the tosses above. Naming a file limits the toss
  // to the named ones, so it has to be waiting still.
  EXPECT_TRUE(fs::exists(f.inbound(1) / good));

  // A relative name is made absolute from the current folder; the file a
  // toss before took is only said.
  const fs::path here = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after the toss,
  // before a check can fail.
  fs::current_path(f.inbound(1));
  // Both arguments are the same file spelled two ways. The packet must be merged once, and the
  // second spelling must not turn into an error.
  const LeagueOutcome taken = f.toss(1, kLeagueMidweek, {good, "../inbound1/" + good});
  fs::current_path(here);
  EXPECT_EQ(taken.exitCode, 0) << taken.err;
  EXPECT_EQ(standingsOf(f.keptTable(1)), (std::vector<Standing>{{"Ada", 2, 900, 5}}));
  const LeagueOutcome gone = f.toss(1, kLeagueMidweek, {(f.inbound(1) / good).string()});
  EXPECT_EQ(gone.exitCode, 0) << gone.err;
  EXPECT_NE(gone.out.find("-> gone (another toss took it)"), std::string::npos) << gone.out;
}

TEST(LeagueTossHub, TakesPacketsFromAnInboundOnAnotherFileSystem) {
  // mkdtemp writes the name it chose over the X's, which is why the string is not const and is
  // read again afterwards as the folder's path.
  std::string pattern = "/dev/shm/vexlot-inbound-XXXXXX";
  if (!fs::is_directory("/dev/shm") || ::mkdtemp(pattern.data()) == nullptr)
    GTEST_SKIP() << "no /dev/shm to put an inbound on";
  const fs::path inbound = pattern;
  LeagueFixture f;
  struct stat a {
  }, b{};
  ::stat(inbound.c_str(), &a);
  ::stat(f.root().c_str(), &b);
  // A rename cannot cross file systems, so the toss has to copy and then remove. On one device
  // that path would not be exercised, and the folder just made is cleared before skipping.
  if (a.st_dev == b.st_dev) {
    fs::remove_all(inbound);
    GTEST_SKIP() << "/dev/shm and the temporary folder are one file system here";
  }
  std::string cfg = TempDir::read(f.game(1) / kLeagueConfigName);
  const std::string was = "inbound " + f.inbound(1).string() + "\n";
  // The line must match the fixture's text exactly. If it is not found, replace throws
  // std::out_of_range, so the test cannot go on with the old inbound.
  cfg.replace(cfg.find(was), was.size(), "inbound " + inbound.string() + "\n");
  TempDir::write(f.game(1) / kLeagueConfigName, cfg);

  const std::string one = snapshotFileName(2, kLeagueWeek, kT + 10);
  const std::string two = snapshotFileName(3, kLeagueWeek, kT + 20);
  TempDir::write(inbound / one, f.snapshot(2, kT + 10, {{"Ada", 900, 5}}));
  TempDir::write(inbound / two, f.snapshot(3, kT + 20, {{"Bo", 700, 2}}));
  // What a toss killed between the copy and the original's removal left.
  fs::create_directories(f.league(1) / "done");
  fs::copy_file(inbound / two, f.league(1) / "done" / two);

  const LeagueOutcome o = f.toss(1, kLeagueMidweek);
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(fs::is_empty(inbound));
  // Exactly two names: the copy already in done is recognised as the same packet, not filed again
  // under a second name, and the original is still removed from the inbound.
  EXPECT_EQ(f.namesIn(f.league(1) / "done"), (std::vector<std::string>{one, two}));
  EXPECT_EQ(standingsOf(f.keptTable(1)),
            (std::vector<Standing>{{"Ada", 2, 900, 5}, {"Bo", 3, 700, 2}}));
  fs::remove_all(inbound);
}

// ---- what the hub queues

std::string flowOf(const LeagueFixture& f, int32_t board, const char* ext = "hlo") {
  // Works for one-digit boards: board 2 gives 00010002.hlo in the hub's outbound. The extension
  // stands for the flavour.
  const fs::path flow = f.outbound(1) / ("0001000" + std::to_string(board) + "." + ext);
  // A missing flow file reads like an empty one, so tests compare with an empty string to say that
  // nothing is queued.
  return fs::exists(flow) ? TempDir::read(flow) : "";
}

TEST(LeagueTossHub, QueuesEachNewTableOnceForEveryOtherMemberBusyOnesOnTheNextRun) {
  LeagueFixture f;
  f.send(2, kT + 10, {{"Ada", 900, 5}});
  // The .bsy file marks board 2 as in use by another process, and the number inside is what the
  // toss reports as its holder.
  TempDir::write(f.outbound(1) / "00010002.bsy", "4242\n");
  const LeagueOutcome first = f.toss(1, kLeagueMidweek);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  // The version in the name is the time of the toss that made the table.
  const std::string table = tableFileName(kLeagueWeek, kLeagueMidweek);
  EXPECT_NE(first.out.find("for 1 board, 1 busy (the next run)"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("00010002.bsy is held (by process 4242"), std::string::npos)
      << first.out;
  EXPECT_EQ(flowOf(f, 2), "");
  // The leading ^ tells binkd to delete the file once sent. Each board has its own spool copy, so
  // delivery to one does not take the file from another.
  EXPECT_EQ(flowOf(f, 3), "^" + (f.league(1) / "spool" / "3" / table).string() + "\n");
  EXPECT_FALSE(fs::exists(f.outbound(1) / "00010001.hlo"));  // never to itself

  fs::remove(f.outbound(1) / "00010002.bsy");
  // Nothing new has arrived, so the table keeps its name and version; this run just makes up for
  // the board that was busy. Board 3's flow file must still hold its single line.
  const LeagueOutcome second = f.toss(1, kLeagueMidweek + 1);
  EXPECT_NE(second.out.find("queued " + table + " for 1 board\n"), std::string::npos) << second.out;
  EXPECT_EQ(flowOf(f, 2), "^" + (f.league(1) / "spool" / "2" / table).string() + "\n");
  EXPECT_EQ(flowOf(f, 3), "^" + (f.league(1) / "spool" / "3" / table).string() + "\n");
  const LeagueOutcome third = f.toss(1, kLeagueMidweek + 2);
  EXPECT_EQ(third.out.find("queued"), std::string::npos) << third.out;

  // A newer table replaces the older one waiting in each member's spool,
  // and its line in the flow file: binkd finds no line whose file is gone.
  f.send(3, kT + 20, {{"Bo", 700, 2}});
  ASSERT_EQ(f.toss(1, kLeagueMidweek + kHour).exitCode, 0);
  const std::string newer = tableFileName(kLeagueWeek, kLeagueMidweek + kHour);
  EXPECT_EQ(f.namesIn(f.league(1) / "spool" / "2"), std::vector<std::string>{newer});
  EXPECT_EQ(flowOf(f, 2), "^" + (f.league(1) / "spool" / "2" / newer).string() + "\n");
  // What is spooled is byte for byte the hub's kept table, so its signature holds for the board
  // that receives it.
  EXPECT_EQ(TempDir::read(f.league(1) / "spool" / "2" / newer),
            TempDir::read(f.league(1) / "hub" / "2027-W01" / "table"));
}

TEST(LeagueTossHub, QueuesInTheFlavourLeagueCfgNames) {
  for (const auto& [line, ext] :
       {std::pair{"flavour crash\n", "clo"}, {"flavour normal\n", "flo"}}) {
    // Two boards are enough, the hub and one receiver. Crash gives clo and normal gives flo, where
    // the other tests find hlo.
    LeagueFixture f(2, line);
    f.send(2, kT + 10, {{"Ada", 900, 5}});
    ASSERT_EQ(f.toss(1, kLeagueMidweek).exitCode, 0);
    EXPECT_NE(flowOf(f, 2, ext), "") << line;
  }
}

// ---- a board

TEST(LeagueTossBoard, KeepsTheHighestVersionOfTheHubsTablesAndRefusesTheRest) {
  LeagueFixture f;
  // Ada's score is set to the version, so tables of different versions also differ in content. The
  // defaults give a table the board should accept; each argument spoils one thing.
  const auto table = [&](int64_t version, std::string league = "demo", int32_t signer = 1) {
    LeagueTable t{std::move(league), kLeagueWeek, version,
                  TableState::kOpen, {},          {{"Ada", 2, static_cast<int64_t>(version), 1}},
                  {{2, kT + 1}}};
    return encodeLeaguePacket(t, leagueKeysOf(signer).secretKey);
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;  // in the packet's line
    int64_t kept;      // the version kept after it
  };
  // These run in order on one board, so each kept version depends on the rows before. The forged
  // version 9 and the other league's version 8 leave 5 in place, and 6 is still accepted at the
  // end: a refused packet does not raise the bar.
  const Case cases[] = {
      {"t-2027W01-5.vxl", table(5), "-> done (kept: 2027-W01 version 5 open)", 5},
      {"t-2027W01-3.vxl", table(3),
       "-> done (2027-W01 version 3 open: a version as new is kept already, this one is not)", 5},
      {"t-2027W01-5.vxl.1", table(5), "a version as new is kept already", 5},
      {"t-2027W01-9.vxl", table(9, "demo", 3), "-> bad (the signature is not the hub's)", 5},
      {"t-2027W01-8.vxl", table(8, "other"), "-> bad (the packet is of league other, not demo)", 5},
      {"s2-2027W01-7.vxl", f.snapshot(2, 7, {}),
       "-> bad (a snapshot: a board takes only the hub's tables)", 5},
      {"t-2027W01-6.vxl", table(6), "-> done (kept: 2027-W01 version 6 open)", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.deliver(2, c.name, c.bytes);
    const LeagueOutcome o = f.toss(2, kLeagueMidweek);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find(c.said), std::string::npos) << o.out;
    ASSERT_TRUE(f.keptTable(2));
    EXPECT_EQ(f.keptTable(2)->version, c.kept);
  }
  EXPECT_EQ(f.namesIn(f.league(2) / "bad").size(), 3u);
  // Tables already superseded count as done, not bad: versions 5, 3, the second 5 and 6 here,
  // against the three refused above.
  EXPECT_EQ(f.namesIn(f.league(2) / "done").size(), 4u);
}

TEST(LeagueTossBoard, KeepsTheTableTheHubQueuedForIt) {
  LeagueFixture f;
  f.send(2, kT + 10, {{"Ada", 900, 5}});
  f.send(3, kT + 20, {{"Bo", 700, 2}});
  ASSERT_EQ(f.toss(1, kLeagueMidweek).exitCode, 0);
  // binkd carries the file the flow file names to board 2's inbound.
  const std::string line = flowOf(f, 2);
  ASSERT_FALSE(line.empty());
  // The flow line is ^, the path and a newline; starting at 1 and taking two characters fewer than
  // the size leaves the path.
  const fs::path spooled = line.substr(1, line.size() - 2);
  fs::copy_file(spooled, f.inbound(2) / spooled.filename());
  const LeagueOutcome o =
      f.toss(2, kLeagueMidweek + 1000, {(f.inbound(2) / spooled.filename()).string()});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  ASSERT_TRUE(f.keptTable(2));
  // Whole tables are compared, version and receipts included, so the board ends with what the hub
  // holds.
  EXPECT_EQ(*f.keptTable(2), *f.keptTable(1));
  EXPECT_EQ(f.keptTable(2)->standings,
            (std::vector<Standing>{{"Ada", 2, 900, 5}, {"Bo", 3, 700, 2}}));
}

// ---- killed at any step, two at once

// A week at the hub in two tosses (one midweek with every kind of packet,
// the hub's own save and a member busy, one after the grace); toss number
// `toss` is first run in a child killed at its step `killAt`, then run
// again.  True when the child was killed (there was such a step).
bool weekAtTheHub(const LeagueFixture& f, int toss, int killAt) {
  bool killed = false;
  const auto run = [&](int index, int64_t now) {
    if (index == toss) {
      // The toss dies in a forked child, so the folders keep its half-done work while the test
      // process lives on to run it again.
      const pid_t child = ::fork();
      if (child == 0) {
        int steps = 0;
        f.toss(1, now, {}, [&](std::string_view) {
          // _exit runs no destructors, so nothing is tidied up on the way out, much as with a
          // kill. Step 0 is the first call of this hook.
          if (steps++ == killAt) ::_exit(77);
        });
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      // Code 77 means the chosen step was reached. A child that ended with 0 finished its toss, so
      // killAt lies past the last step.
      killed = WIFEXITED(status) && WEXITSTATUS(status) == 77;
    }
    // Runs in the parent whether or not there was a child, and so is the recovery after a kill, or
    // a plain repeat after a completed toss.
    const LeagueOutcome o = f.toss(1, now);
    EXPECT_EQ(o.exitCode, 0) << o.err;
  };
  play(f, {1, kT + 30, {{"Hal", 800, 3}}, Kind::kPending});
  f.send(2, kT + 10, {{"Ada", 900, 5}});
  f.send(2, kT + 40, {{"Ada", 950, 6}});
  f.send(3, kT + 20, {{"Bo", 700, 2}});
  play(f, {3, kT + 21, {}, Kind::kForged});
  f.send(3, kT + 7 * 24 * kHour + 5, {}, {2027, 2});  // not begun: held
  // Board 3 is busy during the first toss and free by the second, so queueing is left over from
  // one to the other and can be interrupted in both.
  TempDir::write(f.outbound(1) / "00010003.bsy", "1\n");
  run(0, kLeagueMidweek);
  fs::remove(f.outbound(1) / "00010003.bsy");
  f.send(3, kT + 7 * 24 * kHour + 100, {{"Bo", 10, 1}}, {2027, 2});
  f.send(2, kT + 50, {{"Ada", 990, 7}});  // late
  run(1, kLeagueAfterGrace);
  return killed;
}

TEST(LeagueTossHub, KilledAtAnyStepAndRunAgainEndsAsOneUndisturbedToss) {
  LeagueFixture undisturbed;
  // Toss -1 matches no index, so no child is forked and each toss runs once.
  weekAtTheHub(undisturbed, -1, 0);
  const auto expected = undisturbed.state();
  // These make sure that the week reaches both ends it is meant to cover, the held packet merged
  // into the next week and the first week closed, before its state is taken as the measure.
  ASSERT_TRUE(undisturbed.keptTable(1, {2027, 2}));
  ASSERT_EQ(undisturbed.keptTable(1)->state, TableState::kFinal);

  for (int toss : {0, 1}) {
    for (int killAt = 0;; ++killAt) {
      SCOPED_TRACE("toss " + std::to_string(toss) + " killed at step " + std::to_string(killAt));
      LeagueFixture f;
      const bool killed = weekAtTheHub(f, toss, killAt);
      EXPECT_EQ(f.state(), expected);
      // The loop has no fixed bound: it stops at the first killAt beyond the toss's last step, so
      // new steps are covered without a change here. A failure also ends it, to avoid repeating
      // the same report for each later step.
      if (!killed || HasFailure()) break;
    }
  }
}

TEST(LeagueTossHub, TwoTossesAtOnceTakeTurnsAndEndAsOne) {
  LeagueFixture one, two;
  for (const LeagueFixture* f : {&one, &two})
    for (int32_t board : {2, 3})
      f->send(board, kT + board, {{"P" + std::to_string(board), board, 1}});
  ASSERT_EQ(one.toss(1, kLeagueMidweek).exitCode, 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t child = ::fork();
    // Both children are started before either is waited for, so their tosses can overlap. _exit
    // keeps a child from going on into the rest of the test.
    if (child == 0) ::_exit(two.toss(1, kLeagueMidweek).exitCode);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // Both must succeed: the toss that comes second and finds the packets already taken is no
    // error.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(two.state(), one.state());
}

}  // namespace
}  // namespace vexlot
