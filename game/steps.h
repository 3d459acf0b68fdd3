// The named steps of the game's flow.  A screen "continues at READCOMMAND"
// by returning that step; the step loop runs whatever comes next.
#pragma once

namespace vexlot {

enum class Step {
  kStartVisit,
  kStartGame,
  kPlayLoop,
  kReadCommand,        // the machine prompt, status first
  kReadCommandPrompt,  // the machine prompt without redrawing the status (after a refused bet)
  kMakeUpOffer,
  kLeaveGame,
};

}  // namespace vexlot
