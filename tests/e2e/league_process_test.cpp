// The league end to end with the real programs: a hub whose own board plays
// and two boards, each with its own binkd on the loopback address, callers'
// visits of the door on the boards' pseudo-terminals, `vexlot league send`
// before each poll as cron runs it, binkd's one-shot polls of the hub, the
// tosses binkd's exec line runs after each session and the sweeps cron runs
// by hand.  Nothing lost and nothing counted twice: at the end every
// board's table of the week, and the hub's own, holds exactly the players
// of every board's player.dat of that week, with their bankrolls and games,
// and a receipt of each board's last snapshot; every packet binkd brought
// lies in exactly one of done/, late/, bad/, held/.  Then the same under
// the faults a network of boards meets, one case each.  Skipped where binkd
// is not installed, and while the league's commands are not built.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "door/os/bso_outbound.h"
#include "door/os/clock.h"
#include "game/amounts.h"
#include "game/contest/player_file_text.h"
#include "game/contest/week.h"
#include "game/league/league_setup.h"
#include "support/binkd.h"
#include "support/door_process.h"
#include "support/league_world.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vexlot::testing;

// The league's moments, Unix seconds (UTC).  Week 2027-W01 runs from Monday
// 4 January 2027; the hub closes it 72 hours (the grace) after Monday 11.
constexpr int64_t kWednesday = 1799236800;    // 2027-01-06 12:00
constexpr int64_t kThursday = 1799323200;     // 2027-01-07 12:00
constexpr int64_t kFriday = 1799409600;       // 2027-01-08 12:00
constexpr int64_t kSunday = 1799582400;       // 2027-01-10 12:00, the week's last day
constexpr int64_t kNextMonday = 1799647200;   // 2027-01-11 06:00, 2027-W02 begun
constexpr int64_t kNextTuesday = 1799712000;  // 2027-01-12 00:00, a day into the grace
constexpr int64_t kClosed = 1799888400;       // 2027-01-14 01:00, the grace over
constexpr WeekId kWeek1{2027, 1};
constexpr WeekId kWeek2{2027, 2};
constexpr int64_t kADay = 86400;

// Standings as lines, for a message that says which player is wrong.
std::string text(const std::vector<Standing>& standings) {
  std::string lines;
  for (const Standing& s : sortedStandings(standings))
    lines += "board " + std::to_string(s.board) + " \"" + s.name + "\" $" +
             std::to_string(s.bankroll) + " " + std::to_string(s.games) + " games\n";
  return lines;
}

std::string text(std::vector<Receipt> receipts) {
  std::sort(receipts.begin(), receipts.end(),
            [](const Receipt& a, const Receipt& b) { return a.board < b.board; });
  std::string lines;
  for (const Receipt& r : receipts)
    lines += "board " + std::to_string(r.board) + " sequence " + std::to_string(r.sequence) + "\n";
  return lines;
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool stub(const CommandRun& run) {
  return run.err.find("not built yet") != std::string::npos;
}

bool mentions(const std::string& text, const std::string& word) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

// The week's callers: two on board 2, one on board 3 of the same name as
// one of board 2's (the league keeps them apart by board), one on the hub.
void playTheWeek(LeagueWorld& w, int64_t now) {
  w.visit(w.hub(), "Hal Hub", 3, now);
  w.visit(w.board(2), "Jane Caller", 2, now);
  w.visit(w.board(2), "Ada Two", 4, now);
  w.visit(w.board(3), "Jane Caller", 3, now);
}

// A board's cron: send before the poll.
void sendAndPoll(LeagueWorld& w, LeagueBoard& board, int64_t now) {
  const CommandRun send = w.league(board, {"send"}, now);
  EXPECT_TRUE(send.exitCode.has_value()) << board.label << ": send did not end";
  w.poll(board, now);
}

// The sweep cron runs beside binkd's exec line.
void toss(LeagueWorld& w, LeagueBoard& board, int64_t now) {
  const CommandRun run = w.league(board, {"toss"}, now);
  EXPECT_TRUE(run.exitCode.has_value()) << board.label << ": toss did not end";
}

// One turn of the league's crons at `now`: each board online sends and
// polls (its snapshot goes, what the hub holds for it comes), the hub's
// sweep (its own board's snapshot; a week closed once its time has come),
// then each board polls for what that sweep queued, and sweeps.
void round(LeagueWorld& w, int64_t now, const std::vector<int32_t>& online = {2, 3}) {
  for (const int32_t n : online) sendAndPoll(w, w.board(n), now);
  toss(w, w.hub(), now);
  for (const int32_t n : online) {
    w.poll(w.board(n), now);
    toss(w, w.board(n), now);
  }
}

// A last turn for what a fault left on the way (a second copy queued).
void settle(LeagueWorld& w, int64_t now) {
  for (const int32_t n : {2, 3}) w.poll(w.board(n), now);
  toss(w, w.hub(), now);
  for (const int32_t n : {2, 3}) {
    w.poll(w.board(n), now);
    toss(w, w.board(n), now);
  }
}

// The week's first days with no fault: every caller on Wednesday, a second
// visit on board 2 on Thursday, a round of the crons after each.
void midweek(LeagueWorld& w) {
  w.serveHub(kWednesday);
  playTheWeek(w, kWednesday);
  round(w, kWednesday);
  w.serveHub(kThursday);
  w.visit(w.board(2), "Bob Two", 1, kThursday);
  round(w, kThursday);
}

// ---- the cases ----

void noFault(LeagueWorld& w) {
  midweek(w);
  w.serveHub(kClosed);
  round(w, kClosed);
  settle(w, kClosed);
}

// Every packet comes twice: once as binkd's own second copy "name.vxl.1"
// beside the first in the inbound, and once more through binkd, sent again
// as after a lost acknowledgement, late: the week's snapshots and tables so
// far a day later, and every table once more after the final.
struct Replay {
  LeagueBoard* sender;
  LeagueBoard* receiver;
  fs::path bytes;  // a copy of the packet, under its name
};

void replay(const std::vector<Replay>& replays, bool tablesOnly, const std::string& turn) {
  for (size_t i = 0; i < replays.size(); ++i) {
    const Replay& r = replays[i];
    const std::string name = r.bytes.filename().string();
    if (tablesOnly && !name.starts_with("t-")) continue;
    // binkd deletes what it sent: each sending its own copy.
    const fs::path again = r.sender->root / "replays" / (turn + std::to_string(i)) / name;
    fs::create_directories(again.parent_path());
    fs::copy_file(r.bytes, again);
    const std::string to = "0001000" + std::to_string(r.receiver->number);
    const quorel::QueueResult queued =
        quorel::queueForNode(r.sender->binkd->outbound().string(), to,
                             r.receiver->number == 1 ? "flo" : "hlo", again.string());
    EXPECT_EQ(queued.what, quorel::Queued::kAdded) << quorel::busyText(queued);
  }
}

void deliveredTwice(LeagueWorld& w) {
  auto copied = std::make_shared<std::set<fs::path>>();
  auto replays = std::make_shared<std::vector<Replay>>();
  w.afterPoll = [&w, copied, replays](LeagueBoard& board, int64_t) {
    // What the hub took from this board, and what this board took from the
    // hub; a copy's own name does not end in .vxl and is not copied again.
    for (auto [receiver, sender] : {std::pair{&w.hub(), &board}, std::pair{&board, &w.hub()}}) {
      for (const std::string& name : filesIn(receiver->league() / "done")) {
        const fs::path taken = receiver->league() / "done" / name;
        if (!name.ends_with(".vxl") || !copied->insert(taken).second) continue;
        fs::copy_file(taken, receiver->binkd->inbound() / (name + ".1"));
        ++w.copiesPut[receiver->number];
        const fs::path kept = w.dir.path() / "sent" / std::to_string(copied->size()) / name;
        fs::create_directories(kept.parent_path());
        fs::copy_file(taken, kept);
        replays->push_back({sender, receiver, kept});
      }
    }
  };
  midweek(w);
  w.serveHub(kFriday);
  replay(*replays, false, "friday-");
  round(w, kFriday);
  w.serveHub(kClosed);
  round(w, kClosed);
  replay(*replays, true, "closed-");
  settle(w, kClosed);
  EXPECT_GT(replays->size(), 6u) << "snapshots and tables both came twice";
}

// binkd killed in the middle of a table too big to come at once: the rest
// comes on the next poll, from where the first stopped.
void binkdKilled(LeagueWorld& w) {
  // 400 more players on the hub's own board make a table of some 14 KB,
  // sent at 8 KB a second.
  ContestHeader header;
  header.nextResetDay = NEXTMONDAY(DAYNUMBER(quorel::CivilDate{2027, 1, 6}));
  header.allTimeHigh = {"Rhonda Reels", "11-03-2026", "3,100,000", 3100000};
  std::vector<PlayerRecord> many;
  for (int i = 0; i < 400; ++i) {
    const double bankroll = 400000 + 1000 * i;
    many.push_back({"Player " + std::to_string(i + 1), "01-05-2027", COMMAS(plainDigits(bankroll)),
                    bankroll, static_cast<int16_t>(1 + i % 7)});
  }
  TempDir::write(w.hub().game() / "player.dat", formatPlayerFile(header, many));

  w.serveHub(kWednesday);
  playTheWeek(w, kWednesday);
  for (const int32_t n : {2, 3}) sendAndPoll(w, w.board(n), kWednesday);
  toss(w, w.hub(), kWednesday);

  LeagueBoard& board = w.board(2);
  const int sessions = w.hubSessionsEnded();
  {
    std::unique_ptr<Child> poll = board.binkd->startPoll("1:1/1", {w.clockAt(board, kWednesday)});
    const auto partial = [&] {
      for (const std::string& name : filesIn(board.binkd->tempInbound()))
        if (name.ends_with(".dt") && fs::file_size(board.binkd->tempInbound() / name) >= 4096)
          return true;
      return false;
    };
    ASSERT_TRUE(waitForChange({board.binkd->tempInbound()}, partial, 10s))
        << "no table on the way\n"
        << w.logs();
    ::kill(-poll->pid(), SIGKILL);
    EXPECT_TRUE(poll->wait(Steady::now() + kPatience, nullptr).has_value());
  }
  ASSERT_TRUE(w.waitForHubSessions(sessions + 1, 10s)) << w.logs();
  EXPECT_TRUE(quorel::listRegularFiles(board.binkd->inbound().string(), "*.vxl").empty())
      << "a table came whole before the kill: it was too small for the test";
  std::string why;
  EXPECT_FALSE(w.keptTable(board, kWeek1, &why)) << "no table before it came whole";

  // A killed binkd leaves its flags; binkd would age them out after
  // kill-old-bsy, the sysop removes them once no binkd runs.
  for (const std::string& name : filesIn(board.binkd->outbound()))
    if (name.ends_with(".bsy") || name.ends_with(".csy"))
      fs::remove(board.binkd->outbound() / name);
  w.setHubBinkdMore("");
  w.serveHub(kWednesday);
  w.poll(board, kWednesday);
  toss(w, board, kWednesday);
  EXPECT_TRUE(std::regex_search(TempDir::read(board.binkd->log()),
                                std::regex(R"(receiving t-\S+\.vxl \(\d+ byte\(s\), off [1-9])")))
      << "the table resumed where it stopped\n"
      << binkdLog(*board.binkd);
  w.poll(w.board(3), kWednesday);
  toss(w, w.board(3), kWednesday);

  w.serveHub(kClosed);
  round(w, kClosed);
  settle(w, kClosed);
}

// Every toss by hand is first started and killed, at random instants, five
// times; binkd runs none (no exec line), so only those tosses take packets.
void tossKilled(LeagueWorld& w) {
  auto random = std::make_shared<std::mt19937>(20270104);
  w.beforeToss = [&w, random](LeagueBoard& board, int64_t now) {
    std::uniform_int_distribution<int> micros(0, 4000);
    for (int i = 0; i < 5; ++i)
      w.tossKilledAfter(board, now, std::chrono::microseconds(micros(*random)));
  };
  noFault(w);
}

// Board 3 plays and sends, but its binkd calls nobody until the week's
// grace is over: the snapshot reaches the hub late and is kept aside.
void offlineTillClosed(LeagueWorld& w) {
  w.serveHub(kWednesday);
  playTheWeek(w, kWednesday);
  w.league(w.board(3), {"send"}, kWednesday);
  round(w, kWednesday, {2});
  w.serveHub(kClosed);
  round(w, kClosed, {2});
  round(w, kClosed, {3});
  settle(w, kClosed);
  const CommandRun status = w.league(w.hub(), {"status"}, kClosed);
  EXPECT_EQ(status.exitCode, 0) << status.err;
  EXPECT_TRUE(std::regex_search(status.out, std::regex(R"(\b1 late\b)"))) << status.out;
  EXPECT_TRUE(mentions(TempDir::read(w.hub().league() / "league.log"), "late"));
  const CommandRun own = w.league(w.board(3), {"status"}, kClosed);
  EXPECT_NE(own.out.find("nothing of this board"), std::string::npos)
      << "board 3 sees its snapshot unacknowledged\n"
      << own.out;
}

// Board 3 is off across the week's end and back a day into the grace.
void offlineWithinGrace(LeagueWorld& w) {
  w.serveHub(kWednesday);
  playTheWeek(w, kWednesday);
  w.league(w.board(3), {"send"}, kWednesday);
  round(w, kWednesday, {2});
  w.serveHub(kNextTuesday);
  round(w, kNextTuesday);
  w.serveHub(kClosed);
  round(w, kClosed);
  settle(w, kClosed);
}

// The hub loses its league folder mid-week (its own board's pending
// snapshot and sequence with it): its next table acknowledges nobody else,
// the boards send again, and the week ends whole.
void hubWiped(LeagueWorld& w) {
  w.serveHub(kWednesday);
  playTheWeek(w, kWednesday);
  round(w, kWednesday);
  for (const char* outcome : {"done", "late", "bad", "held"})
    w.packetsWiped[1] += static_cast<int>(filesIn(w.hub().league() / outcome).size());
  fs::remove_all(w.hub().league());
  w.serveHub(kThursday);
  w.visit(w.hub(), "Hal Hub", 2, kThursday);
  round(w, kThursday);
  w.serveHub(kFriday);
  round(w, kFriday);
  w.serveHub(kClosed);
  round(w, kClosed);
  settle(w, kClosed);
}

// Board 3's clock is a day ahead: on the week's last day its visit is of
// the next week, which the hub holds until that week begins by its clock.
void clockADayAhead(LeagueWorld& w) {
  w.serveHub(kSunday);
  playTheWeek(w, kSunday);
  round(w, kSunday);
  EXPECT_EQ(quorel::listRegularFiles(w.hub().league().string() + "/held", "*").size(), 1u)
      << w.logs();
  const CommandRun status = w.league(w.hub(), {"status"}, kSunday);
  EXPECT_EQ(status.exitCode, 0) << status.err;
  EXPECT_TRUE(std::regex_search(status.out, std::regex(R"(\b1 held\b)"))) << status.out;
  EXPECT_TRUE(std::regex_search(status.out, std::regex(R"(skew +[1-9])"))) << status.out;
  EXPECT_NE(TempDir::read(w.hub().league() / "league.log").find("24.0 h ahead"), std::string::npos)
      << TempDir::read(w.hub().league() / "league.log");
  w.serveHub(kNextMonday);
  round(w, kNextMonday);
  w.serveHub(kClosed);
  round(w, kClosed);
  settle(w, kClosed);
}

struct LeagueCase {
  const char* name;
  LeagueWorld::Options options;
  void (*play)(LeagueWorld&);
  // The boards whose players make each week's table at the end, and
  // whether that table is the final one.
  std::vector<int32_t> week1, week2;
  size_t lateAtTheHub = 0;
  friend void PrintTo(const LeagueCase& c, std::ostream* os) { *os << c.name; }
};

class LeagueProcess : public ::testing::TestWithParam<LeagueCase> {};

TEST_P(LeagueProcess, EveryBoardsTableHoldsEveryPlayerOnce) {
  if (!binkdInstalled()) GTEST_SKIP() << kBinkdProgram << " is not installed";
  const LeagueCase& c = GetParam();
  LeagueWorld w(c.options);
  std::string why;
  ASSERT_TRUE(w.ready(&why)) << why;
  for (const char* verb : {"send", "toss", "status"}) {
    const CommandRun run = w.league(w.board(2), {verb}, kWednesday);
    if (stub(run))
      GTEST_SKIP() << "vexlot league " << verb << " is not built yet in this tree: " << run.err;
  }

  c.play(w);
  if (::testing::Test::HasFatalFailure()) return;

  for (const auto& [week, boards] : {std::pair{kWeek1, c.week1}, std::pair{kWeek2, c.week2}}) {
    SCOPED_TRACE(weekIdText(week));
    std::vector<Standing> expected;
    for (const int32_t n : boards) {
      const std::vector<Standing> players = w.playersOf(n, week);
      EXPECT_FALSE(players.empty()) << "board " << n << " had players that week";
      expected.insert(expected.end(), players.begin(), players.end());
    }
    for (LeagueBoard* board : w.boards()) {
      SCOPED_TRACE(board->label + "'s table");
      if (boards.empty()) continue;
      const std::optional<LeagueTable> table = w.keptTable(*board, week, &why);
      ASSERT_TRUE(table.has_value()) << why << "\n" << w.logs();
      EXPECT_EQ(table->state, week == kWeek1 ? TableState::kFinal : TableState::kOpen);
      EXPECT_EQ(text(table->standings), text(expected)) << w.logs();
      std::vector<Receipt> receipts;
      for (const int32_t n : boards)
        if (const std::optional<int64_t> sequence = w.sequenceOf(w.board(n)))
          receipts.push_back({n, *sequence});
      EXPECT_EQ(text(table->receipts), text(receipts))
          << "each board's last snapshot merged, no other";
      ASSERT_EQ(table->roster.size(), 3u);
      EXPECT_EQ(table->roster[1].name, "Board Two");
    }
  }

  // Every packet binkd brought (and every copy the test put beside one) is
  // in exactly one place; none is left in an inbound, none refused.
  for (LeagueBoard* board : w.boards()) {
    SCOPED_TRACE(board->label);
    size_t taken = 0;
    for (const char* outcome : {"done", "late", "bad", "held"})
      taken += filesIn(board->league() / outcome).size();
    EXPECT_EQ(taken, countOf(TempDir::read(board->binkd->log()), "] rcvd: ") +
                         static_cast<size_t>(w.copiesPut[board->number]) -
                         static_cast<size_t>(w.packetsWiped[board->number]))
        << w.logs();
    EXPECT_TRUE(filesIn(board->league() / "bad").empty()) << w.logs();
    EXPECT_TRUE(filesIn(board->league() / "held").empty()) << w.logs();
    EXPECT_EQ(filesIn(board->league() / "late").size(), board->number == 1 ? c.lateAtTheHub : 0)
        << w.logs();
    EXPECT_TRUE(quorel::listRegularFiles(board->binkd->inbound().string(), "*.vxl*").empty())
        << w.logs();
    EXPECT_TRUE(filesIn(board->binkd->insecureInbound()).empty()) << "every session secure";
  }

  // What a board's sysop and players see of it: the league's top player in
  // `vexlot scores --league` and in the text bulletin.
  LeagueBoard& two = w.board(2);
  const std::optional<LeagueTable> newest =
      w.keptTable(two, c.week2.empty() ? kWeek1 : kWeek2, &why);
  ASSERT_TRUE(newest.has_value()) << why;
  const auto top = std::max_element(
      newest->standings.begin(), newest->standings.end(),
      [](const Standing& a, const Standing& b) { return a.bankroll < b.bankroll; });
  ASSERT_NE(top, newest->standings.end());
  const CommandRun scores =
      runCommand({"scores", "--league"}, two.game(), {w.clockAt(two, kClosed)});
  EXPECT_EQ(scores.exitCode, 0) << scores.err;
  EXPECT_NE(scores.out.find(top->name), std::string::npos) << scores.out;
  EXPECT_NE(TempDir::read(two.game() / "league.txt").find(top->name), std::string::npos)
      << TempDir::read(two.game() / "league.txt");
}

LeagueWorld::Options execTossing() {
  return {};
}
LeagueWorld::Options hubSendingSlowly() {
  LeagueWorld::Options o;
  o.hubBinkdMore = "limit-rate all 8k t-*.vxl\n";
  return o;
}
LeagueWorld::Options tossingByHandOnly() {
  LeagueWorld::Options o;
  o.execTosses = false;
  return o;
}
LeagueWorld::Options board3ADayAhead() {
  LeagueWorld::Options o;
  o.board3ClockAheadSeconds = kADay;
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    BinkdProcess, LeagueProcess,
    ::testing::Values(
        LeagueCase{"EveryPacketOnce", execTossing(), noFault, {1, 2, 3}, {}},
        LeagueCase{"EveryPacketDeliveredTwice", execTossing(), deliveredTwice, {1, 2, 3}, {}},
        LeagueCase{"BinkdKilledMidTransferResumes", hubSendingSlowly(), binkdKilled, {1, 2, 3}, {}},
        LeagueCase{"TossKilledAtRandomAndRunAgain", tossingByHandOnly(), tossKilled, {1, 2, 3}, {}},
        LeagueCase{"OfflineTillTheWeekIsClosed", execTossing(), offlineTillClosed, {1, 2}, {}, 1},
        LeagueCase{"OfflineAcrossTheWeeksEndWithinTheGrace",
                   execTossing(),
                   offlineWithinGrace,
                   {1, 2, 3},
                   {}},
        LeagueCase{"HubsLeagueFolderWipedMidWeek", execTossing(), hubWiped, {1, 2, 3}, {}},
        LeagueCase{"BoardClockADayAhead", board3ADayAhead(), clockADayAhead, {1, 2}, {3}}),
    [](const ::testing::TestParamInfo<LeagueCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace vexlot
