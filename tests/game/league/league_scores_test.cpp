// `vexlot scores --league`: the newest table kept as text and as a page,
// and the command's answers when there is no league or no table.
#include "game/league/league_scores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/tools/scores_command.h"
#include "support/league_folder.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::boardSetUp;
using testing::demoTable;
using testing::keepHubTable;
using testing::TempDir;

std::vector<std::string> lines(const std::string& text) {
  // A line end at the very end of the text adds no empty line here, so the count of 12 below does
  // not tell whether the text ends with one.
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Two of another board with HTML's characters and a code page 437 e acute
// (0x82), one of this board.
LeagueTable fixtureTable() {
  // Ada and Bo have equal bankrolls, and the three players are on three boards, so a reader on
  // board 2 has exactly one player to mark.
  return demoTable({{"Ren\x82 <b>&\"'", 3, 2000000, 4},
                    {"Ada Lovelace", 2, 1250000, 3},
                    {"Bo", 1, 1250000, 2}});
}

TEST(LeagueScores, TextListsEveryPlayerWithTheBulletinsColumnsInUtf8) {
  const std::vector<std::string> text = lines(leagueScoresText(fixtureTable(), 2));
  // The test stops here on a wrong count, because the lines below are read by index up to 11.
  ASSERT_EQ(text.size(), 12u);
  // Headings are centred in 80 columns: (80 - 16) / 2 = 32 blanks here, and 13 before the 53
  // characters of the week's line.
  EXPECT_EQ(text[0], std::string(32, ' ') + "LEAGUE STANDINGS");
  EXPECT_EQ(text[2], std::string(32, ' ') + "-=-=  DEMO  =-=-");
  EXPECT_EQ(text[4], std::string(13, ' ') + "Week 2027-W01, open, table of 2027-01-04 12:00:00 UTC");
  // Columns are padded by characters and not by bytes: the e acute takes two bytes in UTF-8 but
  // one column, so the board's name starts after 30 columns in this row as in the others.
  EXPECT_EQ(text[7], "    1 -  Ren\u00e9 <b>&\"'          Far Board" + std::string(29, ' ') +
                         "$2,000,000");
  EXPECT_EQ(text[8], "    2 - *Ada Lovelace         Tin Can BBS" + std::string(27, ' ') +
                         "$1,250,000");
  EXPECT_EQ(text[9], "    3 -  Bo                   Hub Board" + std::string(29, ' ') +
                         "$1,250,000");
  EXPECT_EQ(text[11], "        * plays on Tin Can BBS");
  EXPECT_EQ(lines(leagueScoresText(demoTable({}), 2)).back(),
            "      No one has played in the league this week.");
}

TEST(LeagueScores, ThePageEscapesEveryNameAndMarksThisBoardsPlayers) {
  const std::string page = leagueScoresHtml(fixtureTable(), 2);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(page.find("<title>Vexlot Slots: the league's standings</title>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"c\"> Ren\u00e9 &lt;b&gt;&amp;&quot;&#39;"), std::string::npos)
      << page;
  // The page uses no bold tag of its own, so finding one would mean a player's name got in
  // unescaped.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"g\">*Ada Lovelace"), std::string::npos);
  EXPECT_NE(page.find(".g{color:#5f5}"), std::string::npos) << "green has its colour";
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos) << "loads nothing";
}

struct Ran {
  int code;
  std::string out, err;
};

// Both streams are caught around the call and released before returning, so the caller's failure
// messages are printed as usual.
Ran runScores(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = runScoresCommand(args);
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string err = ::testing::internal::GetCapturedStderr();
  return {code, out, err};
}

TEST(LeagueScores, TheCommandPrintsTheNewestTableOrSaysWhyItCannot) {
  enum class Folder { kNoLeague, kNoKey, kNoTable, kTable, kTableAndABadNewerOne };
  struct Case {
    const char* name;
    Folder folder;
    std::vector<std::string> args;
    int code;
    bool html;  // the output: the page, else the text, when 0
    std::string errHas;
  };
  // The command's flags may come in any order, as the page's case shows. "DIR" is replaced in the
  // loop by the path of the case's own temporary folder.
  const std::vector<Case> cases = {
      {"the text", Folder::kTable, {"--league", "--folder", "DIR"}, 0, false, ""},
      {"the page", Folder::kTable, {"--html", "--folder", "DIR", "--league"}, 0, true, ""},
      {"a newer table that does not verify is said, the one before printed",
       Folder::kTableAndABadNewerOne, {"--league", "--folder", "DIR"}, 0, false,
       "2027-W02.table: "},
      {"no league", Folder::kNoLeague, {"--league", "--folder", "DIR"}, 1, false,
       "league.cfg is missing: this game folder is in no league"},
      {"no key", Folder::kNoKey, {"--league", "--folder", "DIR"}, 1, false,
       "league.key is missing"},
      {"no table yet", Folder::kNoTable, {"--league", "--folder", "DIR"}, 1, false,
       "no table of the demo league has come from the hub yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const LeagueSetUp setUp = boardSetUp(dir.path());
    if (c.folder != Folder::kNoLeague) testing::writeLeagueFiles(setUp);
    if (c.folder == Folder::kNoKey) fs::remove(setUp.paths.key());
    if (c.folder == Folder::kTable || c.folder == Folder::kTableAndABadNewerOne)
      keepHubTable(setUp, fixtureTable());
    if (c.folder == Folder::kTableAndABadNewerOne) {
      fs::create_directories(setUp.paths.tables());
      // The newer table is for week 2 but signed with the board's key where the hub's is needed,
      // so it fails to verify. The command must name that file on the error stream, fall back to
      // week 1 and still end with 0.
      LeagueTable newer = fixtureTable();
      newer.week = {2027, 2};
      TempDir::write(setUp.paths.table(newer.week),
                     encodeLeaguePacket(newer, testing::boardKeyPair().secretKey));
    }
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(arg == "DIR" ? dir.path().string() : arg);
    const Ran ran = runScores(args);
    EXPECT_EQ(ran.code, c.code) << ran.err;
    if (c.code == 0) {
      // The text and the page have their own tests above; comparing with the same functions here
      // checks which table and which form the command picked.
      EXPECT_EQ(ran.out, c.html ? leagueScoresHtml(fixtureTable(), 2)
                                : leagueScoresText(fixtureTable(), 2));
    } else {
      // On failure the standard output stays empty, so output sent to a file holds no message in
      // place of a table.
      EXPECT_EQ(ran.out, "");
    }
    if (c.errHas.empty()) {
      EXPECT_EQ(ran.err, "");
    } else {
      EXPECT_NE(ran.err.find(c.errHas), std::string::npos) << ran.err;
    }
  }
}

}  // namespace
}  // namespace vexlot
