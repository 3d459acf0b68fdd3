// A board's snapshot of its contest week, made after each save of
// player.dat: the week's players as a packet carries them, and the signed
// file league/pending/<week>.snapshot that `vexlot league send` queues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/league/league_packet.h"
#include "game/league/league_setup.h"
#include "game/player_record.h"

namespace vexlot {

struct WeekSnapshot {
  // Nothing when player.dat's reset day names no week.
  std::optional<Snapshot> snapshot;
  // Players left out because the packet would pass a reader's limits: the
  // lowest bankrolls.
  size_t leftOut = 0;
};

// The week player.dat holds as a snapshot of league `league`, board `board`
// (its sequence and clock are the writer's): every player, the name
// as packetName makes it, the bankroll as packetBankroll does, the week's
// games (none below 0).  Pure.
WeekSnapshot weekSnapshot(std::string_view league, int32_t board, const ContestHeader& header,
                          const std::vector<PlayerRecord>& players,
                          const PacketLimits& limits = {});

// The sequence number league/sequence holds; 0 when it is missing or holds
// no number (nextSequence then takes the clock).
int64_t lastSequence(const LeaguePaths& paths);

// Gives the snapshot the next sequence number (above league/sequence's, and
// the clock's `nowMs`), writes that number to league/sequence, then the
// signed snapshot over league/pending/<week>.snapshot, each by rename and
// in that order, so that no number is given twice whatever fails between;
// makes the folders when they are missing.  Returns the sequence.  Throws
// RunError (a full disk): what was there stays whole.
//
// Not flushed to disk: player.dat is, and the next save writes both again;
// a sequence lost to a crash is made good by the clock.
int64_t writePendingSnapshot(const LeagueSetUp& setUp, Snapshot snapshot, int64_t nowMs);

}  // namespace vexlot
