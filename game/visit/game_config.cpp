/*
 * Turns the four configuration lines into the settings a visit plays by. readGameConfig reads the
 * lines in order from the file it is handed, settingsFromLines cuts one field from each and
 * converts the two numeric ones, and the result is copied into the Game only after all four reads
 * have succeeded. With no file open, the defaults of GameSettings go in by the same path.
 */
#include "game/visit/game_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "door/lifecycle/command_tail.h"
#include "door/os/errors.h"
#include "door/text/text_values.h"
#include "game/game_error.h"

namespace vexlot {

namespace {

// The most turns a float still counts down by ones: past 2^24 taking one
// away leaves the number as it was, and the game would never end.
constexpr float kMostTurns = 16777216.0f;

// The field starts with a decimal number (a sign and blanks before it
// allowed), so that "0" is a number and "" or "many" is not.
bool startsWithNumber(std::string_view field) {
  // Only blanks are skipped, so a tab in front makes the field no number. One sign and then one
  // point may come before the digit: "-.5" passes, while "-" and "." run off the end and fail.
  size_t at = field.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  if (field[at] == '+' || field[at] == '-') ++at;
  if (at < field.size() && field[at] == '.') ++at;
  return at < field.size() && field[at] >= '0' && field[at] <= '9';
}

// The fraction is cut before the clamp: "12.9" gives 12, "-3" gives 0, and "0.5" also gives 0 and
// not the default, since it is a number.
float wholeTurns(std::string_view field) {
  if (!startsWithNumber(field)) return kDefaultTurnsPerDay;
  const double whole = std::trunc(quorel::numericValue(field));
  return static_cast<float>(std::clamp(whole, 0.0, static_cast<double>(kMostTurns)));
}

float makeUpGames(std::string_view field) {
  if (!startsWithNumber(field)) return kDefaultMakeUpAllowance;
  // Held to what a float holds: a longer number would not convert.
  const double most = std::numeric_limits<float>::max();
  // Unlike the turns, fractions and negative values are kept here.
  return static_cast<float>(std::clamp(quorel::numericValue(field), -most, most));
}

}  // namespace

std::string oneField(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::string_view rest = line.substr(start);
  if (rest.front() == '"') {
    const size_t close = rest.find('"', 1);
    // For "a,b" in quotes the closing quote is at 4, so 3 characters from index 1 are taken.
    // Without a closing quote npos is the count, which takes the rest of the line.
    return std::string(rest.substr(1, close == std::string_view::npos ? close : close - 1));
  }
  return std::string(rest.substr(0, rest.find(',')));
}

GameSettings settingsFromLines(std::string_view turnsLine, std::string_view ansiLine,
                               std::string_view plainLine, std::string_view makeUpLine) {
  // An empty path line gives an empty path, not the default bulletin name.
  return {.turnsPerDay = wholeTurns(oneField(turnsLine)),
          .ansiBulletinPath = oneField(ansiLine),
          .plainBulletinPath = oneField(plainLine),
          .makeUpAllowance = makeUpGames(oneField(makeUpLine))};
}

void readGameConfig(Game& game, quorel::ConfigurationFile& file) {
  GameSettings settings;
  if (file.isOpen()) {
    try {
      const std::string turns = file.readLine(kGameConfigurationTag);
      const std::string ansi = file.readLine(kGameConfigurationTag);
      const std::string plain = file.readLine(kGameConfigurationTag);
      const std::string makeUp = file.readLine(kGameConfigurationTag);
      settings = settingsFromLines(turns, ansi, plain, makeUp);
    } catch (const quorel::RunError& error) {
      // Taken before the file is closed. A next line number of 7 is reported as 6 lines.
      const size_t lines = file.nextLineNumber() - 1;
      file.close();
      quorel::LocalScreen& screen = game.door.screen();
      screen.newLine();
      screen.print("Input past end of file");
      screen.newLine();
      game.door.presentLocal();
      reportGameError(
          game, quorel::RunError(error.number(), error.location(),
                                 "the configuration file " +
                                     quorel::parseCommandTail(game.door.commandTail).configPath +
                                     " has " + std::to_string(lines) + " lines; the game needs 8"));
      // Thrown out of the handler, so the copying below is not reached.
      throw quorel::ProgramEnd{1};
    }
    file.close();
  }
  game.turnsPerDay = settings.turnsPerDay;
  game.ansiBulletinPath = settings.ansiBulletinPath;
  game.plainBulletinPath = settings.plainBulletinPath;
  game.makeUpAllowance = settings.makeUpAllowance;
}

}  // namespace vexlot
