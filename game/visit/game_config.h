// The game's four lines of the configuration file: turns per day, the two
// bulletins' paths and the make-up games allowed per day, one field each.
#pragma once

#include <string>
#include <string_view>

#include "door/lifecycle/door_init.h"
#include "game/game.h"

namespace vexlot {

// What local play without a configuration file uses: vexcfg's defaults,
// and the bulletins in the current directory.
inline constexpr float kDefaultTurnsPerDay = 25;
inline constexpr float kDefaultMakeUpAllowance = 0;
inline constexpr std::string_view kDefaultAnsiBulletin = "topten.ans";
inline constexpr std::string_view kDefaultPlainBulletin = "topten.txt";

// Where a configuration line missing at the game's start is reported from.
inline constexpr int16_t kGameConfigurationTag = 12;

struct GameSettings {
  float turnsPerDay = kDefaultTurnsPerDay;
  std::string ansiBulletinPath{kDefaultAnsiBulletin};
  std::string plainBulletinPath{kDefaultPlainBulletin};
  float makeUpAllowance = kDefaultMakeUpAllowance;
  friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

// One field of a line: blanks at its start skipped, then up to the first
// comma or the line's end; a field that starts with a double quote runs to
// the closing quote instead (commas inside it count) and what follows it is
// not part of it.
std::string oneField(std::string_view line);

// The settings from lines 5 to 8.  Turns per day are a whole number, never
// below 0 and never so many that counting them down one by one would stall;
// an empty or non-numeric line 5 gives 25, and one at line 8 gives 0.
GameSettings settingsFromLines(std::string_view turnsLine, std::string_view ansiLine,
                               std::string_view plainLine, std::string_view makeUpLine);

// Reads the four lines from the configuration file start-up left open and
// closes it; with none open (local play without one) the game takes the
// defaults.  A file that ends before its fourth game line stops the game
// with "Input past end of file" on the local screen and the error reported
// as GAMEERROR reports one, as the game cannot run half set up.
void readGameConfig(Game& game, quorel::ConfigurationFile& file);

}  // namespace vexlot
