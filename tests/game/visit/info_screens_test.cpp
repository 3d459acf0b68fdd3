// The odds, rules and configuration screens, and their way back to the
// machine.
#include "game/visit/info_screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/game_fixture.h"
#include "support/prompt_screens.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using quorel::LocalScreen;
using std::chrono::seconds;
using testing::GameFixture;
using testing::PromptScreens;
using testing::TempDir;
using testing::textAt;
using testing::trimmedRow;

// A screen in a directory that holds the sysop's screen files, with the
// screen kept as it stood at its "<Any Key>".
struct InfoFixture : GameFixture {
  // Made before the constructor body runs, which the body relies on: its writes give bare file
  // names and no directory.
  TempDir dir;
  PromptScreens prompts{link, screen, "<Any Key>"};
  InfoFixture() {
    TempDir::write("odds.ans", "THE ODDS\r\n");
    TempDir::write("instr.ans", "THE RULES\r\n");
    // Row 1 of this file is the mark by which later tests tell that the machine was redrawn.
    TempDir::write("slot.ans", "THE MACHINE\r\n");
  }
  const LocalScreen& atPrompt() {
    EXPECT_EQ(prompts.screens().size(), 1u);
    // The check above only records a failure, so an empty list still gets this far; the live
    // screen is returned because front() on an empty vector is undefined.
    return prompts.screens().empty() ? screen : prompts.screens().front();
  }
};

TEST(Oddsscreen, TheJackpotMinimumIsAlwaysFourMillion) {
  // Three bankrolls lie below four million and one far above it, so an amount that followed the
  // bankroll in either direction would show.
  for (const double bankroll : {0.0, 1000.0, 500000.0, 123456789.0}) {
    SCOPED_TRACE(bankroll);
    InfoFixture f;
    // The live, visit-start and recorded bankrolls all get the same value, so the result does not
    // hang on which of them a screen might read.
    f.game.liveBankroll = bankroll;
    f.game.visitStartBankroll = bankroll;
    f.game.currentRecord().bankroll = bankroll;
    f.script.callerSends(seconds(1), "x");
    ODDSSCREEN(f.game);
    const LocalScreen& s = f.atPrompt();
    EXPECT_EQ(trimmedRow(s, 1), "THE ODDS");
    EXPECT_EQ(trimmedRow(s, 20), "Pays a Minimum $4,000,000");
    // find() counts from 0 and at() from column 1, hence the + 1. "Pays a Minimum " is 15
    // characters long, so col + 15 below is the dollar sign.
    const int col = static_cast<int>(s.rowText(20).find('P')) + 1;
    EXPECT_EQ(s.at(20, col).attr, 0x03) << "the words in dark cyan";
    EXPECT_EQ(s.at(20, col + 15).attr, 0x0E) << "the amount in yellow";
    EXPECT_EQ(textAt(s, 23, 35, 9), "<Any Key>");
    EXPECT_EQ(s.at(23, 35).attr, 0x07);
  }
}

TEST(Rulesscreen, ShowsTheRulesFileWithThePromptOnRow22) {
  InfoFixture f;
  f.script.callerSends(seconds(1), "x");
  RULESSCREEN(f.game);
  const LocalScreen& s = f.atPrompt();
  EXPECT_EQ(trimmedRow(s, 1), "THE RULES");
  EXPECT_EQ(textAt(s, 22, 35, 9), "<Any Key>");
  EXPECT_EQ(s.at(22, 35).attr, 0x07);
}

TEST(Configscreen, ShowsTheValuesInMemory) {
  struct Case {
    const char* name;
    float turns, makeUps;
    std::string turnsRow, makeUpsRow;
  };
  // 2.5 is exact in binary, so its expected text needs no rounding.
  const Case cases[] = {
      {"as configured", 25, 0, "Turns Per Day = 25", "0 Make-Up Games Per Day"},
      {"after a make-up game lowered the allowance", 10, 2, "Turns Per Day = 10",
       "2 Make-Up Games Per Day"},
      {"a fraction as it reads", 25, 2.5f, "Turns Per Day = 25", "2.5 Make-Up Games Per Day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InfoFixture f;
    f.game.turnsPerDay = c.turns;
    f.game.makeUpAllowance = c.makeUps;
    f.script.callerSends(seconds(1), "x");
    CONFIGSCREEN(f.game);
    const LocalScreen& s = f.atPrompt();
    EXPECT_EQ(trimmedRow(s, 6), "GAME CONFIGURATION");
    EXPECT_EQ(trimmedRow(s, 9), c.turnsRow);
    EXPECT_EQ(trimmedRow(s, 11), c.makeUpsRow);
    // The number keeps the blank in front of it: it is centred with it.
    const std::string row11 = s.rowText(11);
    // For "0 Make-Up Games Per Day", 23 characters and the blank make 24, and (80 - 24) / 2 = 28:
    // the blank stands in column 28 and the digit at index 28, which is column 29.
    const size_t first = row11.find_first_not_of(' ');
    EXPECT_EQ(first, (80 - (c.makeUpsRow.size() + 1)) / 2) << row11;
    EXPECT_EQ(s.at(9, static_cast<int>(s.rowText(9).find('T')) + 1).attr, 0x0B);
    // From the index of '=', + 1 is its own column, + 2 the blank and + 3 the number's first
    // digit.
    EXPECT_EQ(s.at(9, static_cast<int>(s.rowText(9).find('=')) + 3).attr, 0x0F);
    EXPECT_EQ(s.at(22, 35).attr, 0x09) << "the prompt in blue";
  }
}

TEST(InfoScreens, EndBackAtTheMachineOrLeaveWhenTheCarrierWent) {
  struct Screen {
    const char* name;
    std::function<Step(Game&)> show;
  };
  const Screen screens[] = {
      {"odds", ODDSSCREEN}, {"rules", RULESSCREEN}, {"configuration", CONFIGSCREEN}};
  for (const auto& screenCase : screens) {
    for (const bool hangUp : {false, true}) {
      SCOPED_TRACE(std::string(screenCase.name) + (hangUp ? ", carrier lost" : ", a key"));
      InfoFixture f;
      if (hangUp)
        f.script.callerHangsUp(seconds(1));
      else
        f.script.callerSends(seconds(1), "x");
      const Step next = screenCase.show(f.game);
      EXPECT_EQ(next, hangUp ? Step::kLeaveGame : Step::kReadCommand);
      // This reads the live screen, not the copy kept at the prompt. Comparing two bools checks
      // both ways: a key must bring the machine back, and a lost carrier must not.
      EXPECT_EQ(trimmedRow(f.screen, 1) == "THE MACHINE", !hangUp) << "the machine redrawn";
    }
  }
}

TEST(InfoScreens, ATimedOutPromptCountsAsAKey) {
  InfoFixture f;
  // No key and no hang-up is scripted, so only the inactivity limit can end the prompt.
  f.door.inactivityLimit = 600;
  EXPECT_EQ(CONFIGSCREEN(f.game), Step::kReadCommand);
  EXPECT_EQ(trimmedRow(f.screen, 1), "THE MACHINE");
}

}  // namespace
}  // namespace vexlot
