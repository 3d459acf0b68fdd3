// The two top-ten bulletins: their exact lines, their columns, and the files
// they replace.
#include "game/contest/bulletins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/os/errors.h"
#include "door/os/files.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using quorel::splitLines;
using testing::GameFixture;
using testing::TempDir;

const std::string E = "\x1b";

PlayerRecord player(std::string name, std::string bankrollText) {
  return {.name = std::move(name),
          .lastPlayDate = "12-21-2026",
          .bankrollText = std::move(bankrollText),
          .bankroll = 1,
          .gamesThisWeek = 1};
}

// `count` players, "Player 1" to "Player <count>", each with $1,000.
std::vector<PlayerRecord> numbered(int count) {
  std::vector<PlayerRecord> players;
  for (int i = 1; i <= count; ++i)
    players.push_back(player("Player " + std::to_string(i), "1,000"));
  return players;
}

// What a terminal shows of a line: the line without its colour sequences.
std::string shown(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b') {
      while (i < line.size() && line[i] != 'm') ++i;
      continue;
    }
    out += line[i];
  }
  return out;
}

std::vector<std::string> linesOf(const std::string& file) {
  EXPECT_TRUE(file.ends_with("\r\n"));
  EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1) << "every line ends in CR LF";
  return splitLines(file);
}

const std::vector<std::string> kAnsiHeadings = {
    "",
    "",
    "         " + E + "[1;35m                           TOP TEN",
    "",
    "         " + E + "[1;31;40m                    -=-=  SCOREBOARD =-=-",
    "",
    "         " + E + "[1;34m                         VEXLOT SLOTS",
    E + "[1;37;40m",
    "",
};

TEST(AnsiBulletin, WithNoPlayersItIsHeadingsFourteenEmptyLinesAndTheReset) {
  std::vector<std::string> expected = kAnsiHeadings;
  expected.insert(expected.end(), 14, "");
  expected.push_back(E + "[0m");
  EXPECT_EQ(linesOf(ansiBulletin({})), expected);
}

TEST(AnsiBulletin, AlwaysTwentyFourLinesWithTheTopTenOnly) {
  for (const int count : {1, 9, 10, 11, 40}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> lines = linesOf(ansiBulletin(numbered(count)));
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), kAnsiHeadings);
    const int places = std::min(count, 10);
    for (int i = 0; i < 14; ++i) {
      const std::string& line = lines[static_cast<size_t>(9 + i)];
      if (i < places)
        EXPECT_NE(line.find("Player " + std::to_string(i + 1) + " "), std::string::npos) << line;
      else
        EXPECT_EQ(line, "") << "filler line " << i;
    }
    EXPECT_EQ(lines.back(), E + "[0m");
  }
}

TEST(AnsiBulletin, PlaceLines) {
  std::vector<PlayerRecord> players = numbered(10);
  players[0] = player("Ada Lovelace", "12,500,000");
  players[8] = player("Bo", "7");
  players[9] = player("Grace Hopper", "500,000");
  const std::vector<std::string> lines = linesOf(ansiBulletin(players));

  struct Case {
    const char* name;
    size_t place;
    std::string line;
  };
  const Case cases[] = {
      {"place 1", 1,
       std::string(15, ' ') + E + "[1;31;40m 1 - " + E + "[1;36;40mAda Lovelace" +
           std::string(23, ' ') + E + "[1;33m$12,500,000"},
      {"a short name and amount get the longest fill", 9,
       std::string(15, ' ') + E + "[1;31;40m 9 - " + E + "[1;36;40mBo" + std::string(42, ' ') + E +
           "[1;33m$7"},
      {"place 10 is indented by one blank less", 10,
       std::string(14, ' ') + E + "[1;31;40m 10 - " + E + "[1;36;40mGrace Hopper" +
           std::string(26, ' ') + E + "[1;33m$500,000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& line = lines[8 + c.place];
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(shown(line).size(), 66u) << "every amount ends in column 66";
    EXPECT_EQ(shown(line).find('-'), 18u) << "the dashes line up in column 19";
  }
}

TEST(AnsiBulletin, ANameAndAmountTooLongForTheLineKeepOneBlankBetweenThem) {
  struct Case {
    const char* name;
    std::string playerName;
    std::string amount;
    size_t blanks;
  };
  const Case cases[] = {
      {"45 characters together fill with none", std::string(36, 'n'), "1,000,000", 0},
      {"46 would need -1", std::string(37, 'n'), "1,000,000", 1},
      {"far too long", std::string(60, 'n'), "1,000,000,000", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = linesOf(ansiBulletin({player(c.playerName, c.amount)}))[9];
    EXPECT_NE(line.find(c.playerName + std::string(c.blanks, ' ') + E + "[1;33m$" + c.amount),
              std::string::npos)
        << line;
  }
}

TEST(PlainBulletin, HeadingsAndPlaces) {
  const std::vector<PlayerRecord> players = {player("Ada Lovelace", "12,500,000"),
                                             player("Bo", "7")};
  const std::vector<std::string> expected = {
      "",
      "",
      "                                 TOP TEN",
      "",
      "                          -=-=  SCOREBOARD =-=-",
      "",
      "                               VEXLOT SLOTS",
      "",
      "",
      std::string(14, ' ') + "Ada Lovelace  " + std::string(14, ' ') + "$12,500,000",
      std::string(14, ' ') + "Bo            " + std::string(14, ' ') + "$7",
      "",
  };
  EXPECT_EQ(linesOf(plainBulletin(players)), expected);
}

TEST(PlainBulletin, NamesAreCutToThirteenAndTheDollarStaysInColumn43) {
  struct Case {
    const char* name;
    std::string playerName;
    std::string shownName;
  };
  const Case cases[] = {
      {"thirteen characters are kept", "Thirteen Char", "Thirteen Char"},
      {"fourteen are cut", "Fourteen Chars", "Fourteen Char"},
      {"a long name is cut", "Mary ann van Dyke-Lovelace", "Mary ann van "},
      {"an empty name", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = linesOf(plainBulletin({player(c.playerName, "999")}))[9];
    EXPECT_EQ(line.substr(14, c.shownName.size()), c.shownName) << "the name from column 15";
    EXPECT_EQ(line.find('$'), 42u) << line;
    EXPECT_EQ(line.substr(14 + c.shownName.size(), 42 - 14 - c.shownName.size()),
              std::string(42 - 14 - c.shownName.size(), ' '));
  }
}

TEST(PlainBulletin, TopTenOnlyAndNoFillerLines) {
  for (const int count : {0, 3, 10, 25}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> lines = linesOf(plainBulletin(numbered(count)));
    const size_t places = static_cast<size_t>(std::min(count, 10));
    ASSERT_EQ(lines.size(), 9 + places + 1);
    if (places > 0) {
      EXPECT_NE(lines[8 + places].find("Player " + std::to_string(places)), std::string::npos);
    }
    EXPECT_EQ(lines.back(), "");
  }
}

struct BulletinsWriter : ::testing::Test {
  TempDir dir;
  GameFixture f;
  BulletinsWriter() {
    f.game.ansiBulletinPath = "top.ans";
    f.game.plainBulletinPath = "top.asc";
    f.game.players = numbered(12);
  }
};

TEST_F(BulletinsWriter, ReplacesBothFilesWithTheBuiltBytes) {
  TempDir::write("top.ans",
                 "an old bulletin that was longer than the new one " + std::string(4000, 'x'));
  TempDir::write("top.asc", "old");
  BULLETINS(f.game);
  EXPECT_EQ(TempDir::read("top.ans"), ansiBulletin(f.game.players));
  EXPECT_EQ(TempDir::read("top.asc"), plainBulletin(f.game.players));
  EXPECT_EQ(f.game.players[0].name, "Player 1") << "the table is not changed";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"top.ans", "top.asc"})) << "no temporary files left";
}

TEST_F(BulletinsWriter, AFileThatCannotBeWrittenGoesToGameerrorAndLeavesTheOldOneWhole) {
  struct Case {
    const char* name;
    std::string ansiPath, plainPath;
    std::string error;
    bool ansiWritten;
  };
  const Case cases[] = {
      {"the ANSI file in a directory that does not exist", "nowhere/top.ans", "top.asc",
       "Error =  76", false},
      {"the plain file in one", "top.ans", "nowhere/top.asc", "Error =  76", true},
      {"an empty path", "", "top.asc", "Error =  64", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture g;
    g.game.players = numbered(3);
    g.game.ansiBulletinPath = c.ansiPath;
    g.game.plainBulletinPath = c.plainPath;
    TempDir::write("top.ans", "old ansi");
    TempDir::write("top.asc", "old plain");
    try {
      BULLETINS(g.game);
      ADD_FAILURE() << "BULLETINS went on";
    } catch (const quorel::ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 1);
    }
    EXPECT_NE(g.screen.rowText(1).find(c.error), std::string::npos) << g.screen.rowText(1);
    EXPECT_EQ(g.link.sent(), "") << "the error is the sysop's, not the caller's";
    EXPECT_EQ(TempDir::read("top.ans") == "old ansi", !c.ansiWritten);
    EXPECT_EQ(TempDir::read("top.asc"), "old plain") << "the plain file is never half done";
  }
}

}  // namespace
}  // namespace vexlot
