// VEXLOT_NOW on the real program: the programs are static, so the tests of
// a week's end or of a board whose clock is ahead set the time this way.  A
// visit with it set plays on that day; a setting that is no time is said on
// standard error, once, and the real time kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "game/contest/player_file_text.h"
#include "game/contest/week.h"
#include "support/door_process.h"
#include "support/pty_visit.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using namespace std::chrono_literals;
using namespace vexlot::testing;
using quorel::testing::TerminalCharset;

// Monday 7 January 2030, 12:00 UTC: that Monday in every zone within eleven
// hours of UTC.
constexpr const char* kAMonday = "VEXLOT_NOW=1894017600";

TEST(ClockProcess, AVisitPlaysOnTheDayVexlotNowSets) {
  PtyVisit visit(TerminalCharset::kCp437);
  visit.door.addEnvironment(kAMonday);
  visit.start({});
  visit.play(theVisit());

  const PlayerTable week = parsePlayerFile(TempDir::read(visit.folders.game / "player.dat"));
  ASSERT_EQ(week.players.size(), 1u);
  EXPECT_EQ(week.players[0].lastPlayDate, "01-07-2030");
  EXPECT_EQ(week.header.nextResetDay, NEXTMONDAY(DAYNUMBER(quorel::CivilDate{2030, 1, 7})))
      << "the week is the one of that Monday";
}

TEST(ClockProcess, ASettingThatIsNoTimeIsSaidOnceAndIgnored) {
  TempDir dir;
  const CommandRun run = runCommand({"--version"}, dir.path(), {"VEXLOT_NOW=next monday"});
  ASSERT_TRUE(run.exitCode.has_value());
  EXPECT_EQ(*run.exitCode, 0);
  EXPECT_EQ(run.out.substr(0, 7), "Vexlot ");
  EXPECT_EQ(run.err,
            "vexlot: VEXLOT_NOW=next monday is not a time in Unix seconds (digits only); the "
            "clock keeps the real time\n");
}

}  // namespace
}  // namespace vexlot
