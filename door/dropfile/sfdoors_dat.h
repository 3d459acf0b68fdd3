// SFDOORS.DAT, the drop file of Spitfire: 33 lines, flags as TRUE/FALSE and
// the logon time in seconds since midnight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"

namespace quorel {

inline constexpr int kSfdoorsLines = 33;
inline constexpr int16_t kSfdoorsReadTag = 120;
inline constexpr int16_t kSfdoorsWriteTag = 121;

// Fills the record from the file's lines and keeps them, blanks trimmed.
// The file gives no last call; the call started `now`.
void readSfdoorsLines(const std::vector<std::string>& lines, LocalTime now, CallerSession& session);

// The file the write-back puts in place of SFDOORS.DAT, CR LF ended.
std::string sfdoorsText(const CallerSession& session);

}  // namespace quorel
