// CALLINFO.BBS, the drop file of Wildcat! and WWIV: 30 lines, 36 on newer
// boards, with the caller's speed as a one-digit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/dropfile/caller_session.h"

namespace quorel {

inline constexpr int kCallinfoLines = 36;
inline constexpr int16_t kCallinfoReadTag = 20;
inline constexpr int16_t kCallinfoWriteTag = 21;

// Fills the record from the file's lines and keeps them, blanks trimmed.
void readCallinfoLines(const std::vector<std::string>& lines, CallerSession& session);

// The 36 lines the write-back puts in place of CALLINFO.BBS, CR LF ended.
std::string callinfoText(const CallerSession& session);

}  // namespace quorel
