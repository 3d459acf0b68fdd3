// A game folder in the demo league, for the tests of what the league shows:
// board 2 ("Tin Can BBS") of a hub at 1:1/1, both keys made from fixed
// seeds, the hub's tables kept as a board keeps them, and the files
// league.cfg and league.key on disk for the commands that read them.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "door/os/files.h"
#include "game/league/board_tables.h"
#include "game/league/league_packet.h"
#include "game/league/league_setup.h"
#include "support/temp_dir.h"

namespace vexlot::testing {

inline KeyPair leagueKeysOf(uint8_t seedByte) {
  std::array<uint8_t, 32> seed{};
  seed.fill(seedByte);
  return keyPairFromSeed(seed);
}
inline KeyPair hubKeyPair() {
  return leagueKeysOf(1);
}
inline KeyPair boardKeyPair() {
  return leagueKeysOf(2);
}

inline constexpr WeekId kDemoWeek{2027, 1};
// Monday 4 January 2027 12:00 UTC, in the demo week.
inline constexpr int64_t kDemoNoonMs = 1799064000000;

// Board 2 of the demo league, its game folder `folder`.
inline LeagueSetUp boardSetUp(const std::filesystem::path& folder) {
  LeagueConfig c;
  c.league = "demo";
  c.role = LeagueRole::kBoard;
  c.board = 2;
  c.address = {1, 1, 2, 0};
  c.hub = FtnAddress{1, 1, 1, 0};
  c.hubKey = hubKeyPair().publicKey;
  c.outbound = (folder / "outbound").string();
  c.inbound = (folder / "inbound").string();
  return LeagueSetUp{leaguePaths(folder.string()), c, boardKeyPair()};
}

// The hub of the demo league, with board 2 and board 3 its members.
inline LeagueSetUp hubSetUp(const std::filesystem::path& folder) {
  LeagueConfig c;
  c.league = "demo";
  c.role = LeagueRole::kHub;
  c.board = 1;
  c.address = {1, 1, 1, 0};
  c.outbound = (folder / "outbound").string();
  c.inbound = (folder / "inbound").string();
  c.members = {{1, {1, 1, 1, 0}, hubKeyPair().publicKey, "Hub Board"},
               {2, {1, 1, 2, 0}, boardKeyPair().publicKey, "Tin Can BBS"},
               {3, {1, 1, 3, 0}, leagueKeysOf(3).publicKey, "Far Board"}};
  return LeagueSetUp{leaguePaths(folder.string()), c, hubKeyPair()};
}

// league.cfg and league.key (0600) for `setUp`, as a sysop leaves them.
inline void writeLeagueFiles(const LeagueSetUp& setUp) {
  const LeagueConfig& c = setUp.config;
  std::string cfg = "league " + c.league + "\nrole " +
                    (c.role == LeagueRole::kHub ? "hub" : "board") + "\nboard " +
                    std::to_string(c.board) + "\naddress " + formatFtnAddress(c.address) +
                    "\noutbound " + c.outbound + "\ninbound " + c.inbound + "\n";
  if (c.hub) cfg += "hub " + formatFtnAddress(*c.hub) + "\n";
  if (c.hubKey) cfg += "hub-key " + publicKeyText(*c.hubKey) + "\n";
  for (const LeagueMember& m : c.members)
    cfg += "member " + std::to_string(m.number) + " " + formatFtnAddress(m.address) + " " +
           publicKeyText(m.key) + " \"" + m.name + "\"\n";
  TempDir::write(setUp.paths.config(), cfg);
  TempDir::write(setUp.paths.key(), secretKeyText(setUp.keys.secretKey) + "\n");
  ::chmod(setUp.paths.key().c_str(), 0600);
}

// The demo league's roster as the hub sends it.
inline std::vector<RosterEntry> demoRoster() {
  return {{1, {1, 1, 1, 0}, "Hub Board"}, {2, {1, 1, 2, 0}, "Tin Can BBS"},
          {3, {1, 1, 3, 0}, "Far Board"}};
}

inline LeagueTable demoTable(std::vector<Standing> standings, int64_t version = kDemoNoonMs,
                             std::vector<Receipt> receipts = {}) {
  LeagueTable t;
  t.league = "demo";
  t.week = kDemoWeek;
  t.version = version;
  t.state = TableState::kOpen;
  t.roster = demoRoster();
  t.standings = std::move(standings);
  t.receipts = std::move(receipts);
  return t;
}

// The hub's signed table, kept by the board as toss keeps it.
inline void keepHubTable(const LeagueSetUp& setUp, const LeagueTable& table) {
  storeTable(setUp, encodeLeaguePacket(table, hubKeyPair().secretKey), table);
}

}  // namespace vexlot::testing
