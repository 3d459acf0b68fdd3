// The game: the context every procedure of the game works in.  It owns the
// game's state (its configuration, the visit, the machine, the contest) and
// refers to the door it runs on.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "door/door.h"
#include "game/machine.h"
#include "game/player_record.h"
#include "game/steps.h"

namespace vexlot {

class Game {
 public:
  explicit Game(quorel::Door& door) : door(door) {}

  quorel::Door& door;

  // The game's lines of the configuration file.
  float turnsPerDay = 0;
  std::string ansiBulletinPath;
  std::string plainBulletinPath;
  float makeUpAllowance = 0;

  // The visit.
  double liveBankroll = kStartBankroll;
  std::string liveBankrollText = "500000";
  int currentPlayer = 0;  // index into players
  double visitStartBankroll = 0;
  float turnsLeft = 0;
  int16_t beepOn = 1;

  // The machine and its spin.
  Machine machine;

  // The weekly contest, as read from the player file.
  ContestHeader contest;
  std::vector<PlayerRecord> players;
  int playerCount() const { return static_cast<int>(players.size()); }

  // The machine's random numbers: uniform in [0, 1), seeded once a visit.
  void seedRandom(double secondsSinceMidnight);
  double RND();

 private:
  std::mt19937_64 random_;
};

}  // namespace vexlot
