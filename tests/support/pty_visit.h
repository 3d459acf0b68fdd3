// A visit of the built vexlot under /FD on a board's pseudo-terminal, with a
// DOOR.SYS in the node's folder and VEXLOT_SEED fixed, so that two visits
// with the same keys draw the same machines; the caller is a ModelCaller at
// the pseudo-terminal's other end.  What two callers saw can then be set
// side by side, cell for cell.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/door_process.h"
#include "support/model_caller.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/terminal_model.h"

namespace vexlot::testing {

class PtyVisit {
 public:
  using MakeCaller =
      std::function<std::unique_ptr<ModelCaller>(quorel::testing::PseudoTerminal& pty)>;

  // The caller's terminal on the line itself.
  explicit PtyVisit(quorel::testing::TerminalCharset charset,
                    quorel::testing::TerminalTraits traits = {});
  // Another caller on the line: one behind a board that translates, say.
  explicit PtyVisit(const MakeCaller& make);

  // Starts the door: node1.cfg /FD and `switches`.
  void start(const std::vector<std::string>& switches);
  // The whole visit; the screens of its steps.  The door must end well
  // (exit 0, nothing on standard error).
  std::vector<quorel::testing::ScreenCells> play(const std::vector<VisitStep>& steps);
  // What the door sent from its first clear of the screen on: the visit
  // after the terminal probe.
  std::string afterTheProbe() const;

  ModelCaller& caller() { return *caller_; }
  const ModelCaller& caller() const { return *caller_; }

  TempDir dir;
  BoardFolders folders = makeBoardFolders(dir.path());
  quorel::testing::PseudoTerminal pty{25, 80};
  Child door;

 private:
  std::unique_ptr<ModelCaller> caller_;
};

// The intro to the machine, three spins, and quitting back to the board.
std::vector<VisitStep> theVisit();

}  // namespace vexlot::testing
