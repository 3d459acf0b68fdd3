// `vexlot league send` on a board: each week's pending snapshot copied to
// the spool and queued once in the hub's flow file, sent again only when
// the hub's tables do not acknowledge it after the re-send interval, never
// once the week has closed, and left for the next run while binkd holds
// the hub's busy flag.
#include "game/league/league_send.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "door/os/files.h"
#include "game/contest/week.h"
#include "game/league/league_snapshot.h"
#include "support/league_folder.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr WeekId kWeek{2027, 1};
constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = kMsPerHour;
// Monday 4 January 2027 00:00 UTC; the same week's Wednesday noon.
constexpr int64_t kStart = 1799020800000;
constexpr int64_t kMidweek = kStart + 60 * kHour;

struct SendFixture {
  TempDir dir;
  LeagueSetUp setUp = testing::boardSetUp(dir.path());
  const fs::path outbound = setUp.config.outbound;
  SendFixture() { fs::create_directories(outbound); }

  fs::path flow() const { return outbound / "00010001.flo"; }
  fs::path spooled(int64_t sequence, WeekId week = kWeek) const {
    return fs::path(setUp.paths.spool()) / snapshotFileName(2, week, sequence);
  }

  // A save of week `week` at `nowMs`: its sequence.
  int64_t save(int64_t nowMs, WeekId week = kWeek, int16_t games = 1) {
    ContestHeader h;
    h.nextResetDay = DAYNUMBER(quorel::CivilDate{2027, 1, 11}) + 7 * (week.week - 1);
    const std::vector<PlayerRecord> players = {{.name = "Ada",
                                                .lastPlayDate = "01-05-2027",
                                                .bankrollText = "600,000",
                                                .bankroll = 600000,
                                                .gamesThisWeek = games}};
    return writePendingSnapshot(setUp, *weekSnapshot("demo", 2, h, players).snapshot, nowMs);
  }

  // The hub's table of the week as the board keeps it, with a receipt for
  // this board when `receipt` is given.
  void hubTable(int64_t version, std::optional<int64_t> receipt) const {
    std::vector<Receipt> receipts = {{1, version}};
    if (receipt) receipts.push_back({2, *receipt});
    testing::keepHubTable(setUp, testing::demoTable({{"Ada", 2, 600000, 1}}, version, receipts));
  }

  // binkd's session: every file of the flow file sent and deleted, and the
  // flow file with it.
  void binkdSends() const {
    for (const std::string& line : quorel::splitLines(TempDir::read(flow())))
      if (line.starts_with("^")) fs::remove(line.substr(1));
    fs::remove(flow());
  }

  LeagueOutcome send(int64_t nowMs) const { return leagueSend(setUp, nowMs); }
};

TEST(LeagueSend, QueuesASnapshotOnceAndAgainOnlyWhenTheHubHasNoReceiptAfterTheInterval) {
  SendFixture f;
  const int64_t first = f.save(kMidweek);

  // Queued: a copy in the spool, named for binkd, and one line for the hub.
  LeagueOutcome out = f.send(kMidweek + kMinute);
  EXPECT_EQ(out.exitCode, 0) << out.err;
  EXPECT_EQ(out.out, "2027-W01: queued sequence " + std::to_string(first) +
                         " for the hub 1:1/1 in " + f.outbound.string() + "\n");
  EXPECT_EQ(TempDir::read(f.spooled(first)), TempDir::read(f.setUp.paths.pendingSnapshot(kWeek)));
  EXPECT_EQ(TempDir::read(f.flow()), "^" + f.spooled(first).string() + "\n");
  EXPECT_EQ(TempDir::read(f.setUp.paths.sent()),
            "2027-W01 " + std::to_string(first) + " " + std::to_string(kMidweek + kMinute) + "\n");

  // Not again while binkd has not sent it, however long that takes.
  out = f.send(kMidweek + 5 * kHour);
  EXPECT_EQ(out.out, "2027-W01: queued at 2027-01-06 12:01:00 UTC, waiting for binkd to send it\n");
  EXPECT_EQ(TempDir::read(f.flow()), "^" + f.spooled(first).string() + "\n");

  // Sent by binkd; the hub's receipt has not come back yet.
  f.binkdSends();
  out = f.send(kMidweek + 30 * kMinute);
  EXPECT_EQ(
      out.out,
      "2027-W01: sent, waiting for the hub's receipt (queued at 2027-01-06 12:01:00 UTC; sent "
      "again from 2027-01-06 13:01:00 UTC)\n");
  EXPECT_FALSE(fs::exists(f.flow()));

  // The hub's table acknowledges it: nothing more to do.
  f.hubTable(kMidweek + 40 * kMinute, first);
  out = f.send(kMidweek + 2 * kHour);
  EXPECT_EQ(out.out, "2027-W01: the hub has it (sequence " + std::to_string(first) + ")\n");
  EXPECT_FALSE(fs::exists(f.flow()));

  // A new save is queued at once, the hub's receipt of the old one aside.
  const int64_t second = f.save(kMidweek + 3 * kHour, kWeek, 2);
  out = f.send(kMidweek + 3 * kHour + kMinute);
  EXPECT_EQ(out.out, "2027-W01: queued sequence " + std::to_string(second) +
                         " for the hub 1:1/1 in " + f.outbound.string() + "\n");
  f.binkdSends();

  // The hub lost its disk: its table made anew has no receipt of this
  // board.  Within the interval the board waits; after it, sends again.
  f.hubTable(kMidweek + 4 * kHour, std::nullopt);
  out = f.send(kMidweek + 3 * kHour + 59 * kMinute);
  EXPECT_NE(out.out.find("waiting for the hub's receipt"), std::string::npos) << out.out;
  EXPECT_FALSE(fs::exists(f.flow()));
  out = f.send(kMidweek + 4 * kHour + kMinute);
  EXPECT_EQ(out.out, "2027-W01: sent again, no receipt from the hub after the interval: sequence " +
                         std::to_string(second) + " for the hub 1:1/1 in " + f.outbound.string() +
                         "\n");
  EXPECT_EQ(TempDir::read(f.flow()), "^" + f.spooled(second).string() + "\n");
  EXPECT_EQ(TempDir::read(f.spooled(second)), TempDir::read(f.setUp.paths.pendingSnapshot(kWeek)));
}

TEST(LeagueSend, ANewSnapshotTakesTheOlderOneWaitingOutOfTheFlowFileAndTheSpool) {
  SendFixture f;
  const int64_t first = f.save(kMidweek);
  f.send(kMidweek + kMinute);
  // The hub is away; binkd has not sent it when the next save comes.
  const int64_t second = f.save(kMidweek + kHour, kWeek, 2);
  const LeagueOutcome out = f.send(kMidweek + kHour + kMinute);
  EXPECT_EQ(out.exitCode, 0) << out.err;
  EXPECT_EQ(TempDir::read(f.flow()), "^" + f.spooled(second).string() + "\n");
  EXPECT_FALSE(fs::exists(f.spooled(first)));
  EXPECT_TRUE(fs::exists(f.spooled(second)));
}

TEST(LeagueSend, TheIntervalIsASetting) {
  SendFixture f;
  f.setUp.config.resendMinutes = 5;
  f.save(kMidweek);
  f.send(kMidweek);
  f.binkdSends();
  EXPECT_NE(f.send(kMidweek + 4 * kMinute).out.find("waiting"), std::string::npos);
  EXPECT_NE(f.send(kMidweek + 5 * kMinute).out.find("sent again"), std::string::npos);
}

TEST(LeagueSend, BinkdInASessionLeavesTheSnapshotForTheNextRun) {
  SendFixture f;
  const int64_t sequence = f.save(kMidweek);
  const fs::path flag = f.outbound / "00010001.bsy";
  TempDir::write(flag, "4242\n");

  const LeagueOutcome out = f.send(kMidweek + kMinute);
  EXPECT_EQ(out.exitCode, 0) << out.err;
  EXPECT_TRUE(out.out.starts_with("2027-W01: not queued: " + flag.string() +
                                  " is held (by process 4242, for "))
      << out.out;
  EXPECT_TRUE(out.out.ends_with("s): the file waits for the next run\n")) << out.out;
  EXPECT_FALSE(fs::exists(f.flow()));
  EXPECT_FALSE(fs::exists(f.spooled(sequence))) << "nothing left in the spool that no flow names";
  EXPECT_EQ(TempDir::read(flag), "4242\n") << "binkd's flag is binkd's";

  fs::remove(flag);
  EXPECT_NE(f.send(kMidweek + 2 * kMinute).out.find("queued sequence"), std::string::npos);
  EXPECT_EQ(TempDir::read(f.flow()), "^" + f.spooled(sequence).string() + "\n");
}

TEST(LeagueSend, AWeekPastTheHubsGraceIsNotSent) {
  SendFixture f;
  f.save(kMidweek);
  // The week closes at the next Monday plus the 72 hours' grace.
  const int64_t closes = kStart + 7 * 24 * kHour + 72 * kHour;
  EXPECT_NE(f.send(closes - 1).out.find("queued sequence"), std::string::npos);
  f.binkdSends();
  const LeagueOutcome out = f.send(closes + 2 * kHour);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out,
            "2027-W01: not sent: the week closed at 2027-01-14 00:00:00 UTC and the hub takes no "
            "more of it\n");
  EXPECT_FALSE(fs::exists(f.flow()));
}

TEST(LeagueSend, TheHubsFlowFileKeepsItsOtherLines) {
  SendFixture f;
  const int64_t sequence = f.save(kMidweek);
  const std::string others = "^/var/spool/ftn/out/0a1b2c3d.mo0\n#/srv/files/nodelist.z01\n";
  TempDir::write(f.flow(), others);
  EXPECT_EQ(f.send(kMidweek).exitCode, 0);
  EXPECT_EQ(TempDir::read(f.flow()), others + "^" + f.spooled(sequence).string() + "\n");
}

// Where a hub lives in binkd's outbound: its zone's folder, a point's own.
TEST(LeagueSend, QueuesInTheHubsZoneAndPointFolder) {
  struct Case {
    const char* hub;
    const char* flow;  // under the outbound's parent
  };
  const Case cases[] = {
      {"1:1/1", "outbound/00010001.flo"},
      {"2:5/7", "outbound.002/00050007.flo"},
      {"1:1/1.5", "outbound/00010001.pnt/00000005.flo"},
  };
  for (const Case& c : cases) {
    SendFixture f;
    f.setUp.config.hub = parseFtnAddress(c.hub);
    fs::create_directories(f.dir.path() / "outbound.002");
    const int64_t sequence = f.save(kMidweek);
    const LeagueOutcome out = f.send(kMidweek);
    EXPECT_EQ(out.exitCode, 0) << c.hub << ": " << out.err;
    EXPECT_EQ(TempDir::read(f.dir.path() / c.flow), "^" + f.spooled(sequence).string() + "\n")
        << c.hub;
  }
}

TEST(LeagueSend, EachWeekHasItsLineAndABadOneFailsAlone) {
  SendFixture f;
  const int64_t one = f.save(kStart + 7 * 24 * kHour - kHour);
  const int64_t two = f.save(kStart + 7 * 24 * kHour + kHour, {2027, 2});
  f.hubTable(one + 5, one);
  // A third week's file cut short by a crash.
  TempDir::write(fs::path(f.setUp.paths.pending()) / "2027-W03.snapshot", "vexlot-league 1 sn");

  const LeagueOutcome out = f.send(kStart + 8 * 24 * kHour);
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_EQ(out.out, "2027-W01: the hub has it (sequence " + std::to_string(one) +
                         ")\n2027-W02: queued sequence " + std::to_string(two) +
                         " for the hub 1:1/1 in " + f.outbound.string() + "\n");
  EXPECT_NE(out.err.find("vexlot league send: 2027-W03: "), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("the next save writes it anew"), std::string::npos) << out.err;
  EXPECT_EQ(TempDir::read(f.flow()), "^" + f.spooled(two, {2027, 2}).string() + "\n");
}

TEST(LeagueSend, AHubAndABoardWithNothingPendingHaveNothingToSend) {
  SendFixture board;
  LeagueOutcome out = board.send(kMidweek);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out, "nothing pending: no save since the league was set up\n");

  SendFixture hub;
  hub.setUp.config.role = LeagueRole::kHub;
  hub.save(kMidweek);
  out = hub.send(kMidweek);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out, "nothing to send: the hub's toss merges its own board's snapshots\n");
  EXPECT_FALSE(fs::exists(hub.setUp.paths.spool()));
}

}  // namespace
}  // namespace vexlot
