// `vexlot league status` on game folders as send and toss leave them: what
// is pending, what the hub has acknowledged, the last table, the packets
// put aside and the clock skew in the log; as text and as JSON; and nothing
// on disk changed by asking.
#include "game/league/league_status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/json_scalars.h"
#include "support/league_folder.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::boardSetUp;
using testing::demoTable;
using testing::hubSetUp;
using testing::JsonScalars;
using testing::kDemoNoonMs;
using testing::kDemoWeek;
using testing::keepHubTable;
using testing::TempDir;

// The 123 ms keep the snapshot's age just under three hours: 10799877 ms, which status shows as 2
// h 59 min because it rounds down.
constexpr int64_t kSequence = kDemoNoonMs + 123;
// Three hours after the snapshot.
constexpr int64_t kNow = kDemoNoonMs + 3 * 3600 * 1000;

// The board's pending snapshot of the demo week, as the visit's save left it.
void writePending(const LeagueSetUp& setUp, int64_t sequence) {
  // The sequence doubles as the clock, as when a save finds the clock ahead of the last number.
  // The packet is signed with the set-up's own key, and the sequence file is written to match, so
  // the folder looks like one a real save has left.
  Snapshot s;
  s.league = "demo";
  s.week = kDemoWeek;
  s.board = setUp.config.board;
  s.sequence = sequence;
  s.clockMs = sequence;
  s.players = {{"Ada Lovelace", 1250000, 3}};
  fs::create_directories(setUp.paths.pending());
  TempDir::write(setUp.paths.pendingSnapshot(kDemoWeek),
                 encodeLeaguePacket(s, setUp.keys.secretKey));
  TempDir::write(setUp.paths.sequence(), std::to_string(sequence) + "\n");
}

// One line holds the week, the sequence sent and the time of sending in milliseconds. The file
// lies in the league folder, so writePending has to run first to make it.
void writeSent(const LeagueSetUp& setUp, int64_t sequence, int64_t atMs) {
  TempDir::write(setUp.paths.sent(),
                 "2027-W01 " + std::to_string(sequence) + " " + std::to_string(atMs) + "\n");
}

// Every file under the folder with its bytes and time: status reads only.
std::map<std::string, std::pair<std::string, fs::file_time_type>> everything(const fs::path& root) {
  // Folders are kept too, by their time alone: a file made and removed again leaves no entry of
  // its own, but it changes the time of the folder it was in.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[e.path().string()] = {e.is_regular_file() ? TempDir::read(e.path()) : "(folder)",
                              e.last_write_time()};
  return out;
}

// All tests here ask for the status through this helper, so each of them, as text or as JSON, also
// checks that nothing on disk changed. The clock is the fixed kNow, which makes the ages exact.
LeagueOutcome statusOf(const LeagueSetUp& setUp, bool json) {
  const auto before = everything(setUp.paths.game);
  LeagueOutcome outcome = leagueStatus(setUp, kNow, json);
  EXPECT_EQ(everything(setUp.paths.game), before) << "status changed the game folder";
  return outcome;
}

TEST(LeagueStatus, APendingSnapshotWithoutATable) {
  TempDir dir;
  const LeagueSetUp setUp = boardSetUp(dir.path());
  writePending(setUp, kSequence);
  // One minute after noon, so exactly 2 h 59 min before kNow.
  writeSent(setUp, kSequence, kDemoNoonMs + 60000);

  const LeagueOutcome text = statusOf(setUp, false);
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.err, "");
  // Having been sent is not the same as having arrived: the sent line is filled in, while the
  // receipt line still waits for a table from the hub.
  EXPECT_EQ(text.out,
            "league    demo, board, board 2 at 1:1/2\n"
            "week      2027-W01\n"
            "sequence  1799064000123\n"
            "pending   2027-W01 sequence 1799064000123, written 2027-01-04 12:00:00 UTC (2 h 59 "
            "min ago)\n"
            "sent      2027-W01 sequence 1799064000123 at 2027-01-04 12:01:00 UTC (2 h 59 min ago)\n"
            "receipt   2027-W01: no table of the week from the hub yet; this board's sequence "
            "1799064000123\n"
            "table     none from the hub yet\n"
            "packets   0 late, 0 bad, 0 held\n"
            "skew      none seen\n");

  const LeagueOutcome json = statusOf(setUp, true);
  // The JSON is flattened to dotted paths with list positions counted from 0, and every value is
  // compared as text, null and false included.
  const JsonScalars j(json.out);
  ASSERT_TRUE(j.ok()) << json.out;
  const auto& v = j.values();
  EXPECT_EQ(v.at("league"), "demo");
  EXPECT_EQ(v.at("role"), "board");
  EXPECT_EQ(v.at("board"), "2");
  EXPECT_EQ(v.at("address"), "1:1/2");
  EXPECT_EQ(v.at("week"), "2027-W01");
  EXPECT_EQ(v.at("pending.0.sequence"), "1799064000123");
  EXPECT_EQ(v.at("pending.0.writtenMs"), "1799064000123");
  // Null says the hub's receipt is unknown, which differs from a receipt with a lower number; in
  // both cases acknowledged is false.
  EXPECT_EQ(v.at("pending.0.hubReceipt"), "null");
  EXPECT_EQ(v.at("pending.0.acknowledged"), "false");
  EXPECT_EQ(v.at("sent.0.sentMs"), "1799064060000");
  EXPECT_EQ(v.at("table"), "null");
  EXPECT_EQ(v.at("skew.seen"), "0");
}

TEST(LeagueStatus, TheHubsReceiptAgainstThisBoardsSequence) {
  struct Case {
    const char* name;
    std::vector<Receipt> receipts;
    std::string receiptLine;
    std::string acknowledged;
  };
  // The receipt 5000 ms lower stands for an older snapshot that the hub has merged. In the last
  // case the hub has the very same number, but for board 3, so it must not count for board 2.
  const std::vector<Case> cases = {
      {"acknowledged", {{2, kSequence}}, "the hub has 1799064000123, this board's sequence "
                                         "1799064000123: acknowledged", "true"},
      {"behind", {{2, kSequence - 5000}}, "the hub has 1799063995123, this board's sequence "
                                          "1799064000123: behind, sent again by send", "false"},
      {"nothing of this board", {{3, kSequence}}, "the hub's table has nothing of this board; "
                                                  "this board's sequence 1799064000123", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const LeagueSetUp setUp = boardSetUp(dir.path());
    writePending(setUp, kSequence);
    // The table is made ten minutes after noon, so at kNow it is 2 h 50 min old. Its time serves
    // as its version as well.
    keepHubTable(setUp, demoTable({{"Ada Lovelace", 2, 1250000, 3}}, kDemoNoonMs + 600000,
                                  c.receipts));
    // The text is split into lines here; a last line without a newline would be lost and the count
    // below would fail.
    const std::vector<std::string> out = [&] {
      std::vector<std::string> l;
      const std::string text = statusOf(setUp, false).out;
      for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        l.push_back(text.substr(at, end - at));
      return l;
    }();
    // Fatal, because fixed positions are read next. The nine lines come in the same order as in
    // the test before.
    ASSERT_EQ(out.size(), 9u);
    // No sent file was written here, and that is reported as nothing sent, not as a problem.
    EXPECT_EQ(out[4], "sent      nothing yet");
    EXPECT_EQ(out[5], "receipt   2027-W01: " + c.receiptLine);
    EXPECT_EQ(out[6], "table     2027-W01 version 1799064600000 (open), 2027-01-04 12:10:00 UTC, "
                      "2 h 50 min ago, 1 player");
    const JsonScalars j(statusOf(setUp, true).out);
    ASSERT_TRUE(j.ok());
    EXPECT_EQ(j.values().at("pending.0.acknowledged"), c.acknowledged);
    EXPECT_EQ(j.values().at("table.version"), "1799064600000");
    EXPECT_EQ(j.values().at("table.ageMs"), std::to_string(kNow - 1799064600000));
    EXPECT_EQ(j.values().at("table.state"), "open");
  }
}

TEST(LeagueStatus, PacketsPutAsideAndTheClockSkewTheLogTellsOf) {
  TempDir dir;
  const LeagueSetUp setUp = boardSetUp(dir.path());
  // The second file in bad has a number after its ending and is counted all the same, so the
  // counts are 1 late, 2 bad and 1 held.
  for (const char* f : {"late/s3-2026W52-1.vxl", "bad/t-2027W01-5.vxl", "bad/x.vxl.1",
                        "held/s3-2027W02-9.vxl"}) {
    fs::create_directories((fs::path(setUp.paths.root()) / f).parent_path());
    TempDir::write(fs::path(setUp.paths.root()) / f, "packet");
  }
  // Skew is read from held lines in two wordings: "skew N ms", and hours or seconds ahead or
  // behind. 26.5 h ahead is 95400000 ms, the largest, and 4 s behind is -4000 ms, the last. Four
  // lines count. The line with "skew lots" has no number, and the two bad lines are not about held
  // packets, even the one that speaks of 9 h.
  TempDir::write(setUp.paths.log(),
                 "2027-01-04 10:00:00 bad t-2027W01-5.vxl: a signature that does not verify\n"
                 "2027-01-04 10:05:00 held s3-2027W02-9.vxl: week 2027-W02 has not begun, "
                 "skew 86400000 ms\n"
                 "2027-01-04 11:00:00 held s3-2027W02-9.vxl: week 2027-W02 has not begun, "
                 "skew -3000 ms\n"
                 "2027-01-04 11:30:00 held \x1b[2J weird: skew lots ms\n"
                 // As toss words it.
                 "2027-01-04 11:40:00 s3-2027W02-8.vxl: held: snapshot of board 3: the week has "
                 "not begun by the hub's clock; the sender's clock is 26.5 h ahead of the hub's; "
                 "tried again by each toss\n"
                 "2027-01-04 11:50:00 s3-2027W02-7.vxl: held: snapshot of board 3: the week has "
                 "not begun by the hub's clock; the sender's clock is 4 s behind the hub's; tried "
                 "again by each toss\n"
                 "2027-01-04 11:55:00 t-2027W01-5.vxl: bad: the sender's clock is 9 h ahead\n");
  const std::string out = statusOf(setUp, false).out;
  // The newline in front ties the match to the start of a line, so the whole line has to be as
  // given.
  EXPECT_NE(out.find("\npackets   1 late, 2 bad, 1 held\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nskew      4 held in the log, largest 95400000 ms, last -4000 ms at "
                     "2027-01-04 11:50:00\n"),
            std::string::npos)
      << out;
  // Nothing is pending and there is no table, so there is no week to show; the weeks in the names
  // of packets put aside do not supply one.
  EXPECT_NE(out.find("week      none yet"), std::string::npos);

  const LeagueOutcome json = statusOf(setUp, true);
  const JsonScalars j(json.out);
  ASSERT_TRUE(j.ok()) << json.out;
  EXPECT_EQ(j.values().at("late"), "1");
  EXPECT_EQ(j.values().at("bad"), "2");
  EXPECT_EQ(j.values().at("held"), "1");
  EXPECT_EQ(j.values().at("skew.seen"), "4");
  EXPECT_EQ(j.values().at("skew.largestMs"), "95400000");
  EXPECT_EQ(j.values().at("skew.lastMs"), "-4000");
  EXPECT_EQ(j.values().at("skew.lastAt"), "2027-01-04 11:50:00");
  EXPECT_EQ(j.values().at("week"), "null");
}

TEST(LeagueStatus, TheHubShowsEachMembersLastSequenceMerged) {
  TempDir dir;
  const LeagueSetUp setUp = hubSetUp(dir.path());
  // Board 3 has no receipt, so it has to be listed as having nothing merged and not be left out of
  // the members.
  LeagueTable table = demoTable({{"Ada Lovelace", 2, 1250000, 3}}, kDemoNoonMs,
                                {{1, 11}, {2, kSequence}});
  // storeTable gets the table in both forms, the signed bytes and the decoded table, so they have
  // to be of the same table.
  storeTable(setUp, encodeLeaguePacket(table, setUp.keys.secretKey), table);
  const std::string out = statusOf(setUp, false).out;
  EXPECT_NE(out.find("league    demo, hub, board 1 at 1:1/1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("members   last sequence merged, from the table of 2027-W01\n"
                     "  1 1:1/1 \"Hub Board\": 11\n"
                     "  2 1:1/2 \"Tin Can BBS\": 1799064000123\n"
                     "  3 1:1/3 \"Far Board\": nothing merged\n"),
            std::string::npos)
      << out;
  const JsonScalars j(statusOf(setUp, true).out);
  ASSERT_TRUE(j.ok());
  // Positions start at 0, so members.1 is board 2 and members.2 is board 3.
  EXPECT_EQ(j.values().at("members.1.name"), "Tin Can BBS");
  EXPECT_EQ(j.values().at("members.1.merged"), "1799064000123");
  EXPECT_EQ(j.values().at("members.2.merged"), "null");

  // Once toss keeps the week's winning snapshots, they say it first hand.
  Snapshot far;
  // The snapshot is board 3's, so it is signed with that member's key and not with the hub's. Its
  // number, 1799064000130, is in no table, so it can be reported only if the file is read.
  far.league = "demo";
  far.week = kDemoWeek;
  far.board = 3;
  far.sequence = kSequence + 7;
  far.clockMs = far.sequence;
  // The hub keeps one folder a week, with a file named by the board's number.
  fs::create_directories(setUp.paths.hub() + "/2027-W01");
  TempDir::write(setUp.paths.hub() + "/2027-W01/3.snapshot",
                 encodeLeaguePacket(far, testing::leagueKeysOf(3).secretKey));
  // Once the week's folder is there, it replaces the table as the source and is not mixed with it.
  // Boards 1 and 2 have no file in it, so they turn to nothing merged although the table still
  // lists 11 and 1799064000123 for them.
  const std::string fromHub = statusOf(setUp, false).out;
  EXPECT_NE(fromHub.find("members   last sequence merged, from league/hub/2027-W01\n"
                         "  1 1:1/1 \"Hub Board\": nothing merged\n"
                         "  2 1:1/2 \"Tin Can BBS\": nothing merged\n"
                         "  3 1:1/3 \"Far Board\": 1799064000130\n"),
            std::string::npos)
      << fromHub;
}

TEST(LeagueStatus, FilesThatDoNotReadAreSaidAndTheJsonStaysValid) {
  TempDir dir;
  const LeagueSetUp setUp = boardSetUp(dir.path());
  fs::create_directories(setUp.paths.pending());
  TempDir::write(fs::path(setUp.paths.pending()) / "2027-W01.snapshot", "not \"a\" snapshot\x01");
  // The first line lacks the time of sending. The second has a quote and a backslash, which JSON
  // must escape, and the byte 0xff, which never occurs in UTF-8.
  TempDir::write(setUp.paths.sent(), "2027-W01 12\n\xff\"\\ bad\n");
  const LeagueOutcome json = statusOf(setUp, true);
  // Files that do not read are reported, but asking for the status still succeeds.
  EXPECT_EQ(json.exitCode, 0);
  const JsonScalars j(json.out);
  ASSERT_TRUE(j.ok()) << json.out;
  // Position 2 is a third problem: the snapshot and each of the two lines in sent are reported
  // separately.
  EXPECT_TRUE(j.values().contains("problems.2")) << json.out;
  EXPECT_EQ(json.out.find('\x01'), std::string::npos);
  EXPECT_EQ(json.out.find('\xff'), std::string::npos) << "no byte that is no UTF-8";
  // The problems go to the error text as well as into the JSON, so they are seen in either place.
  EXPECT_NE(json.err.find("2027-W01.snapshot"), std::string::npos) << json.err;
  EXPECT_NE(json.err.find("league/sent: a line that is not"), std::string::npos) << json.err;
}

}  // namespace
}  // namespace vexlot
