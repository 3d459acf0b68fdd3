// The league in a whole visit: each save leaves the board's signed snapshot
// of the week with the caller in it, and a league.cfg or key with problems
// leaves the visit exactly as it is without a league, the problem in
// QUOREL.ERR.
#include "game/visit/league_visit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "game/contest/player_file.h"
#include "game/contest/player_file_text.h"
#include "game/contest/week.h"
#include "game/league/league_packet.h"
#include "game/league/league_snapshot.h"
#include "tests/support/disk_full.h"
#include "support/door_fixture.h"
#include "support/league_folder.h"
#include "support/temp_dir.h"
#include "support/visit_fixture.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::VisitFixture;

// The week of Tuesday 22 December 2026, when the fixture's caller comes.
constexpr WeekId kWeek{2026, 52};
// 22 December 2026 14:30 UTC, as the virtual clock takes its time.
constexpr int64_t kArrivesMs = 1797949800000;

// Board 2's league.cfg and key in the game folder `game`, as a sysop leaves
// them.
void writeBoard(const fs::path& game) {
  testing::writeLeagueFiles(testing::boardSetUp(game));
}

struct Played {
  std::string sent;        // every byte the caller received
  std::string playerFile;  // player.dat after the visit
  std::string errorLog;    // QUOREL.ERR
  bool leagueFolder = false;
  std::optional<Snapshot> pending;
  std::string sequence;
};

// Three spins and Q, in a game folder that `setUp` may give a league.
Played playVisit(const std::function<void(const fs::path&)>& setUp) {
  VisitFixture v(VEXLOT_SOURCE_DIR "/assets");
  if (setUp) setUp(v.dir.path());
  v.windows = {"BBB BBB BBB"};
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "P")
      .answerEach(3, "1000\r", 3)
      .answer("", "Q\r")
      .answer("<More>", " ");
  EXPECT_EQ(v.run(), 0);
  EXPECT_EQ(v.spins(), 3);
  Played p;
  p.sent = v.link.sent();
  p.playerFile = TempDir::read("player.dat");
  p.errorLog = TempDir::read("QUOREL.ERR");
  p.leagueFolder = fs::exists("league");
  const fs::path pending = fs::path("league/pending") / (weekIdText(kWeek) + ".snapshot");
  if (fs::exists(pending)) {
    const KeyLookup key = [](PacketKind, int32_t) {
      return std::optional(testing::boardKeyPair().publicKey);
    };
    const DecodedPacket d = decodeLeaguePacket(TempDir::read(pending), "demo", key);
    EXPECT_TRUE(d.packet) << d.reason;
    if (d.packet) p.pending = std::get<Snapshot>(*d.packet);
    p.sequence = TempDir::read("league/sequence");
  }
  return p;
}

TEST(LeagueVisit, ASaveLeavesTheWeeksSnapshotWithTheCallersBankrollAndGames) {
  const Played without = playVisit(nullptr);
  const Played with = playVisit(writeBoard);

  EXPECT_EQ(with.playerFile, without.playerFile);
  EXPECT_EQ(with.errorLog, "");
  ASSERT_TRUE(with.pending) << "no snapshot after the save";
  const Snapshot& s = *with.pending;
  EXPECT_EQ(s.week, kWeek);
  EXPECT_EQ(s.board, 2);
  // The visit's clock at the save, and the number kept for the next one.
  EXPECT_GT(s.sequence, kArrivesMs);
  EXPECT_LT(s.sequence, kArrivesMs + 10 * 60 * 1000);
  EXPECT_EQ(s.clockMs, s.sequence);
  EXPECT_EQ(with.sequence, std::to_string(s.sequence) + "\n");

  // Every record of player.dat, the caller's among them, as saved.
  const PlayerTable saved = parsePlayerFile(with.playerFile);
  ASSERT_EQ(saved.players.size(), 1u);
  const PlayerRecord& caller = saved.players[0];
  EXPECT_NE(caller.bankroll, kStartBankroll) << "the spins changed the bankroll";
  EXPECT_EQ(s.players, (std::vector<LeaguePlayer>{
                           {caller.name, packetBankroll(caller.bankroll), caller.gamesThisWeek}}));

  EXPECT_FALSE(without.leagueFolder) << "no league, no league folder";
  EXPECT_EQ(without.errorLog, "");
}

// A set-up the door cannot use: the visit as without a league, every byte;
// no league folder made; the reason in QUOREL.ERR, where the sysop reads
// what the door passed over.
TEST(LeagueVisit, ALeagueWithProblemsLeavesTheVisitAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> setUp;
    std::vector<std::string> logHas;
  };
  const Case cases[] = {
      {"league.cfg with two problems",
       [](const fs::path& game) {
         writeBoard(game);
         std::string config = TempDir::read(game / "league.cfg") + "bogus 1\n";
         config.replace(config.find("role board"), 10, "role bored");
         TempDir::write(game / "league.cfg", config);
       },
       {"/league.cfg line 2: role is \"bored\", not board or hub (the game plays without the "
        "league) ON 12-22-2026 AT 14:30:",
        "/league.cfg line 9: \"bogus\" is no setting of league.cfg (the game plays without the "
        "league)"}},
      {"no league.key",
       [](const fs::path& game) {
         writeBoard(game);
         fs::remove(game / "league.key");
       },
       {"Vexlot league: ",
        "/league.key is missing: make the board's key with \"vexlot league "
        "key\" (the game plays without the league)"}},
      {"league.key that others may read",
       [](const fs::path& game) {
         writeBoard(game);
         fs::permissions(game / "league.key", fs::perms::others_read, fs::perm_options::add);
       },
       {"Vexlot league: ", "chmod 600"}},
      {"league.cfg a folder",
       [](const fs::path& game) { fs::create_directories(game / "league.cfg"); },
       {"Vexlot league: ", "does not read"}},
  };
  const Played without = playVisit(nullptr);
  for (const Case& c : cases) {
    const Played p = playVisit(c.setUp);
    EXPECT_TRUE(p.sent == without.sent) << c.name;
    EXPECT_EQ(p.playerFile, without.playerFile) << c.name;
    EXPECT_FALSE(p.leagueFolder) << c.name;
    for (const std::string& part : c.logHas)
      EXPECT_NE(p.errorLog.find(part), std::string::npos) << c.name << ":\n" << p.errorLog;
    EXPECT_TRUE(p.errorLog.ends_with("\r\n")) << c.name;
  }
}

// A snapshot that cannot be written: the visit goes on and ends as it does
// when the snapshot is written, the reason logged.
TEST(LeagueVisit, ASnapshotThatCannotBeWrittenIsLoggedAndTheVisitGoesOn) {
  const Played written = playVisit(writeBoard);
  const Played p = playVisit([](const fs::path& game) {
    writeBoard(game);
    fs::create_directories(game / "league");
    TempDir::write(game / "league/pending", "a file where the folder goes");
  });
  EXPECT_TRUE(p.sent == written.sent) << "the caller sees the visit the league's players see";
  EXPECT_EQ(p.playerFile, written.playerFile);
  EXPECT_FALSE(p.pending);
  EXPECT_NE(p.errorLog.find("Vexlot league: the week's snapshot was not written (the next save "
                            "writes it): error 75 at 2630: "),
            std::string::npos)
      << p.errorLog;
  EXPECT_NE(p.errorLog.find("/league/pending is there and is not a folder ON 12-22-2026 AT "),
            std::string::npos)
      << p.errorLog;
}

// The disk fills at the snapshot, after player.dat: the save is whole, and
// the next save writes the snapshot.
TEST(LeagueVisit, AFullDiskAtTheSnapshotLeavesTheSaveWhole) {
  quorel::testing::DoorFixture d;
  TempDir dir;
  writeBoard(dir.path());
  d.door.session.userName = "ADA LOVELACE";
  Game game(d.door);
  DAYNUMBER(game);
  LOADPLAYERS(game);
  FINDPLAYER(game);
  game.currentRecord().bankroll = 654321;
  game.currentRecord().bankrollText = "654,321";
  // A save without the league first: what the next save writes again, and
  // the limit that lets it through but not the larger snapshot.
  SAVEPLAYERS(game);
  const size_t saveBytes = TempDir::read("player.dat").size();
  startLeague(game);
  ASSERT_TRUE(game.league);
  const Snapshot larger = *weekSnapshot("demo", 2, game.contest, game.players).snapshot;
  ASSERT_LT(saveBytes, encodeLeaguePacket(larger, testing::boardKeyPair().secretKey).size());

  EXPECT_EQ(testing::errorNumberWhenFilesStopAt(saveBytes, [&game] { SAVEPLAYERS(game); }), 0)
      << "the save went on";
  const PlayerTable saved = parsePlayerFile(TempDir::read("player.dat"));
  ASSERT_EQ(saved.players.size(), 1u);
  EXPECT_EQ(saved.players[0].bankroll, 654321);
  std::vector<std::string> pending;
  for (const auto& e : fs::directory_iterator(dir.path() / "league/pending"))
    pending.push_back(e.path().filename().string());
  EXPECT_TRUE(pending.empty()) << pending.front();

  SAVEPLAYERS(game);
  const std::string written = TempDir::read(dir.path() / "league/pending/2026-W52.snapshot");
  EXPECT_NE(written.find("player 654321 1 \"Ada Lovelace\"\n"), std::string::npos) << written;
  // The number the failed save took is not given again.
  EXPECT_NE(written.find("\nsequence " + std::to_string(kArrivesMs + 1) + "\n"), std::string::npos)
      << written;
}

// A reset day that names no week: no snapshot, said once a visit, however
// many saves; the next week's save is written as ever.
TEST(LeagueVisit, AResetDayOfNoWeekIsSaidOnce) {
  quorel::testing::DoorFixture d;
  TempDir dir;
  writeBoard(dir.path());
  Game game(d.door);
  startLeague(game);
  ASSERT_TRUE(game.afterSave);
  ContestHeader noWeek;
  noWeek.nextResetDay = 1e300;
  game.afterSave(noWeek, {});
  game.afterSave(noWeek, {});
  const std::string log = TempDir::read("QUOREL.ERR");
  EXPECT_EQ(log,
            "Vexlot league: player.dat's reset day 1e+300 names no week: the league gets no "
            "snapshot of it ON 12-22-2026 AT 14:30:00\r\n");
  EXPECT_FALSE(fs::exists("league/pending"));

  ContestHeader week;
  week.nextResetDay = DAYNUMBER(quorel::CivilDate{2026, 12, 28});
  game.afterSave(week, {});
  EXPECT_TRUE(fs::exists("league/pending/2026-W52.snapshot"));
  EXPECT_EQ(TempDir::read("QUOREL.ERR"), log);
}

}  // namespace
}  // namespace vexlot
