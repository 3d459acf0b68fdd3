// league/sent: what `vexlot league send` last queued for each week, one
// line a week, "2027-W01 <sequence> <unix ms>".  Written by send, read by
// send and by `vexlot league status`.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/league_week.h"

namespace vexlot {

struct SentEntry {
  int64_t sequence = 0;
  int64_t atMs = 0;  // when it was queued
  friend bool operator==(const SentEntry&, const SentEntry&) = default;
};

using SentRecord = std::map<WeekId, SentEntry>;

// The record from its text.  A line that is none is passed over (send then
// queues its week again, which costs only a copy) and, when `badLines` is
// given, kept there as it was.
SentRecord parseSentRecord(std::string_view text, std::vector<std::string>* badLines = nullptr);

std::string sentRecordText(const SentRecord& sent);

}  // namespace vexlot
