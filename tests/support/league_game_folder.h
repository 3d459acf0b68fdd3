// A game folder in the demo league, for the tests: board 2 at 1:1/2, whose
// hub is board 1 at 1:1/1, each with a key made from a fixed seed; binkd's
// outbound and inbound in the folder itself.  The files are written by the
// test (write()), so that a test may break one first.
#pragma once

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>

#include "game/league/league_keys.h"
#include "game/league/league_setup.h"
#include "support/temp_dir.h"

namespace vexlot::testing {

inline KeyPair leagueKeys(uint8_t seedByte) {
  std::array<uint8_t, 32> seed{};
  seed.fill(seedByte);
  return keyPairFromSeed(seed);
}
inline KeyPair hubKeys() {
  return leagueKeys(1);
}
inline KeyPair boardKeys() {
  return leagueKeys(2);
}

struct LeagueGameFolder {
  explicit LeagueGameFolder(std::filesystem::path folder) : game(std::move(folder)) {}

  std::filesystem::path game;
  std::filesystem::path outbound() const { return game / "outbound"; }
  std::filesystem::path inbound() const { return game / "inbound"; }

  // Board 2's league.cfg, with `more` lines after it.
  std::string boardConfig(const std::string& more = "") const {
    return "league demo\n"
           "role board\n"
           "board 2\n"
           "address 1:1/2\n"
           "hub 1:1/1\n"
           "hub-key " + publicKeyText(hubKeys().publicKey) + "\n"
           "outbound " + outbound().string() + "\n"
           "inbound " + inbound().string() + "\n" + more;
  }

  // league.cfg as given, league.key (0600) and binkd's two folders.
  void write(const std::string& config, const KeyPair& keys = boardKeys()) const {
    std::filesystem::create_directories(outbound());
    std::filesystem::create_directories(inbound());
    TempDir::write(game / kLeagueConfigName, config);
    const std::filesystem::path key = game / kLeagueKeyName;
    TempDir::write(key, secretKeyText(keys.secretKey) + "\n");
    ::chmod(key.c_str(), 0600);
  }
  void writeBoard(const std::string& more = "") const { write(boardConfig(more)); }

  // The set-up as the commands load it.
  LeagueSetUp load() const { return *loadLeagueSetUp(game.string()); }
};

}  // namespace vexlot::testing
