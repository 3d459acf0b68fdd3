// CHAIN.TXT, WWIV's drop file: 29 lines, times in seconds.  It is read
// only; the board takes nothing back from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/dropfile/caller_session.h"

namespace quorel {

inline constexpr int kChainLines = 29;
inline constexpr int16_t kChainReadTag = 130;

// Fills the record from the file's lines.  No logon time: it stays as it was.
void readChainLines(const std::vector<std::string>& lines, CallerSession& session);

}  // namespace quorel
