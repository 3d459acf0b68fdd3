// The exit sequence: the save first, then the final scoreboard unless the
// carrier is gone, the bulletins, then the hand-back to the board.
#include "game/visit/leave_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/os/errors.h"
#include "game/contest/bulletins.h"
#include "game/contest/player_file.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using std::chrono::seconds;
using testing::GameFixture;
using testing::TempDir;

namespace fs = std::filesystem;

// A visit about to end, in a directory of its own: player.dat and last
// visit's bulletins on disk, and the caller, who came in last with $1,000,
// now leading with $200,000.
struct LeaveFixture : GameFixture {
  TempDir dir;
  LeaveFixture() {
    door.session.bbsName = "The Rusty Anchor";
    // A drop file that gets nothing written back: the door's exit then
    // leaves the local screen as the exit sequence left it.
    door.session.dropKind = quorel::DropKind::kChainTxt;
    door.session.userName = "ADA LOVELACE";
    game.ansiBulletinPath = "top10.ans";
    game.plainBulletinPath = "top10.asc";
    game.players = {
        {.name = "Ada Lovelace",
         .lastPlayDate = "12-22-2026",
         .bankrollText = "1,000",
         .bankroll = 1000,
         .gamesThisWeek = 2},
        {.name = "Bo",
         .lastPlayDate = "12-21-2026",
         .bankrollText = "90,000",
         .bankroll = 90000,
         .gamesThisWeek = 1},
        {.name = "Cy",
         .lastPlayDate = "12-21-2026",
         .bankrollText = "5",
         .bankroll = 5,
         .gamesThisWeek = 1},
    };
    game.currentPlayer = 0;
    game.hasRecord = true;
    game.contestAsRead = game.contest;
    TempDir::write(kPlayerFileName, formatPlayerFile(game.contest, game.players));
    game.currentRecord().bankroll = 200000;
    game.currentRecord().bankrollText = "200,000";
    TempDir::write("top10.ans", "last visit's ANSI bulletin");
    TempDir::write("top10.asc", "last visit's plain bulletin");
  }

  // Runs the exit sequence to its end; the program's exit code.
  int leave() {
    try {
      LEAVEGAME(game);
    } catch (const quorel::ProgramEnd& end) {
      return end.exitCode;
    }
    ADD_FAILURE() << "LEAVEGAME returned";
    return -1;
  }
};

// Whether player.dat holds the visit, sorted: the caller first now.
bool savedSorted() {
  const PlayerTable saved = parsePlayerFile(TempDir::read(kPlayerFileName));
  std::vector<std::string> names;
  for (const PlayerRecord& p : saved.players) names.push_back(p.name);
  return names == std::vector<std::string>{"Ada Lovelace", "Bo", "Cy"} &&
         saved.players[0].bankrollText == "200,000";
}

TEST(Leavegame, SavesThenShowsTheScoreboardThenWritesTheBulletinsThenExits) {
  LeaveFixture f;
  struct Moment {
    bool seen = false;
    bool saved = false;
    std::string ansiBulletin;
  };
  Moment atScoreboard, atReturning;
  f.link.onSend = [&](std::string_view bytes) {
    Moment* m = bytes.find("SCOREBOARD =-=-") != std::string_view::npos ? &atScoreboard
                : bytes.find("Returning To") != std::string_view::npos  ? &atReturning
                                                                        : nullptr;
    if (m == nullptr || m->seen) return;
    m->seen = true;
    m->saved = fs::exists(kPlayerFileName) && savedSorted();
    m->ansiBulletin = TempDir::read("top10.ans");
  };
  f.script.callerSends(seconds(1), " ");

  EXPECT_EQ(f.leave(), 0);

  ASSERT_TRUE(atScoreboard.seen) << "the final scoreboard is shown";
  EXPECT_TRUE(atScoreboard.saved) << "the visit is saved, sorted, before the scoreboard";
  EXPECT_EQ(atScoreboard.ansiBulletin, "last visit's ANSI bulletin") << "bulletins come after it";
  ASSERT_TRUE(atReturning.seen);
  EXPECT_EQ(atReturning.ansiBulletin, ansiBulletin(f.game.players));
  EXPECT_EQ(TempDir::read("top10.asc"), plainBulletin(f.game.players));
  EXPECT_NE(atReturning.ansiBulletin.find("Ada Lovelace"), std::string::npos);
  EXPECT_EQ(f.game.players.front().name, "Ada Lovelace");

  EXPECT_EQ(f.screen.rowText(7).substr(1, 29), "Returning To The Rusty Anchor");
  EXPECT_EQ(f.screen.at(7, 2).attr, 0x09) << "Returning To in bright blue";
  EXPECT_EQ(f.screen.at(7, 15).attr, 0x0F) << "the board's name in bright white";
  EXPECT_FALSE(f.link.isOpen()) << "the door's exit closed the line";
}

// Most callers leave by hanging up: the board's top ten must still show
// their visits.
TEST(Leavegame, ACarrierLostBeforeSavesAndRewritesTheBulletinsShowingNothing) {
  LeaveFixture f;
  f.door.session.carrierLost.value = 1;
  f.door.session.localMode.value = 1;  // as the door leaves it after the loss
  EXPECT_EQ(f.leave(), 0);
  EXPECT_TRUE(savedSorted());
  EXPECT_EQ(f.link.sent(), "") << "no scoreboard, nothing sent";
  EXPECT_EQ(TempDir::read("top10.ans"), ansiBulletin(f.game.players));
  EXPECT_EQ(TempDir::read("top10.asc"), plainBulletin(f.game.players));
  EXPECT_EQ(f.game.players.front().name, "Ada Lovelace");
  EXPECT_EQ(f.screen.rowText(7).substr(1, 29), "Returning To The Rusty Anchor");
}

TEST(Leavegame, ACarrierLostAtTheFinalScoreboardSavesAndRewritesTheBulletins) {
  LeaveFixture f;
  f.script.callerHangsUp(seconds(1));
  EXPECT_EQ(f.leave(), 0);
  EXPECT_NE(f.link.sent().find("SCOREBOARD =-=-"), std::string::npos);
  EXPECT_TRUE(savedSorted());
  EXPECT_EQ(TempDir::read("top10.ans"), ansiBulletin(f.game.players));
  EXPECT_EQ(TempDir::read("top10.asc"), plainBulletin(f.game.players));
  EXPECT_EQ(f.screen.rowText(7).substr(1, 29), "Returning To The Rusty Anchor");
}

TEST(Leavegame, ABulletinThatCannotBeWrittenStopsAtTheErrorAfterTheSave) {
  LeaveFixture f;
  f.game.plainBulletinPath = "no/such/directory/top10.asc";
  f.script.callerSends(seconds(1), " ");
  EXPECT_EQ(f.leave(), 1);
  EXPECT_TRUE(savedSorted());
  EXPECT_EQ(TempDir::read("top10.asc"), "last visit's plain bulletin");
  bool errorShown = false, returning = false;
  for (int row = 1; row <= 25; ++row) {
    errorShown |= f.screen.rowText(row).starts_with("Error =  76");
    returning |= f.screen.rowText(row).find("Returning To") != std::string::npos;
  }
  EXPECT_TRUE(errorShown);
  EXPECT_FALSE(returning) << "the door's exit does not run";
  EXPECT_TRUE(f.link.isOpen());
}

}  // namespace
}  // namespace vexlot
