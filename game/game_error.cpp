#include "game/game_error.h"

#include "door/lifecycle/error_log.h"
#include "door/lifecycle/error_text.h"
#include "door/os/standard_error.h"
#include "game/game.h"

namespace vexlot {

namespace {

// Where a failed write of the error log itself would be reported from.
constexpr int16_t kErrorLogLocation = 2901;

}  // namespace

std::string errorReportLine(const quorel::RunError& error) {
  std::string line = "vexlot: error " + std::to_string(error.number()) + " (" +
                     std::string(quorel::errorText(error.number())) + ") at " +
                     std::to_string(error.location());
  if (!error.detail().empty()) line += ": " + error.detail();
  for (char& c : line) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = '?';
  }
  return line;
}

void reportGameError(Game& game, const quorel::RunError& error) {
  try {
    quorel::appendErrorLog(
        quorel::fatalErrorEntry(error.number(), error.location(), game.door.clock().now()),
        kErrorLogLocation);
  } catch (const quorel::RunError&) {
    // A game folder that takes no log (read-only, full) is what many of
    // these errors are about; standard error still has it.
  }
  // What the caller's line still holds goes first: on a board that gives
  // the door one terminal for all its output, the report comes after it.
  game.door.link().flush();
  quorel::writeStandardError(errorReportLine(error));
}

void GAMEERROR(Game& game, const quorel::RunError& error) {
  // On the local screen only, in plain text, where the cursor stands.
  quorel::LocalScreen& screen = game.door.screen();
  screen.print("Error =  " + std::to_string(error.number()));
  screen.newLine();
  game.door.presentLocal();
  reportGameError(game, error);
  throw quorel::ProgramEnd{1};
}

}  // namespace vexlot
