// The built vexlot under /FD on a pseudo-terminal, for a caller whose
// terminal speaks RIP (SyncTERM with RIP on, RIPterm): it answers the door's
// RIP question and swallows codes 14 and 15 without drawing or moving its
// cursor.  Such a caller must see every cell a code-page-437 terminal sees,
// the sun drawn as '*'.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/door_process.h"
#include "support/model_caller.h"
#include "support/pty_visit.h"
#include "support/terminal_model.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace vexlot::testing;
using quorel::testing::cellDifferences;
using quorel::testing::ScreenCells;
using quorel::testing::syncTermWithRip;
using quorel::testing::TerminalCharset;
using quorel::testing::VtermScreen;

constexpr char32_t kSun = U'\u263C';

// The intro, the machine, the odds screen, spins, and the way back.
std::vector<VisitStep> aVisitWithTheOdds() {
  std::vector<VisitStep> steps = stepsToTheMachine();
  steps.push_back({"the odds screen", "O\r", [](const VtermScreen& s) {
                     return rowHas(s, 20, "Pays a Minimum") && rowHas(s, 23, "<Any Key>");
                   }});
  steps.push_back({"back at the machine", " ", machineWaitsWith(25)});
  for (auto part : {stepsOfSpins(4), stepsOfLeaving()})
    steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

// A screen with each sun drawn as the RIP terminal is sent it.
ScreenCells sunsAsAsterisks(ScreenCells screen) {
  for (VtermScreen::CellView& cell : screen.cells)
    if (cell.ch == kSun) cell.ch = U'*';
  return screen;
}

int suns(const ScreenCells& screen) {
  int n = 0;
  for (const VtermScreen::CellView& cell : screen.cells) n += cell.ch == kSun ? 1 : 0;
  return n;
}

TEST(RipCaller, SeesEverySymbolInItsCell) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  const std::vector<VisitStep> steps = aVisitWithTheOdds();

  PtyVisit pc(TerminalCharset::kCp437);
  pc.start({});
  const std::vector<ScreenCells> expected = pc.play(steps);
  ASSERT_EQ(expected.size(), steps.size());
  // The visit has suns to lose: on the intro, the odds screen and the reels.
  int sunsOnTheReels = 0;
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].name.starts_with("spin")) sunsOnTheReels += suns(expected[i]);
  EXPECT_GT(suns(expected[0]), 0) << "the intro";
  EXPECT_GT(suns(expected[4]), 0) << "the odds screen";
  EXPECT_GT(sunsOnTheReels, 0) << "a spin that draws a sun";

  PtyVisit rip(TerminalCharset::kCp437, syncTermWithRip());
  rip.start({});
  const std::vector<ScreenCells> seen = rip.play(steps);
  ASSERT_EQ(seen.size(), steps.size());
  EXPECT_EQ(rip.caller().model().requestsAnswered(), 2) << "the RIP question and the cursor's";
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(cellDifferences(sunsAsAsterisks(expected[i]), seen[i]), "") << steps[i].name;
  const std::string after = rip.afterTheProbe();
  EXPECT_EQ(after.find('\x0F'), std::string::npos) << "no sun goes as the code it swallows";
  EXPECT_EQ(after.find('\x0E'), std::string::npos);
}

}  // namespace
}  // namespace vexlot
