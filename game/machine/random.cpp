// The machine's random numbers.
#include <cmath>

#include "game/game.h"

namespace vexlot {

void Game::seedRandom(double secondsSinceMidnight) {
  if (fixedSeed) {
    random_.seed(*fixedSeed);
    return;
  }
  // The fraction of the second counts too, so two visits in the same second
  // still play different machines.
  random_.seed(static_cast<uint64_t>(std::llround(secondsSinceMidnight * 1e6)));
}

double Game::RND() {
  if (rndSource) return rndSource();
  // 53 random bits make a double in [0, 1).
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

}  // namespace vexlot
