// PCBOARD.SYS, the 128-byte record PCBoard hands a door (boards write 144
// bytes; the rest is left alone).  The record's reading and its two
// write-back forms are plain functions; Door::RDPCBSYS, Door::WRPCBSYS and
// the USERS.SYS pair (pcboard_users.h) do the files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/dropfile/caller_session.h"

namespace quorel {

inline constexpr size_t kPcboardSysLength = 128;
inline constexpr int16_t kPcboardSysReadTag = 50;
inline constexpr int16_t kPcboardSysWriteTag = 51;
inline constexpr int16_t kPcboardSysOfUsersSysTag = 55;

// Reads the record's fields into the session and keeps the record, filled
// with blanks to 128 bytes when it is shorter.  PCBOARD.SYS's own drop kind
// (kPcboardSys) also takes the fields it alone gives: password, minutes
// used, language and full name.  An empty connect speed means the caller
// is not on.
void readPcboardSysRecord(std::string_view record, DropKind kind, CallerSession& session);

// The kept record with the live fields put back: the four flags, the sysop
// flag, graphics, minutes used, kilobytes allowed, minutes remaining and,
// with `withLanguage`, the language.  Every other byte as read.
std::string pcboardSysUpdated(const CallerSession& session, bool withLanguage);

// The record that tells PCBoard the caller has logged off: the four flags
// and the sysop flag, and blanks everywhere else (no name).
std::string pcboardSysLoggedOff(const CallerSession& session);

// The PCBOARD.SYS beside a USERS.SYS: the path's last 9 characters
// replaced.  The same rule finds PCBOARD.DAT beside it.
std::string besideUsersSys(std::string_view usersSysPath, std::string_view name);

}  // namespace quorel
