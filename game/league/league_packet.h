// The league's two packets as text, each signed over every byte before its
// signature line.  Lines end with LF; fields are separated by one blank; a
// name is the last field of its line, in double quotes.
//
// A board's snapshot of its week:
//   vexlot-league 1 snapshot
//   league demo
//   week 2027-W01
//   board 2
//   sequence 1798848000123
//   clock 1798848000123                  the sender's clock, Unix ms
//   player 1250000 3 "Ada Lovelace"       bankroll, games, name
//   signature <base64 of 64 bytes>
//
// The hub's table of a week:
//   vexlot-league 1 table
//   league demo
//   week 2027-W01
//   version 1798848000456
//   state open                            open or final
//   member 1 1:1/1 "Hub Board"            the roster: number, address, name
//   standing 2 1250000 3 "Ada Lovelace"   board, bankroll, games, name
//   receipt 2 1798848000123               board, last sequence merged
//   signature <base64 of 64 bytes>
//
// Numbers are decimal digits without a sign or a leading zero.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/league/ftn_address.h"
#include "game/league/league_keys.h"
#include "game/league/league_week.h"

namespace vexlot {

struct LeaguePlayer {
  std::string name;
  int64_t bankroll = 0;
  int32_t games = 0;
  friend bool operator==(const LeaguePlayer&, const LeaguePlayer&) = default;
};

struct Snapshot {
  std::string league;
  WeekId week;
  int32_t board = 0;
  int64_t sequence = 0;
  int64_t clockMs = 0;
  std::vector<LeaguePlayer> players;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

struct RosterEntry {
  int32_t number = 0;
  FtnAddress address;
  std::string name;
  friend bool operator==(const RosterEntry&, const RosterEntry&) = default;
};

struct Standing {
  std::string name;
  int32_t board = 0;
  int64_t bankroll = 0;
  int32_t games = 0;
  friend bool operator==(const Standing&, const Standing&) = default;
};

struct Receipt {
  int32_t board = 0;
  int64_t sequence = 0;
  friend bool operator==(const Receipt&, const Receipt&) = default;
};

enum class TableState { kOpen, kFinal };

struct LeagueTable {
  std::string league;
  WeekId week;
  int64_t version = 0;
  TableState state = TableState::kOpen;
  std::vector<RosterEntry> roster;
  std::vector<Standing> standings;
  std::vector<Receipt> receipts;
  friend bool operator==(const LeagueTable&, const LeagueTable&) = default;
};

using LeaguePacket = std::variant<Snapshot, LeagueTable>;

// What a reader takes from another board.  A table of every player of a
// big league may need more than a snapshot: the reader is told.
struct PacketLimits {
  size_t bytes = 4 * 1024 * 1024;
  size_t rows = 100000;  // players, or roster, standings and receipts together
  size_t nameBytes = 40;
};

// The largest bankroll and games a packet carries (18 and 9 digits).
inline constexpr int64_t kMostBankroll = 999999999999999999;
inline constexpr int32_t kMostGames = 999999999;

// A name as it goes into a packet: control bytes (0 to 31, 127) made '?',
// cut to the limit's bytes.
std::string packetName(std::string_view name, size_t nameBytes = PacketLimits{}.nameBytes);

// A bankroll of player.dat (a double, possibly huge or not a number) as a
// packet carries it: whole dollars from 0 to kMostBankroll.
int64_t packetBankroll(double bankroll);

// The packet's text with its signature line.  Names go in through
// packetName.
std::string encodeLeaguePacket(const LeaguePacket& packet, const SecretKey& key);

// Who signs a packet: a board's snapshot its member's key, a table the hub's.
enum class PacketKind { kSnapshot, kTable };
using KeyLookup = std::function<std::optional<PublicKey>(PacketKind kind, int32_t board)>;

enum class Refusal { kTooBig, kMalformed, kOtherLeague, kUnknownSender, kBadSignature };

struct DecodedPacket {
  std::optional<LeaguePacket> packet;
  Refusal refusal = Refusal::kMalformed;  // when there is no packet
  std::string reason;                     // one line for the log
};

// Reads a packet strictly (any byte out of place refuses it), of league
// `league` only, and verifies its signature with the key `keys` gives.
DecodedPacket decodeLeaguePacket(std::string_view bytes, std::string_view league,
                                 const KeyLookup& keys, const PacketLimits& limits = {});

// The reading alone, without the signature's check: the packet, the bytes
// its signature covers and the signature.  For decodeLeaguePacket and the
// fuzz target.
struct ParsedPacket {
  LeaguePacket packet;
  std::string_view signedBytes;
  Signature signature{};
};
std::variant<ParsedPacket, std::string> parseLeaguePacket(std::string_view bytes,
                                                          const PacketLimits& limits = {});

}  // namespace vexlot
