// A week's player.dat of many players, best first, as the file keeps them:
// the same table for the in-process figures and for the real program's.
#pragma once

#include <string>
#include <vector>

#include "game/player_record.h"

namespace vexlot::bench {

inline constexpr int kBigTablePlayers = 100000;

std::vector<PlayerRecord> bigTable(int players = kBigTablePlayers);
// The file's bytes, its week closing on the day numbered `nextResetDay`.
std::string playerFileOf(const std::vector<PlayerRecord>& players, int nextResetDay);
// The day number of the Monday that closes the week of the bench's own
// clock, for a file the real program takes as this week's.
int thisWeeksResetDay();

}  // namespace vexlot::bench
