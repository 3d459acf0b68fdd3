#include "support/model_caller.h"

#include <gtest/gtest.h>

#include <array>

namespace vexlot::testing {

namespace tn = quorel::testing::telnet;
using quorel::testing::ScreenCells;
using quorel::testing::VtermScreen;

void ModelCaller::pump(std::chrono::milliseconds patience) {
  const std::string got = receive(patience);
  if (got.empty()) return;
  const std::string answers = model_.feed(got);
  if (!answers.empty()) answer(answers);
}

bool ModelCaller::waitFor(const ScreenShown& shown, std::chrono::milliseconds patience) {
  const auto deadline = Steady::now() + patience;
  for (;;) {
    pump();
    if (shown(screen())) return true;
    if (Steady::now() >= deadline) return false;
  }
}

void TelnetModelCaller::type(std::string_view keys) {
  std::string bytes;
  for (const char c : keys) {
    bytes += c;
    if (static_cast<uint8_t>(c) == tn::kIac) bytes += c;
    if (c == '\r') bytes += '\0';
  }
  client_.sendRaw(bytes);
}

void TelnetModelCaller::answer(std::string_view answers) {
  // What a client says of its options when the board's negotiation comes
  // back to it late: nothing the door needs to act on.
  static constexpr std::array<std::array<uint8_t, 2>, 5> kNegotiations = {{
      {tn::kWill, tn::kTerminalType},
      {tn::kDo, tn::kSuppressGoAhead},
      {tn::kWill, tn::kWindowSize},
      {tn::kDo, tn::kEcho},
      {tn::kWont, tn::kLinemode},
  }};
  const auto& n = kNegotiations[static_cast<size_t>(negotiations_++) % kNegotiations.size()];
  const size_t middle = answers.size() / 2;
  client_.sendRaw(std::string(answers.substr(0, middle)) + tn::command(n[0], n[1]) +
                  std::string(answers.substr(middle)));
}

std::vector<ScreenCells> playSteps(ModelCaller& caller, const std::vector<VisitStep>& steps,
                                   const std::function<void(const VisitStep&)>& send) {
  std::vector<ScreenCells> seen;
  for (const VisitStep& step : steps) {
    send(step);
    if (!caller.waitFor(step.shown)) {
      ADD_FAILURE() << step.name << ": not shown\n" << caller.dump();
      break;
    }
    seen.push_back(quorel::testing::cellsOf(caller.screen(), 24));
  }
  return seen;
}

ScreenShown machineWaitsWith(int turns) {
  return [turns](const VtermScreen& s) {
    return fieldAt(s, 15, 42) == std::to_string(turns) && s.cursorRow() == 17 &&
           s.cursorCol() == 25;
  };
}

std::vector<VisitStep> stepsToTheMachine() {
  return {
      {"the intro", "", [](const VtermScreen& s) { return rowHas(s, 22, "<Any Key>"); }},
      {"the jackpot screen", " ",
       [](const VtermScreen& s) {
         return rowHas(s, 20, "Jackpot Paid") && rowHas(s, 23, "<Any Key>");
       }},
      {"the standings", " ", [](const VtermScreen& s) { return rowHas(s, 20, "Play or Quit"); }},
      {"the machine", "P", machineWaitsWith(25)},
  };
}

std::vector<VisitStep> stepsOfSpins(int spins) {
  std::vector<VisitStep> steps;
  for (int i = 1; i <= spins; ++i)
    steps.push_back({"spin " + std::to_string(i), "100\r", machineWaitsWith(25 - i)});
  return steps;
}

std::vector<VisitStep> stepsOfLeaving() {
  return {
      {"the final scoreboard", "Q\r",
       [](const VtermScreen& s) { return rowHas(s, 1, "SCOREBOARD") && rowHas(s, 23, "<More>"); }},
      {"the way back", " ",
       [](const VtermScreen& s) { return rowHas(s, 7, "Returning To Test BBS"); }},
  };
}

}  // namespace vexlot::testing
