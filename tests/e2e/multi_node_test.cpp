// Two nodes of a board playing at once: two processes, each ending visit
// after visit in the same player.dat, saving at the same moments.  No visit
// and no honour may be lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "door/os/errors.h"
#include "game/amounts.h"
#include "game/contest/player_file.h"
#include "game/contest/week.h"
#include "game/game.h"
#include "support/door_fixture.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using testing::TempDir;

constexpr int kVisitsPerNode = 60;
constexpr int kJackpotVisit = 30;    // node 1 pays a jackpot in this visit
constexpr int kHighScoreVisit = 20;  // node 2's caller beats the all-time high
constexpr double kHighScore = 3000000;

std::string callerName(int node, int visit) {
  return "Node" + std::to_string(node) + " Caller" + std::to_string(visit);
}

double bankrollOf(int node, int visit) {
  if (node == 2 && visit == kHighScoreVisit) return kHighScore;
  return node * 10000 + visit;
}

// One node: visit after visit, each a new caller, from start-up to the save.
// Returns 0, or what went wrong.
int runNode(int node, int startFd) {
  char go;
  if (read(startFd, &go, 1) != 1) return 10;
  try {
    for (int v = 0; v < kVisitsPerNode; ++v) {
      quorel::testing::DoorFixture fx;
      fx.local();
      fx.door.session.userName = callerName(node, v);
      Game game{fx.door};
      DAYNUMBER(game);
      WEEKCHECK(game);
      LOADPLAYERS(game);
      if (FINDPLAYER(game) != Step::kStartVisit) return 11;
      // The visit plays for a while; the other node saves meanwhile.
      std::this_thread::sleep_for(std::chrono::microseconds(200 * (v % 5)));
      PlayerRecord& me = game.currentRecord();
      me.bankroll = bankrollOf(node, v);
      me.bankrollText = COMMAS(plainDigits(me.bankroll));
      if (node == 1 && v == kJackpotVisit)
        game.contest.lastJackpot = {me.name, "12-22-2026", "777,000", "777", 9};
      SORTPLAYERS(game);
      SAVEPLAYERS(game);
    }
  } catch (const quorel::RunError&) {
    return 12;
  }
  return 0;
}

TEST(MultiNode, TwoNodesSavingAtOnceLoseNoVisitAndNoHonour) {
  TempDir dir;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  pid_t nodes[2];
  for (int n = 0; n < 2; ++n) {
    nodes[n] = fork();
    ASSERT_GE(nodes[n], 0);
    if (nodes[n] == 0) {
      close(start[1]);
      _exit(runNode(n + 1, start[0]));
    }
  }
  close(start[0]);
  // Both nodes go at the same moment.
  ASSERT_EQ(write(start[1], "gg", 2), 2);
  close(start[1]);
  for (const pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a node failed";
  }

  const PlayerTable saved = parsePlayerFile(TempDir::read("player.dat"));
  std::map<std::string, double> bankrolls;
  for (const PlayerRecord& p : saved.players) bankrolls[p.name] = p.bankroll;
  EXPECT_EQ(saved.players.size(), 2u * kVisitsPerNode);
  for (int node = 1; node <= 2; ++node) {
    for (int v = 0; v < kVisitsPerNode; ++v) {
      const auto it = bankrolls.find(callerName(node, v));
      if (it == bankrolls.end()) {
        ADD_FAILURE() << callerName(node, v) << " was lost";
        continue;
      }
      EXPECT_EQ(it->second, bankrollOf(node, v)) << callerName(node, v);
    }
  }
  for (size_t i = 1; i < saved.players.size(); ++i)
    EXPECT_GE(saved.players[i - 1].bankroll, saved.players[i].bankroll) << "sorted";
  EXPECT_EQ(saved.header.lastJackpot.name, callerName(1, kJackpotVisit));
  EXPECT_EQ(saved.header.allTimeHigh.name, callerName(2, kHighScoreVisit));
  EXPECT_EQ(saved.header.allTimeHigh.amount, kHighScore);
}

}  // namespace
}  // namespace vexlot
