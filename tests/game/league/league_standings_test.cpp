// What the league shows of the hub's table: places, boards, this board's
// players marked, the caller's place, and names from other boards that
// could break a bulletin or a caller's screen.
#include "game/league/league_standings.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/league_folder.h"

namespace vexlot {
namespace {

using testing::demoTable;

// Only text closed by CR LF is returned. If anything follows the last pair, at stops short of the
// end and the check below fails. A lone CR or LF stays inside its line, where the tests' search
// for control bytes finds it.
std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(bytes.substr(at, end - at));
  EXPECT_EQ(at, bytes.size()) << "every line ends with CR LF";
  return out;
}

// The bulletin without the colour sequences it writes itself.
std::string withoutColours(const std::string& ansi) {
  // Only sequences of digits and semicolons ending in 'm' are removed. Another escape, such as ESC
  // [2J from a player's name, stays in the text and is caught by the checks on control bytes.
  return std::regex_replace(ansi, std::regex("\x1b\\[[0-9;]*m"), "");
}

// A plain bulletin's place lines (from line 10), as the board shows them.
std::vector<std::string> placeLines(const LeagueTable& table, int32_t ownBoard) {
  std::vector<std::string> lines = crlfLines(plainLeagueBulletin(table, ownBoard));
  return std::vector<std::string>(lines.begin() + 9, lines.begin() + 19);
}

std::string blanks(size_t n) {
  return std::string(n, ' ');
}

TEST(LeagueStandings, BulletinPlacesFromTablesOfCases) {
  struct Case {
    const char* name;
    std::vector<Standing> standings;
    std::vector<std::string> places;  // the first lines from line 10, the rest blank
    std::string line21;               // this board's best, when out of the first ten
    std::string line22;
  };
  const std::string star = "* plays on Tin Can BBS";
  // A place line is 78 columns: 8 for the place, 1 for the mark, 20 for the name, a blank, and 48
  // shared by the board and the right-aligned amount. "Far Board" and "$2,000,000" take 19 of
  // those, which leaves 29 blanks. Equal bankrolls are numbered on, so the three players with 700
  // are 2nd, 3rd and 4th. The line explaining the star is expected only when a player of this
  // board is marked.
  const std::vector<Case> cases = {
      {"highest first, each with its board, this board's marked",
       {{"Ada Lovelace", 2, 1250000, 3}, {"Grace Hopper", 3, 2000000, 4}, {"Hubert", 1, 5, 1}},
       {"    1 -  Grace Hopper         Far Board" + blanks(29) + "$2,000,000",
        "    2 - *Ada Lovelace         Tin Can BBS" + blanks(27) + "$1,250,000",
        "    3 -  Hubert               Hub Board" + blanks(37) + "$5"},
       "",
       blanks(8) + star},
      {"equal bankrolls take the next places in the hub's order, as the scoreboard numbers",
       {{"Bo", 3, 700, 1}, {"Al", 2, 900, 1}, {"Cy", 1, 700, 1}, {"Di", 2, 700, 1}},
       {"    1 - *Al                   Tin Can BBS" + blanks(33) + "$900",
        "    2 -  Bo                   Far Board" + blanks(35) + "$700",
        "    3 -  Cy                   Hub Board" + blanks(35) + "$700",
        "    4 - *Di                   Tin Can BBS" + blanks(33) + "$700"},
       "",
       blanks(8) + star},
      {"control bytes, ESC and display codes from another board shown as '?'",
       {{"\x1b[2J\x07Zed\x7f", 3, 10, 1}, {"|08Pipe@USER@", 3, 5, 1}},
       {"    1 -  ?[2J?Zed?            Far Board" + blanks(36) + "$10",
        "    2 -  ?08Pipe?USER?        Far Board" + blanks(37) + "$5"},
       "",
       ""},
      {"a long name and a huge bankroll keep the columns",
       {{std::string(40, 'N'), 3, 999999999999999999, 9}, {"Al", 2, 1, 1}},
       {"    1 -  " + std::string(20, 'N') + " Far Board" + blanks(15) +
            "$999,999,999,999,999,999",
        "    2 - *Al                   Tin Can BBS" + blanks(35) + "$1"},
       "",
       blanks(8) + star},
      {"a board the roster lacks goes by its number",
       {{"Stray", 7, 3, 1}},
       {"    1 -  Stray                Board 7" + blanks(39) + "$3"},
       "",
       ""},
      {"an empty table says so",
       {},
       {blanks(6) + std::string(kNoLeaguePlayers)},
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LeagueTable table = demoTable(c.standings);
    std::vector<std::string> places = c.places;
    // The places not given become empty strings, so an unused line has to be truly empty, without
    // trailing blanks.
    places.resize(10);
    EXPECT_EQ(placeLines(table, 2), places);
    const std::vector<std::string> plain = crlfLines(plainLeagueBulletin(table, 2));
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(plain.size(), 23u);
    EXPECT_EQ(plain[20], c.line21);
    EXPECT_EQ(plain[21], c.line22);
    for (const std::string& line : plain) {
      EXPECT_LE(line.size(), 78u) << line;
      // The cast matters where char is signed: without it, bytes from 128 up would be negative and
      // count as control bytes.
      for (const char ch : line)
        EXPECT_FALSE(static_cast<unsigned char>(ch) < 32 || ch == 127) << "in " << line;
    }
    // The ANSI bulletin holds the same text; its only escapes are its colours.
    const std::string ansi = ansiLeagueBulletin(table, 2);
    std::vector<std::string> ansiText = crlfLines(withoutColours(ansi));
    // One line more than the plain bulletin: the last holds nothing but the colour reset, so it is
    // empty once the colours are gone.
    ASSERT_EQ(ansiText.size(), 24u);
    for (size_t i = 0; i < plain.size(); ++i) {
      // The ANSI form may fill a line with blanks that the plain form leaves off, so they are
      // stripped before the two are compared.
      std::string line = ansiText[i];
      while (!line.empty() && line.back() == ' ') line.pop_back();
      EXPECT_EQ(line, plain[i]);
    }
    EXPECT_EQ(ansiText[23], "");
    EXPECT_TRUE(ansi.ends_with("\x1b[0m\r\n"));
    // CR and LF are allowed here because the text has not been split into lines.
    for (const char ch : withoutColours(ansi))
      EXPECT_FALSE((static_cast<unsigned char>(ch) < 32 && ch != '\r' && ch != '\n') || ch == 127);
  }
}

// The headings are centred on 80 columns: "LEAGUE TOP TEN" has 14 letters and blanks, so (80 - 14)
// / 2 = 33 blanks come before it. The league's name is shown in capitals.
TEST(LeagueStandings, TheHeadingsNameTheLeagueTheWeekItsStateAndTheTablesTime) {
  LeagueTable table = demoTable({{"Al", 2, 1, 1}});
  table.state = TableState::kFinal;
  const std::vector<std::string> plain = crlfLines(plainLeagueBulletin(table, 2));
  EXPECT_EQ(plain[2], blanks(33) + "LEAGUE TOP TEN");
  EXPECT_EQ(plain[4], blanks(32) + "-=-=  DEMO  =-=-");
  EXPECT_EQ(plain[6], blanks(13) + "Week 2027-W01, final, table of 2027-01-04 12:00:00 UTC");
  const std::string ansi = ansiLeagueBulletin(table, 2);
  // 1;32;40 is bright green on black. The colour starts right before the star, so mark and name
  // are coloured together.
  EXPECT_NE(ansi.find("\x1b[1;32;40m*Al"), std::string::npos) << "this board's players in green";
}

TEST(LeagueStandings, ThisBoardsBestBelowTheFirstTenHasALineOfItsOwn) {
  std::vector<Standing> standings;
  for (int i = 0; i < 12; ++i) standings.push_back({"P" + std::to_string(i), 3, 1000 - i, 1});
  standings.push_back({"Ours", 2, 1, 1});
  const std::vector<std::string> plain =
      crlfLines(plainLeagueBulletin(demoTable(standings), 2));
  EXPECT_EQ(plain[18], "   10 -  P9                   Far Board" + blanks(35) + "$991");
  EXPECT_EQ(plain[20], "   13 - *Ours                 Tin Can BBS" + blanks(35) + "$1");
}

// 11, 12 and 13 take "th" in spite of their last digit, and so does 111, while 21, 22 and 101
// follow it. Thousands are grouped with commas.
TEST(LeagueStandings, PlacesInWords) {
  const std::pair<size_t, const char*> cases[] = {
      {1, "1st"},    {2, "2nd"},    {3, "3rd"},    {4, "4th"},    {11, "11th"},
      {12, "12th"},  {13, "13th"},  {21, "21st"},  {22, "22nd"},  {101, "101st"},
      {111, "111th"}, {1000, "1,000th"}, {1100000, "1,100,000th"},
  };
  for (const auto& [place, text] : cases) EXPECT_EQ(ordinalText(place), text);
}

TEST(LeagueStandings, TheCallersPlace) {
  std::vector<Standing> standings;
  for (int i = 0; i < 3456; ++i) standings.push_back({"P" + std::to_string(i), 3, 5000 - i, 1});
  // P11 has 5000 - 11 = 4989, so the twelve players P0 to P11 come before her. She is put in at
  // index 40, which as a place would be 41st, so the answer cannot come from where she was
  // inserted. With her the table has 3456 + 1 = 3457 players.
  standings.insert(standings.begin() + 40, {"Ada Lovelace", 2, 4989, 1});
  // Equal to P11's bankroll and after it in the hub's order: 13th.
  const LeagueTable big = demoTable(standings);
  struct Case {
    const char* name;
    // Null stands for no table having come yet, which gets a line of its own.
    const LeagueTable* table;
    std::string league;
    // Without a caller's name the answer is the same as for a name the table lacks.
    std::optional<std::string_view> caller;
    std::string line;
  };
  // Her name is in this table under board 3 only. Asked as board 2 she is not found, since a
  // player is known by name and board together.
  const LeagueTable other = demoTable({{"Ada Lovelace", 3, 9, 1}});
  // With the league's 40 letters the last line would be 37 + 40 + 7 = 84 characters, too long for
  // 80 columns, so the name goes and the place stays.
  const std::vector<Case> cases = {
      {"in the table", &big, "demo", "Ada Lovelace", "You are 13th of 3,457 players in the demo league"},
      {"the only one", &other, "demo", std::nullopt, "You are not in the hub's table of the demo league yet."},
      {"the name on another board is someone else", &other, "demo", "Ada Lovelace",
       "You are not in the hub's table of the demo league yet."},
      {"no table yet", nullptr, "demo", "Ada Lovelace", "No league table has come from the hub yet."},
      {"a long league name is left out rather than wrapped", &big, std::string(40, 'x'),
       "Ada Lovelace", "You are 13th of 3,457 players in the league"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(callerPlaceLine(c.table, c.league, 2, c.caller), c.line);
  }
  // Asked as board 3, the same table does find her, and a single player is counted in the
  // singular.
  EXPECT_EQ(callerPlaceLine(&other, "demo", 3, "Ada Lovelace"),
            "You are 1st of 1 player in the demo league");
}

}  // namespace
}  // namespace vexlot
