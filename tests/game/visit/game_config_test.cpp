// The game's four configuration lines, one field each, and what a missing,
// empty or odd line reads as.
#include "game/visit/game_config.h"

#include <gtest/gtest.h>

#include <string>

#include "door/os/errors.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

// An opening quote makes the field run to the next quote, or to the end of the line if there is
// none, and what follows is dropped. Without one, the first comma ends the field and a quote
// further on is an ordinary character.
TEST(OneField, EndsAtACommaUnlessQuoted) {
  const struct {
    const char* line;
    const char* field;
  } cases[] = {
      {"25", "25"},
      {"   /bbs/top.ans", "/bbs/top.ans"},
      {"/bbs/top.ans   ", "/bbs/top.ans   "},  // only blanks at the start are skipped
      {"C:\\BBS\\TOP,10.ANS", "C:\\BBS\\TOP"},
      {"\"C:\\BBS\\TOP,10.ANS\"", "C:\\BBS\\TOP,10.ANS"},
      {"  \"quoted\" and more", "quoted"},
      {"\"no closing quote, at all", "no closing quote, at all"},
      {"\"\"", ""},
      {",after a comma", ""},
      {"", ""},
      {"     ", ""},
      {"a \"quote\" inside", "a \"quote\" inside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(oneField(c.line), c.field);
  }
}

// The field is cut out first and then read as a number. Text that is no number gives the default,
// 25 turns or 0 make-up games, while a real 0 is kept. Turns are cut to whole numbers and held at
// 0 or above; the make-up allowance keeps its fraction.
TEST(GameSettings, TurnsAndMakeUpGamesReadAsNumbers) {
  const struct {
    const char* name;
    const char* turns;
    const char* makeUp;
    float turnsPerDay;
    float makeUpAllowance;
  } cases[] = {
      {"vexcfg's defaults", "25", "0", 25, 0},
      {"a field before a comma", "10,20", "3,4", 10, 3},
      {"blanks before the number", "   7", "  1", 7, 1},
      {"a fraction of a turn is dropped", "7.9", "1.5", 7, 1.5f},
      {"no negative turns", "-3", "0", 0, 0},
      {"empty lines read as vexcfg's defaults", "", "", 25, 0},
      {"words read as the defaults", "many", "some", 25, 0},
      {"0 turns is a number", "0", "0", 0, 0},
      {"a number in quotes", "\"12\"", "\"2\"", 12, 2},
      {"more turns than can be counted down are held",
       "99999999999999999999999999999999999999999999999999", "0", 16777216.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GameSettings s = settingsFromLines(c.turns, "a.ans", "a.txt", c.makeUp);
    EXPECT_EQ(s.turnsPerDay, c.turnsPerDay);
    EXPECT_EQ(s.makeUpAllowance, c.makeUpAllowance);
    // The cap is 2^24, up to which a float holds every whole number. Far above it, taking 1 away
    // would leave the same value and a countdown would never finish.
    EXPECT_EQ(s.turnsPerDay - 1 == s.turnsPerDay, false) << "every game counts down to its end";
  }
}

TEST(GameSettings, BulletinPathsStopAtAComma) {
  // The first path is unquoted and loses what follows its comma; the quotes keep the comma in the
  // second, even after a leading blank.
  const GameSettings s = settingsFromLines("25", "/bbs/top,ten.ans", " \"/bbs/a,b.txt\"", "0");
  EXPECT_EQ(s.ansiBulletinPath, "/bbs/top");
  EXPECT_EQ(s.plainBulletinPath, "/bbs/a,b.txt");
}

struct ConfigFixture : testing::GameFixture {};

TEST(ReadGameConfig, TakesTheFourLinesAndClosesTheFile) {
  ConfigFixture f;
  quorel::ConfigurationFile file({"DOOR.SYS", "BBS", "Ada", "Lovelace", "30", "/bbs/top.ans",
                                  "/bbs/top.txt", "2", "a ninth line"});
  // readGameConfig goes on from wherever the file stands, so these four lines have to be read
  // first or DOOR.SYS would be taken for the turns.
  for (int line = 1; line <= 4; ++line) file.readLine(0);  // start-up's share
  readGameConfig(f.game, file);
  EXPECT_EQ(f.game.turnsPerDay, 30);
  EXPECT_EQ(f.game.ansiBulletinPath, "/bbs/top.ans");
  EXPECT_EQ(f.game.plainBulletinPath, "/bbs/top.txt");
  EXPECT_EQ(f.game.makeUpAllowance, 2);
  // Closed although a ninth line is still unread.
  EXPECT_FALSE(file.isOpen());
}

TEST(ReadGameConfig, WithoutAFileTheGamePlaysOnTheDefaults) {
  ConfigFixture f;
  // Made without lines, so there is nothing open to read; the defaults are used and no error is
  // raised.
  quorel::ConfigurationFile none;
  readGameConfig(f.game, none);
  EXPECT_EQ(f.game.turnsPerDay, 25);
  EXPECT_EQ(f.game.ansiBulletinPath, "topten.ans");
  EXPECT_EQ(f.game.plainBulletinPath, "topten.txt");
  EXPECT_EQ(f.game.makeUpAllowance, 0);
}

// Runs with 0 to 3 of the four lines present, so the file ends at each of the reads in turn.
TEST(ReadGameConfig, AFileThatEndsEarlyStopsTheGame) {
  for (size_t gameLines = 0; gameLines < 4; ++gameLines) {
    SCOPED_TRACE(gameLines);
    ConfigFixture f;
    testing::TempDir dir;  // where the error log goes
    std::vector<std::string> lines = {"DOOR.SYS", "BBS", "Ada", "Lovelace"};
    // 7 would be a valid number of turns, so a value stored too early would show as 7 in place of
    // the 99 set below.
    for (size_t i = 0; i < gameLines; ++i) lines.push_back("7");
    quorel::ConfigurationFile file(lines);
    for (int line = 1; line <= 4; ++line) file.readLine(0);
    f.game.turnsPerDay = 99;
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(readGameConfig(f.game, file), quorel::ProgramEnd);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.substr(0, 33), "vexlot: error 62 (Input Past End)") << said;
    // Only the start of the log entry is compared, up to the words before its changing part.
    EXPECT_EQ(testing::TempDir::read("QUOREL.ERR").substr(0, 35),
              "Quorel: ERROR #  62  in Line 12  ON");
    bool shown = false;
    // Any row will do, since the message's place on the screen is not what is being checked.
    for (int row = 1; row <= quorel::LocalScreen::kRows; ++row)
      shown = shown || f.screen.rowText(row).starts_with("Input past end of file");
    EXPECT_TRUE(shown);
    EXPECT_EQ(f.game.turnsPerDay, 99) << "nothing half read is used";
  }
}

}  // namespace
}  // namespace vexlot
