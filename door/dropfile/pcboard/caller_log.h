// PCBoard's caller log: a file of 64-byte lines (62 characters and CR LF)
// per node.  A door whose caller hangs up adds the four lines PCBoard would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"

namespace quorel {

inline constexpr size_t kCallerLogEntryLength = 64;
inline constexpr int16_t kCallerLogTag = 52;

// The node's log: the path from PCBOARD.DAT with the node number after it
// when the node is above 0 (node 3's log of C:\PCB\CALLER is C:\PCB\CALLER3).
std::string callerLogPath(std::string_view path, int16_t nodeNumber);

// The four 64-byte entries of a caller who hung up in the door at `now`:
// which door, the minutes used, the date, time, node and name, and a line of
// stars.
std::string callerLogEntries(const CallerSession& session, LocalTime now);

}  // namespace quorel
