// A game on a door of fakes: a remote ANSI caller with one player record,
// and the machine's draws chosen by the test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string_view>

#include "game/game.h"
#include "support/door_fixture.h"

namespace vexlot::testing {

struct GameFixture : quorel::testing::DoorFixture {
  GameFixture() {
    remoteAnsi();
    door.session.comPort = 1;
    game.players.push_back({.name = "Ada Lovelace",
                            .lastPlayDate = "12-22-2026",
                            .bankrollText = "1,000",
                            .bankroll = 1000,
                            .gamesThisWeek = 2});
    game.currentPlayer = 0;
    game.turnsPerDay = 25;
    game.turnsLeft = 25;
    game.liveBankroll = 1000;
    game.liveBankrollText = "1,000";
    game.visitStartBankroll = 1000;
    game.rndSource = [this] {
      ++drawsTaken;
      if (draws.empty()) {
        ADD_FAILURE() << "the machine drew more numbers than the test gave it";
        return 0.0;
      }
      const double x = draws.front();
      draws.pop_front();
      return x;
    };
  }

  vexlot::Game game{door};
  std::deque<double> draws;
  int drawsTaken = 0;

  // The RND that draws `roll` from 1 to `range`.
  static double rndForRoll(int roll, float range) { return (roll - 0.5) / range; }

  // The draws of one spin that show `window`: nine symbols by rows, one
  // letter each (F face, S sun, P spade, 7 sevens, $ dollars, B bar, J wild;
  // blanks are skipped), after the jackpot draw `jackpotRnd`.
  void nextWindow(std::string_view window, double jackpotRnd = 0) {
    const float range = game.currentRecord().gamesThisWeek == 1 ? 84 : 83;
    draws.push_back(jackpotRnd);
    for (const char c : window) {
      if (c == ' ') continue;
      draws.push_back(rndForRoll(lastDrawOf(c), range));
    }
  }

  // The last draw of a symbol's band.
  static int lastDrawOf(char letter) {
    switch (letter) {
      case 'F':
        return 20;
      case 'S':
        return 36;
      case 'P':
        return 49;
      case '7':
        return 61;
      case '$':
        return 71;
      case 'B':
        return 80;
      case 'J':
        return 81;
      default:
        ADD_FAILURE() << "no symbol " << letter;
        return 1;
    }
  }
};

}  // namespace vexlot::testing
