// vexcfg --check on configuration files in a folder of their own: what the
// door will make of each line, and whether it would start at all.
#include "config/vexcfg_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/league_folder.h"
#include "support/temp_dir.h"

namespace vexcfg {
namespace {

using vexlot::testing::TempDir;

// The real file system, with a made-up environment: PCBNODE is 3.
Surroundings surroundings() {
  Surroundings around = realSurroundings();
  around.environment = [](const char* name) -> const char* {
    return std::string_view(name) == "PCBNODE" ? "3" : nullptr;
  };
  return around;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(VexcfgCheck, ReportsEachConfigurationAsTheDoorReadsIt) {
  struct Case {
    const char* name;
    std::string text;
    bool doorStarts;
    std::vector<std::string> reportHas;
    std::vector<std::string> reportLacks = {};
  };
  const Case cases[] = {
      {"good, drop file there in another letter case",
       crlf({"node3/DOOR.SYS", "My BBS", "Joe", "Sysop", "25", "bull/v.ans", "v.asc", "1"}),
       true,
       {"Configuration file node1.cfg: 8 lines\n", "Line 1, drop file: node3/DOOR.SYS\n",
        "  kind: DOOR.SYS\n", "  there now, as node3/door.sys\n", "Line 2, BBS name: My BBS\n",
        "  the door names the sysop \"Joe Sysop\"\n", "Line 5, turns a day: 25\n",
        "Line 6, ANSI bulletin: bull/v.ans\n  its folder is there: bull\n",
        "Line 7, text bulletin: v.asc\n  its folder is there: .\n",
        "Line 8, make-up games a day: 1\n", "The door will start with this configuration.\n"},
       {"warning", "error"}},
      {"placeholders expanded from the environment",
       crlf({"node%PCBNODE%/door.sys", "B", "J", "S", "25", "v.ans", "v.asc", "0"}),
       true,
       {"Line 1, drop file: node%PCBNODE%/door.sys\n",
        "  with the placeholders from the environment: node3/door.sys\n", "  there now\n"}},
      {"missing drop file: only a warning, the board writes it per call",
       crlf({"node3/DOOR32.SYS", "B", "J", "S", "25", "v.ans", "v.asc", "0"}),
       true,
       {"  kind: DOOR32.SYS\n", "  warning: not there now (the board writes it for each call)\n",
        "The door will start with this configuration (1 warning).\n"}},
      // No board can write the file there, so the door never finds one.
      {"the drop file's folder is not there",
       crlf({"node9/DOOR32.SYS", "B", "J", "S", "25", "v.ans", "v.asc", "0"}),
       false,
       {"Line 1, drop file: node9/DOOR32.SYS\n  kind: DOOR32.SYS\n"
        "  error: its folder is not there: no board can write the drop file there\n",
        "The door would refuse to start with this configuration.\n"},
       {"warning"}},
      {"a folder named as the drop file",
       crlf({"bull/DOOR.SYS", "B", "J", "S", "25", "v.ans", "v.asc", "0"}),
       false,
       {"  kind: DOOR.SYS\n  error: that is a folder, not a file: no board can write the drop "
        "file there, and the door cannot read it\n"}},
      {"unknown kind",
       crlf({"node3/drop.txt", "B", "J", "S", "25", "v.ans", "v.asc", "0"}),
       false,
       {"  error: no known kind: the door will refuse to start\n",
        "The door would refuse to start with this configuration.\n"}},
      {"empty drop file line",
       crlf({"", "B", "J", "S", "25", "v.ans", "v.asc", "0"}),
       false,
       {"Line 1, drop file: \n  error: no known kind"}},
      {"short of the door's four lines",
       crlf({"node3/DOOR.SYS", "B"}),
       false,
       {"Line 2, BBS name: B\n", "  error: the file ends after line 2: the door needs 8 lines\n"},
       {"Line 3"}},
      {"the door's lines but not the game's",
       crlf({"node3/DOOR.SYS", "B", "J", "S", "25", "v.ans"}),
       false,
       {"Line 4, sysop's last name: S\n",
        "  error: the file ends after line 6: the door needs 8 lines\n"},
       {"Line 5, turns"}},
      {"empty file", "", false, {"node1.cfg: 0 lines\n", "the file ends after line 0"}},
      {"numbers as the game takes them, bare LF line ends",
       "node3/DOOR.SYS\nB\nJ\nS\nmany\nv.ans\nv.asc\n2.5\n",
       true,
       {"Line 5, turns a day: 25 (the line reads \"many\")\n",
        "Line 8, make-up games a day: 2.5\n"}},
      {"turns cut to whole ones, a quoted field",
       crlf({"node3/DOOR.SYS", "B", "J", "S", "10.7", "\"v,1.ans\"", "v.asc", "0"}),
       true,
       {"Line 5, turns a day: 10 (the line reads \"10.7\")\n", "Line 6, ANSI bulletin: v,1.ans\n"}},
      {"a bulletin whose folder is not there, and one with no path",
       crlf({"node3/DOOR.SYS", "B", "J", "S", "25", "gone/v.ans", "", "0"}),
       true,
       {"Line 6, ANSI bulletin: gone/v.ans\n  warning: its folder is not there now",
        "Line 7, text bulletin: \n  warning: no path",
        "The door will start with this configuration (2 warnings).\n"}},
      // The game's write of the bulletin fails at the end of every visit.
      {"a bulletin that is a folder",
       crlf({"node3/DOOR.SYS", "B", "J", "S", "25", "bull", "BULL/Sub", "0"}),
       false,
       {"Line 6, ANSI bulletin: bull\n  error: that is a folder, not a file: the game cannot "
        "write this bulletin, and every visit would end with exit 1\n",
        "Line 7, text bulletin: BULL/Sub\n  error: that is a folder",
        "The door would refuse to start with this configuration.\n"},
       {"its folder is there"}},
      {"GTUSER.BBS: port and node before the game's lines",
       crlf({"node3/GTUSER.BBS", "B", "J", "S", "2", "0", "30", "v.ans", "v.asc", "1"}),
       true,
       {"  GTUSER.BBS takes the port and the node from the next two lines\n", "Line 5, port: 2\n",
        "Line 6, node: 1 (the line reads \"0\")\n", "Line 7, turns a day: 30\n",
        "Line 8, ANSI bulletin: v.ans\n", "Line 10, make-up games a day: 1\n",
        "The door will start"}},
      {"GTUSER.BBS in the eight lines vexcfg writes: the game runs short",
       crlf({"node3/GTUSER.BBS", "B", "J", "S", "25", "v.ans", "v.asc", "0"}),
       false,
       {"Line 5, port: 25\n", "Line 6, node: 1 (the line reads \"v.ans\")\n",
        "  error: the file ends after line 8: the door needs 10 lines\n"}},
      {"GTUSER.BBS with only the door's lines: port and node default, the game runs short",
       crlf({"node3/GTUSER.BBS", "B", "J", "S"}),
       false,
       {"Line 5, port: 1 (the line is missing)\n", "Line 6, node: 1 (the line is missing)\n",
        "the door needs 10 lines"}},
      {"lines past the game's",
       crlf({"node3/DOOR.SYS", "B", "J", "S", "25", "v", "w", "0", "x"}),
       true,
       {"  lines from 9 on are not read\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories("node3");
    std::filesystem::create_directories("bull/sub");
    std::filesystem::create_directories("bull/DOOR.SYS");
    TempDir::write("node3/door.sys", "");
    TempDir::write("node1.cfg", c.text);
    const CheckReport report = checkConfigurationFile("node1.cfg", surroundings());
    EXPECT_EQ(report.doorStarts, c.doorStarts) << report.text;
    EXPECT_EQ(report.exitCode(), c.doorStarts ? 0 : 1);
    for (const std::string& has : c.reportHas)
      EXPECT_NE(report.text.find(has), std::string::npos) << "no \"" << has << "\" in\n"
                                                          << report.text;
    for (const std::string& lacks : c.reportLacks)
      EXPECT_EQ(report.text.find(lacks), std::string::npos) << report.text;
  }
}

TEST(VexcfgCheck, AFileTheDoorCannotReadIsARefusal) {
  TempDir dir;
  std::filesystem::create_directories("folder.cfg");
  TempDir::write("Node2.CFG", crlf({"DOOR.SYS", "B", "J", "S", "25", "v.ans", "v.asc", "0"}));
  struct Case {
    const char* name;
    const char* path;
    bool doorStarts;
    std::string reportHas;
  };
  const Case cases[] = {
      {"no such file", "none.cfg", false, "  error: cannot be read: error 53"},
      {"a folder", "folder.cfg", false, "  error: cannot be read: error 75"},
      {"found in another letter case, as the door finds it", "node2.cfg", true, "8 lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckReport report = checkConfigurationFile(c.path, surroundings());
    EXPECT_EQ(report.doorStarts, c.doorStarts) << report.text;
    EXPECT_NE(report.text.find(c.reportHas), std::string::npos) << report.text;
    if (!c.doorStarts) {
      EXPECT_NE(report.text.find("The door would refuse to start"), std::string::npos);
    }
  }
}

// The game folder's league beside the configuration: each problem of
// league.cfg and league.key is an error (exit 1), though the door starts
// and plays without the league; without league.cfg nothing is said of it.
TEST(VexcfgCheck, ReportsTheLeagueBesideTheConfiguration) {
  namespace fs = std::filesystem;
  const auto writeBoard = [](const fs::path& game) {
    vexlot::testing::writeLeagueFiles(vexlot::testing::boardSetUp(game));
  };
  const std::string configuration = crlf({"DOOR.SYS", "B", "J", "S", "25", "v.ans", "v.asc", "0"});
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> setUp;
    bool leagueWorks;
    std::vector<std::string> reportHas;
  };
  const Case cases[] = {
      {"a board's league",
       writeBoard,
       true,
       {"League file ", "/game/league.cfg:\n  board 2 in the league demo\nLeague key ",
        "/game/league.key:\n  there, readable by its owner only\n",
        "The door will start with this configuration (1 warning).\n"}},
      {"league.cfg with problems, and no key",
       [&](const fs::path& game) {
         writeBoard(game);
         std::string config = TempDir::read(game / "league.cfg") + "grace-hours soon\n";
         config.replace(config.find("role board"), 10, "role bored");
         TempDir::write(game / "league.cfg", config);
         fs::remove(game / "league.key");
       },
       false,
       {"/game/league.cfg:\n  error: line 2: role is \"bored\", not board or hub\n"
        "  error: line 9: grace-hours is \"soon\", not a number from 0 to 8760\n",
        "/game/league.key:\n  error: ",
        "/game/league.key is missing: make the board's key with "
        "\"vexlot league key\"\n",
        "The door will start with this configuration (1 warning), but the game will play "
        "without the league.\n"}},
      {"a key others may read",
       [&](const fs::path& game) {
         writeBoard(game);
         fs::permissions(game / "league.key", fs::perms::group_read, fs::perm_options::add);
       },
       false,
       {"/game/league.key:\n  error: ", "chmod 600"}},
      {"a hub whose own member line has another key",
       [](const fs::path& game) {
         // The hub's league.cfg, with the board's key in league.key.
         vexlot::LeagueSetUp hub = vexlot::testing::hubSetUp(game);
         hub.keys = vexlot::testing::boardKeyPair();
         vexlot::testing::writeLeagueFiles(hub);
       },
       false,
       {"  the hub of the league demo, 3 boards in its roster\n",
        "  there, readable by its owner only\n  error: ", "lists board 1 with another key than "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories("game");
    TempDir::write("game/node1.cfg", configuration);
    c.setUp(dir.path() / "game");
    const CheckReport report = checkConfigurationFile("game/node1.cfg", surroundings());
    EXPECT_TRUE(report.doorStarts);
    EXPECT_EQ(report.leagueWorks, c.leagueWorks) << report.text;
    EXPECT_EQ(report.exitCode(), c.leagueWorks ? 0 : 1);
    for (const std::string& has : c.reportHas)
      EXPECT_NE(report.text.find(has), std::string::npos) << "no \"" << has << "\" in\n"
                                                          << report.text;
  }

  // No league.cfg: the report as it always was.
  TempDir dir;
  TempDir::write("node1.cfg", configuration);
  TempDir::write("league.key", "a key without a league is nobody's business");
  const CheckReport report = checkConfigurationFile("node1.cfg", surroundings());
  EXPECT_EQ(report.text, checkConfigurationText("node1.cfg", configuration, surroundings()).text);
  EXPECT_EQ(report.text.find("League"), std::string::npos) << report.text;
  EXPECT_EQ(report.exitCode(), 0);
}

}  // namespace
}  // namespace vexcfg
