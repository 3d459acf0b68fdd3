// USERINFO.DAT, the drop file that comes beside a DOOR.SYS on boards of the
// WildCat family: 19 lines read after the DOOR.SYS of the same folder, its
// values replacing those of DOOR.SYS.  Only USERINFO.DAT is written back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/dropfile/caller_session.h"

namespace quorel {

inline constexpr int kUserinfoLines = 19;
inline constexpr int16_t kUserinfoReadTag = 75;
inline constexpr int16_t kUserinfoWriteTag = 76;
// Line 16: "Y" tells the board the caller hung up.
inline constexpr size_t kUserinfoLogoffLine = 16;

// The DOOR.SYS in the folder of a USERINFO.DAT path.
std::string doorSysBeside(std::string_view userinfoPath);

// Fills the record from the file's lines over what DOOR.SYS gave, and keeps
// them, blanks trimmed.  An empty logon time leaves DOOR.SYS's.
void readUserinfoLines(const std::vector<std::string>& lines, CallerSession& session);

// The file the write-back puts in place of USERINFO.DAT, CR LF ended.
std::string userinfoText(const CallerSession& session);

// The board's log-off mark in the kept lines: line 16 becomes "Y" when the
// caller hung up, and stays as read otherwise.
void markUserinfoLogoff(CallerSession& session, bool hungUp);

}  // namespace quorel
