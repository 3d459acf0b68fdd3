// PCBOARD.DAT, PCBoard's configuration text: the door takes the users
// file's path (line 29) and the caller log's (line 30).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/dropfile/caller_session.h"

namespace quorel {

inline constexpr int kPcboardDatLines = 119;
inline constexpr int16_t kPcboardDatReadTag = 60;

// Where PCBOARD.DAT is: the PCBDAT environment value when it is set, else
// beside the drop file (PCBOARD.SYS's last three characters as DAT; a
// USERS.SYS's last nine as PCBOARD.DAT).
std::string pcboardDatPath(std::string_view fromEnvironment, DropKind kind,
                           std::string_view dropFilePath);

// Keeps the two paths the write-back needs from the file's lines.
void readPcboardDatLines(const std::vector<std::string>& lines, CallerSession& session);

// Finds PCBOARD.DAT for the session's drop file and keeps the two paths; a
// failure throws, reported from kPcboardDatReadTag.
void readPcboardDat(CallerSession& session);

}  // namespace quorel
