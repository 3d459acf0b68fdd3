// GTUSER.BBS, GT Power's drop file: one line of words between blanks, the
// security level as one code character.  It is read only; the port and
// the node come from the configuration, before the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"

namespace quorel {

inline constexpr int16_t kGtuserReadTag = 45;

// The security level of a code character: "0".."9" are 62 down to 53,
// "A".."Z" 52 down to 27, "a".."z" 26 down to 1, anything else 63.
int16_t gtuserSecurityOf(char code);

// Fills the record from the file's first line; the time left counts the
// minutes from the logon the line gives to `now`, across midnight.
void readGtuserLine(std::string_view line, LocalTime now, CallerSession& session);

}  // namespace quorel
