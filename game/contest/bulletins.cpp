#include "game/contest/bulletins.h"

#include <algorithm>
#include <cstdint>

#include "door/os/errors.h"
#include "door/os/files.h"
#include "game/contest/fill_blanks.h"
#include "game/game.h"
#include "game/game_error.h"

namespace vexlot {

namespace {

constexpr size_t kPlaces = 10;
constexpr size_t kZone = 14;
constexpr const char* kEnd = "\r\n";
const std::string ESC = "\x1b";

// Where a failed write happened, for the error's location.
constexpr int16_t kAnsiBulletinWrite = 2401;
constexpr int16_t kPlainBulletinWrite = 2402;

size_t placesShown(const std::vector<PlayerRecord>& players) {
  return std::min(players.size(), kPlaces);
}

}  // namespace

std::string ansiBulletin(const std::vector<PlayerRecord>& players) {
  const size_t shown = placesShown(players);
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + kEnd; };
  line("");
  line("");
  line("         " + ESC + "[1;35m                           TOP TEN");
  line("");
  line("         " + ESC + "[1;31;40m                    -=-=  SCOREBOARD =-=-");
  line("");
  line("         " + ESC + "[1;34m                         VEXLOT SLOTS");
  line(ESC + "[1;37;40m");
  line("");
  for (size_t i = 0; i < shown; ++i) {
    const PlayerRecord& p = players[i];
    const int place = static_cast<int>(i) + 1;
    // One blank less for place 10, so that its dash stands under the others.
    const std::string indent(place < 10 ? 15 : 14, ' ');
    const int fill = 50 - static_cast<int>(p.name.size() + p.bankrollText.size() + 5);
    line(indent + ESC + "[1;31;40m " + std::to_string(place) + " - " + ESC + "[1;36;40m" + p.name +
         fillBlanks(fill) + ESC + "[1;33m$" + p.bankrollText);
  }
  // The file keeps its 24 lines whatever the number of places.
  for (size_t i = shown; i < kPlaces + 4; ++i) line("");
  line(ESC + "[0m");
  return out;
}

std::string plainBulletin(const std::vector<PlayerRecord>& players) {
  const size_t shown = placesShown(players);
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + kEnd; };
  line("");
  line("");
  line("                                 TOP TEN");
  line("");
  line("                          -=-=  SCOREBOARD =-=-");
  line("");
  line("                               VEXLOT SLOTS");
  line("");
  line("");
  for (size_t i = 0; i < shown; ++i) {
    const PlayerRecord& p = players[i];
    // Columns 14 wide, as BASIC's print zones: the name from column 15, the
    // dollar sign in column 43.  A name is cut to 13 so that it always ends
    // inside its column and the amounts stay in line.
    std::string name = p.name.substr(0, 13);
    name.resize(kZone, ' ');
    line(std::string(kZone, ' ') + name + std::string(kZone, ' ') + "$" + p.bankrollText);
  }
  line("");
  return out;
}

void BULLETINS(Game& game) {
  try {
    quorel::replaceFile(game.ansiBulletinPath, ansiBulletin(game.players), kAnsiBulletinWrite);
    quorel::replaceFile(game.plainBulletinPath, plainBulletin(game.players), kPlainBulletinWrite);
  } catch (const quorel::RunError& error) {
    GAMEERROR(game, error);
  }
}

}  // namespace vexlot
