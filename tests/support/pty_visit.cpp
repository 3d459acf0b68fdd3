/*
 * Runs the built door on a pseudo-terminal, with a caller at the other end, and gathers the
 * screens of the visit. The constructor writes DOOR.SYS, start launches the door, and play types
 * the steps and waits for the exit; afterTheProbe then reads what the caller's stream kept.
 */
#include "support/pty_visit.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexlot::testing {

namespace {

constexpr const char* kSeed = "VEXLOT_SEED=424242";

}  // namespace

PtyVisit::PtyVisit(quorel::testing::TerminalCharset charset, quorel::testing::TerminalTraits traits)
    : PtyVisit([&](quorel::testing::PseudoTerminal& line) {
        return std::make_unique<PtyModelCaller>(line, charset, std::move(traits));
      }) {}

// pty is declared before caller_, so the line already exists when `make` receives it.
PtyVisit::PtyVisit(const MakeCaller& make) : caller_(make(pty)) {
  TempDir::write(folders.node / "DOOR.SYS", boardDoorSys());
}

void PtyVisit::start(const std::vector<std::string>& switches) {
  std::vector<std::string> args = {"node1.cfg", "/FD"};
  args.insert(args.end(), switches.begin(), switches.end());
  door.addEnvironment(kSeed);
  door.start(vexlotProgram(), args, folders.game, pty.terminalFd(), -1, -1,
             dir.path() / "vexlot.err");
}

std::vector<quorel::testing::ScreenCells> PtyVisit::play(const std::vector<VisitStep>& steps) {
  std::vector<quorel::testing::ScreenCells> seen =
      playSteps(*caller_, steps, [this](const VisitStep& s) { caller_->type(s.keys); });
  // The caller is pumped during the wait, as a door blocked on a full line could not exit.
  const std::optional<int> exit = door.wait(Steady::now() + kPatience, [&] { caller_->pump(); });
  // Takes in what came after the last pump of the wait.
  caller_->pump();
  EXPECT_EQ(exit, 0) << TempDir::read(dir.path() / "vexlot.err");
  EXPECT_EQ(TempDir::read(dir.path() / "vexlot.err"), "");
  return seen;
}

std::string PtyVisit::afterTheProbe() const {
  const std::string& s = caller_->model().stream();
  const size_t clear = s.find("\x1b[2J");
  return clear == std::string::npos ? "" : s.substr(clear);
}

std::vector<VisitStep> theVisit() {
  std::vector<VisitStep> steps = stepsToTheMachine();
  for (auto part : {stepsOfSpins(3), stepsOfLeaving()})
    steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

}  // namespace vexlot::testing
