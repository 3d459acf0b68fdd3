// The game: the context every procedure of the game works in.  It owns the
// game's state (its configuration, the visit, the machine, the contest) and
// refers to the door it runs on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "door/door.h"
#include "game/amounts.h"
#include "game/league/league_setup.h"
#include "game/machine/machine.h"
#include "game/player_record.h"
#include "game/steps.h"

namespace vexlot {

class Game {
 public:
  explicit Game(quorel::Door& onDoor) : door(onDoor) {}

  quorel::Door& door;

  // The game's lines of the configuration file.
  float turnsPerDay = 0;
  std::string ansiBulletinPath;
  std::string plainBulletinPath;
  float makeUpAllowance = 0;

  // The visit.
  double liveBankroll = kStartBankroll;
  std::string liveBankrollText = plainDigits(kStartBankroll);
  int currentPlayer = 0;  // index into players
  double visitStartBankroll = 0;
  float turnsLeft = 0;
  int16_t beepOn = 1;
  // 1 while the scoreboard was called from the machine prompt (key S), so
  // that it goes back there; 0 when the exit sequence shows it.
  int16_t fromMenu = 0;

  // The machine and its spin.
  Machine machine;
  // An answer at the machine prompt that is no command: a bet.  Returns the
  // step that follows (the prompt again after a refused bet, the play loop
  // after a spin).
  Step TAKEBET(const std::string& answer);
  void SPIN();
  // Settles the last spin and shows its result; the visit ends here when
  // the bankroll is gone or the carrier lost.
  Step SETTLESPIN();

  // The machine screen.
  void SHOWSTATUS();
  void DRAWCELLS();
  void FLASHCELL(int16_t row, int16_t col);
  void MARKLINES();
  void UNMARKLINES();

  // The weekly contest, as read from the player file.
  ContestHeader contest;
  std::vector<PlayerRecord> players;
  int playerCount() const { return static_cast<int>(players.size()); }
  PlayerRecord& currentRecord() { return players.at(static_cast<size_t>(currentPlayer)); }
  // Today's day number (DAYNUMBER), set once at start-up.
  int32_t today = 0;
  // The header as this visit last read or wrote the file, and whether the
  // visit has a record of its own (FINDPLAYER let the caller in): a save puts
  // only what the visit changed into the file that other nodes have saved.
  ContestHeader contestAsRead;
  bool hasRecord = false;
  // The league this game folder is in, read at the start (league.cfg and
  // the board's key); nothing without a league.
  std::optional<LeagueSetUp> league;
  // Run by each save once player.dat is written, still under its lock, with
  // the week as written: the league's snapshot of it, when a league is set
  // up.  Must not throw.
  std::function<void(const ContestHeader&, const std::vector<PlayerRecord>&)> afterSave;

  // The machine's random numbers: uniform in [0, 1), seeded once a visit.
  void seedRandom(double secondsSinceMidnight);
  // When set, the seed of every visit instead of the time: the same draws
  // again, to replay a visit (VEXLOT_SEED in the environment).
  std::optional<uint64_t> fixedSeed;
  double RND();
  // When set, RND takes its numbers from here instead: a test chooses the
  // machine's draws.
  std::function<double()> rndSource;

 private:
  std::mt19937_64 random_;
};

}  // namespace vexlot
