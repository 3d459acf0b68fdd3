// league.cfg, the league's set-up in the game folder: one `name value` a
// line, `#` comments and blank lines.  Without the file there is no league.
//
//   league demo
//   role board                  # board or hub
//   board 2                     # this board's number in the roster
//   address 1:1/2
//   hub 1:1/1                   # a board only
//   hub-key vexlot-ed25519:...  # a board only
//   outbound /var/spool/binkd/outbound
//   inbound /var/spool/binkd/inbound
//   ansi-bulletin league.ans
//   text-bulletin league.txt
//   member 1 1:1/1 vexlot-ed25519:... "Hub Board"   # the hub only, one per board
//   grace-hours 72
//   flavour hold                # hold, crash or normal
//   resend-minutes 60           # a board's snapshot not acknowledged: sent again
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/ftn_address.h"
#include "game/league/league_keys.h"

namespace vexlot {

enum class LeagueRole { kBoard, kHub };

struct LeagueMember {
  int32_t number = 0;
  FtnAddress address;
  PublicKey key;
  std::string name;
  friend bool operator==(const LeagueMember&, const LeagueMember&) = default;
};

inline constexpr int32_t kDefaultGraceHours = 72;
inline constexpr int32_t kDefaultResendMinutes = 60;
inline constexpr size_t kMostLeagueNameBytes = 40;
// Board numbers are kept small enough for a bulletin's column.
inline constexpr int32_t kMostBoardNumber = 65535;

struct LeagueConfig {
  std::string league;
  LeagueRole role = LeagueRole::kBoard;
  int32_t board = 0;
  FtnAddress address;
  std::optional<FtnAddress> hub;   // a board's
  std::optional<PublicKey> hubKey;  // a board's
  std::string outbound;
  std::string inbound;
  std::string ansiBulletin = "league.ans";
  std::string textBulletin = "league.txt";
  std::vector<LeagueMember> members;  // the hub's roster, in the file's order
  int32_t graceHours = kDefaultGraceHours;
  Flavour flavour = Flavour::kHold;
  // How long a board waits for the hub's receipt of a snapshot binkd has
  // sent before it sends it again.
  int32_t resendMinutes = kDefaultResendMinutes;
  friend bool operator==(const LeagueConfig&, const LeagueConfig&) = default;
};

// The set-up, or every problem found, each named by its line
// ("line 4: role is \"bored\", not board or hub"); problems of the whole
// file (a setting missing) come after them, without a line.
struct LeagueConfigResult {
  std::optional<LeagueConfig> config;
  std::vector<std::string> problems;
};

LeagueConfigResult parseLeagueConfig(std::string_view text);

// A league's name: 1 to 40 letters, digits, '.', '-' or '_', not starting
// with '.', so that it is one word in a packet and never a path.
bool isLeagueName(std::string_view name);

}  // namespace vexlot
