// DORINFOx.DEF, the drop file of RBBS and QuickBBS and of many boards after
// them: 13 lines, the caller's names apart, the node in the file's name
// (DORINFO3.DEF is node 3).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"

namespace quorel {

inline constexpr int kDorinfoLines = 13;
inline constexpr int16_t kDorinfoReadTag = 40;
inline constexpr int16_t kDorinfoWriteTag = 41;

// The node a DORINFOx.DEF's path names: the digit after DORINFO, 1 when
// there is none (DORINFO.DEF) or it is not above 0.
int16_t dorinfoNodeOf(std::string_view path);

// Fills the record from the file's lines and keeps them, blanks trimmed.
// The file gives no logon time: the call started `now`.
void readDorinfoLines(const std::vector<std::string>& lines, std::string_view path, LocalTime now,
                      CallerSession& session);

// The file the write-back puts in place of DORINFOx.DEF, CR LF ended.
std::string dorinfoText(const CallerSession& session);

}  // namespace quorel
