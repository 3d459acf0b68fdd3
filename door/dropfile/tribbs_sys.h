// TRIBBS.SYS, TriBBS's drop file: 18 lines, kept as the board wrote them
// (blanks and all).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"

namespace quorel {

inline constexpr int kTribbsLines = 18;
inline constexpr int16_t kTribbsReadTag = 73;
inline constexpr int16_t kTribbsWriteTag = 74;

// Fills the record from the file's lines and keeps them as read.  The file
// gives no logon time or last call: the call started `now`.
void readTribbsLines(const std::vector<std::string>& lines, LocalTime now, CallerSession& session);

// The file the write-back puts in place of TRIBBS.SYS, CR LF ended.
std::string tribbsText(const CallerSession& session);

}  // namespace quorel
