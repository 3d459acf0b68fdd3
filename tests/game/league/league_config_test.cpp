// league.cfg: a board's and a hub's set-up read, and every problem named
// by its line.
#include "game/league/league_config.h"

#include <gtest/gtest.h>

namespace vexlot {
namespace {

// The public key of a seed whose 32 bytes are all fill. The same number gives the same key on
// every run, so expected values can be worked out again with keyText(1), and different numbers
// stand for different boards.
std::string keyText(uint8_t fill) {
  std::array<uint8_t, 32> seed{};
  seed.fill(fill);
  return publicKeyText(keyPairFromSeed(seed).publicKey);
}

std::string boardFile() {
  return "# the board's side of the demo league\n"
         "league demo\n"
         "role board\n"
         "board 2\n"
         "address 1:1/2\n"
         "hub 1:1/1\n"
         "hub-key " + keyText(1) + "\n"
         "outbound /var/spool/binkd/outbound\n"
         "inbound /var/spool/binkd/inbound\n"
         "\n"
         "ansi-bulletin league.ans   # beside topten.ans\n"
         "text-bulletin league.txt\n";
}

std::string hubFile() {
  return "league demo\n"
         "role hub\n"
         "board 1\n"
         "address 1:1/1\n"
         "outbound /var/spool/binkd/outbound\n"
         "inbound /var/spool/binkd/inbound\n"
         "member 1 1:1/1 " + keyText(1) + " \"Hub Board\"\n"
         "member 2 1:1/2 " + keyText(2) + " \"The #2 Board\"   # a comment after the name\n"
         "grace-hours 48\n"
         "flavour crash\n";
}

TEST(LeagueConfig, ReadsABoardsSetUp) {
  const LeagueConfigResult r = parseLeagueConfig(boardFile());
  // The message is evaluated only when the assertion fails, so front() is not called on an empty
  // list.
  ASSERT_TRUE(r.problems.empty()) << r.problems.front();
  ASSERT_TRUE(r.config);
  const LeagueConfig& c = *r.config;
  EXPECT_EQ(c.league, "demo");
  EXPECT_EQ(c.role, LeagueRole::kBoard);
  EXPECT_EQ(c.board, 2);
  EXPECT_EQ(c.address, (FtnAddress{1, 1, 2, 0}));
  EXPECT_EQ(c.hub, (FtnAddress{1, 1, 1, 0}));
  EXPECT_EQ(c.hubKey, parsePublicKey(keyText(1)));
  EXPECT_EQ(c.outbound, "/var/spool/binkd/outbound");
  EXPECT_EQ(c.inbound, "/var/spool/binkd/inbound");
  EXPECT_EQ(c.ansiBulletin, "league.ans");
  EXPECT_EQ(c.textBulletin, "league.txt");
  // The roster is the hub's alone; a board's set-up reads with none.
  EXPECT_TRUE(c.members.empty());
  EXPECT_EQ(c.graceHours, 72);  // the defaults
  EXPECT_EQ(c.flavour, Flavour::kHold);
  EXPECT_EQ(c.resendMinutes, 60);
}

TEST(LeagueConfig, ReadsAHubsRosterAndSettings) {
  const LeagueConfigResult r = parseLeagueConfig(hubFile() + "resend-minutes 15\n");
  ASSERT_TRUE(r.problems.empty()) << r.problems.front();
  const LeagueConfig& c = *r.config;
  EXPECT_EQ(c.role, LeagueRole::kHub);
  ASSERT_EQ(c.members.size(), 2u);
  // The hub is listed in its own roster, as board 1 at its own address.
  EXPECT_EQ(c.members[0], (LeagueMember{1, {1, 1, 1, 0}, *parsePublicKey(keyText(1)), "Hub Board"}));
  EXPECT_EQ(c.members[1].name, "The #2 Board");  // a # inside quotes is the name's
  EXPECT_EQ(c.graceHours, 48);
  EXPECT_EQ(c.flavour, Flavour::kCrash);
  EXPECT_EQ(c.resendMinutes, 15);
}

TEST(LeagueConfig, CrLfLinesAndAHashInsideAPathRead) {
  std::string text = boardFile();
  // 24 is the length of the path being replaced. A # inside a word belongs to the value, while in
  // this same file the one after blanks on the ansi-bulletin line starts a comment.
  text.replace(text.find("/var/spool/binkd/inbound"), 24, "/srv/in#1");
  std::string crlf;
  // Every line end becomes "\r\n". That league reads as plain "demo" afterwards shows that no '\r'
  // sticks to a value.
  for (const char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const LeagueConfigResult r = parseLeagueConfig(crlf);
  ASSERT_TRUE(r.config);
  EXPECT_EQ(r.config->inbound, "/srv/in#1");
  EXPECT_EQ(r.config->league, "demo");
}

// The file with one line replaced (1 is the first line).
std::string withLine(std::string text, size_t number, const std::string& line) {
  size_t from = 0;
  for (size_t n = 1; n < number; ++n) from = text.find('\n', from) + 1;
  // The '\n' itself is kept, so the lines after the replaced one keep their numbers.
  return text.replace(from, text.find('\n', from) - from, line);
}

TEST(LeagueConfig, NamesEachProblemByItsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> problems;
  };
  // Limits are tried just past the edge where it is cheap: a name of 41 characters against 40, and
  // 0 for resend-minutes, which starts at 1 while grace-hours accepts 0. The empty file is not
  // told that hub, hub-key or member lines are missing, because which of them are needed depends
  // on a role it never gave.
  const Case cases[] = {
      // A role not known asks for neither role's settings.
      {"a role misspelt", withLine(boardFile(), 3, "role bored"),
       {"line 3: role is \"bored\", not board or hub"}},
      {"an unknown setting", withLine(boardFile(), 4, "bord 2"),
       {"line 4: \"bord\" is no setting of league.cfg", "board is not set"}},
      {"a setting twice", boardFile() + "league other\n",
       {"line 13: league is set again (first at line 2)"}},
      // A wrong value is told once, not again as a setting missing.
      {"no value", withLine(boardFile(), 8, "outbound   # later"),
       {"line 8: outbound has no value"}},
      {"a board number that is none", withLine(boardFile(), 4, "board 02"),
       {"line 4: board is \"02\", not a number from 1 to 65535"}},
      {"a league name with a blank", withLine(boardFile(), 2, "league demo league"),
       {"line 2: league is \"demo league\", not 1 to 40 letters, digits, '.', '-' or '_'"}},
      {"a league name that is a folder", withLine(boardFile(), 2, "league .."),
       {"line 2: league is \"..\", not 1 to 40 letters, digits, '.', '-' or '_'"}},
      {"an address with a domain", withLine(boardFile(), 5, "address 1:1/2@fidonet"),
       {"line 5: address is \"1:1/2@fidonet\", not an address zone:net/node"}},
      {"a hub key cut short", withLine(boardFile(), 7, keyText(1).substr(0, 30).insert(0, "hub-key ")),
       {"line 7: hub-key is not a public key (vexlot-ed25519:...)"}},
      {"grace too long", boardFile() + "grace-hours 9000\n",
       {"line 13: grace-hours is \"9000\", not a number from 0 to 8760"}},
      {"a re-send interval of none", boardFile() + "resend-minutes 0\n",
       {"line 13: resend-minutes is \"0\", not a number from 1 to 10080"}},
      {"an unknown flavour", boardFile() + "flavour direct\n",
       {"line 13: flavour is \"direct\", not hold, crash or normal"}},
      {"a board with a roster", boardFile() + "member 3 1:1/3 " + keyText(3) + " \"Three\"\n",
       {"member lines belong in the hub's league.cfg, not a board's"}},
      {"a hub without its own member line", withLine(hubFile(), 7, "# no line of board 1"),
       {"the hub needs a member line of its own board (1)"}},
      {"a hub whose own member line has another address", withLine(hubFile(), 4, "address 1:1/9"),
       {"member 1 is at 1:1/1, but this board's address is 1:1/9"}},
      {"a hub given a hub", hubFile() + "hub 1:1/9\n",
       {"hub is a board's setting: the hub is this board"}},
      {"a member twice", hubFile() + "member 2 1:1/3 " + keyText(3) + " \"Again\"\n",
       {"line 11: member 2 is listed twice"}},
      {"an address twice", hubFile() + "member 3 1:1/2 " + keyText(3) + " \"Again\"\n",
       {"line 11: member address 1:1/2 is listed twice"}},
      {"a member without quotes", hubFile() + "member 3 1:1/3 " + keyText(3) + " Three\n",
       {"line 11: member needs: number, address, public key, \"name\" in double quotes"}},
      {"a member's name too long",
       hubFile() + "member 3 1:1/3 " + keyText(3) + " \"" + std::string(41, 'x') + "\"\n",
       {"line 11: member's name must be 1 to 40 characters without a double quote"}},
      {"a control byte in a member's name",
       hubFile() + "member 3 1:1/3 " + keyText(3) + " \"Thr\x1b[2Jee\"\n",
       {"line 11: member's name holds a control character"}},
      {"an empty file", "",
       {"league is not set", "role is not set", "board is not set", "address is not set",
        "outbound is not set", "inbound is not set"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LeagueConfigResult r = parseLeagueConfig(c.text);
    // One problem is enough to withhold the configuration, so a caller cannot go on with a
    // half-read one.
    EXPECT_FALSE(r.config);
    EXPECT_EQ(r.problems, c.problems);
  }
}

}  // namespace
}  // namespace vexlot
