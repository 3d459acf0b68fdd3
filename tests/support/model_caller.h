// A caller whose terminal is a TerminalModel, at the other end of the
// door's line: a board's pseudo-terminal (the door under /FD) or a telnet
// session on a socket.  The same scripted keys give the same visit on
// either, so what two callers saw can be set side by side.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/door_process.h"
#include "support/pseudo_terminal.h"
#include "support/telnet_client.h"
#include "support/terminal_model.h"

namespace vexlot::testing {

using ScreenShown = std::function<bool(const quorel::testing::VtermScreen&)>;

class ModelCaller {
 public:
  explicit ModelCaller(quorel::testing::TerminalCharset charset,
                       quorel::testing::TerminalTraits traits = {})
      : model_(charset, 25, 80, std::move(traits)) {}
  virtual ~ModelCaller() = default;
  ModelCaller(const ModelCaller&) = delete;
  ModelCaller& operator=(const ModelCaller&) = delete;

  // Keys as the caller's terminal sends them on this line.
  virtual void type(std::string_view keys) = 0;

  // Takes what has come, waiting at most `patience` for the first of it,
  // into the terminal, which answers what the door asked.
  void pump(std::chrono::milliseconds patience = std::chrono::milliseconds(5));
  // Pumps until `shown` holds for the screen, at most `patience`.
  bool waitFor(const ScreenShown& shown, std::chrono::milliseconds patience = kPatience);

  const quorel::testing::TerminalModel& model() const { return model_; }
  const quorel::testing::VtermScreen& screen() const { return model_.screen(); }
  std::string dump() const { return model_.dump(); }

 protected:
  // The door's data that has come, waiting at most `patience` for it.
  virtual std::string receive(std::chrono::milliseconds patience) = 0;
  // The terminal's answers, sent back on the line.
  virtual void answer(std::string_view answers) = 0;

 private:
  quorel::testing::TerminalModel model_;
};

// On a pseudo-terminal: keys and answers go as they are.
class PtyModelCaller final : public ModelCaller {
 public:
  PtyModelCaller(quorel::testing::PseudoTerminal& pty, quorel::testing::TerminalCharset charset,
                 quorel::testing::TerminalTraits traits = {})
      : ModelCaller(charset, std::move(traits)), pty_(pty) {}
  void type(std::string_view keys) override { pty_.type(keys); }

 private:
  std::string receive(std::chrono::milliseconds patience) override { return pty_.drain(patience); }
  void answer(std::string_view answers) override { pty_.type(answers); }

  quorel::testing::PseudoTerminal& pty_;
};

// On a telnet session: a key 255 goes as IAC IAC and Enter as CR NUL, as a
// telnet client sends them, and every answer to the terminal's requests
// carries one of the client's option negotiations in its middle.
class TelnetModelCaller final : public ModelCaller {
 public:
  TelnetModelCaller(quorel::testing::TelnetClient& client, quorel::testing::TerminalCharset charset)
      : ModelCaller(charset), client_(client) {}
  void type(std::string_view keys) override;
  // The negotiations put into the answers, in turn.
  int negotiationsSent() const { return negotiations_; }

 private:
  std::string receive(std::chrono::milliseconds patience) override {
    return client_.receive(patience);
  }
  void answer(std::string_view answers) override;

  quorel::testing::TelnetClient& client_;
  int negotiations_ = 0;
};

// One step of a scripted visit: what the caller types, and what the screen
// shows once the door has drawn all it draws for it.
struct VisitStep {
  std::string name;
  std::string keys;
  ScreenShown shown;
  // The keys as a telnet session writes them, each once the door has read
  // the one before; none: `keys` as the client's type() sends them.
  std::vector<std::string> telnetWrites{};
};

// Plays the steps, sending each with `send`; the screen's rows 1-24 as each
// step showed.  Stops at the first step that does not show (a failure).
std::vector<quorel::testing::ScreenCells> playSteps(
    ModelCaller& caller, const std::vector<VisitStep>& steps,
    const std::function<void(const VisitStep&)>& send);

// The machine waiting for a bet with `turns` left: the turns at row 15,
// column 42, the cursor at the bet's field (row 17, column 25).
ScreenShown machineWaitsWith(int turns);

// The visit in parts: the intro to the machine with its 25 turns; `spins`
// spins of $100; quitting to the final scoreboard and back to the board.
std::vector<VisitStep> stepsToTheMachine();
std::vector<VisitStep> stepsOfSpins(int spins);
std::vector<VisitStep> stepsOfLeaving();

}  // namespace vexlot::testing
