// DOOR.SYS, the drop file most boards write: 52 lines (31 in its short
// form), one value each.  The reading and the writing are plain functions
// of the lines and the record, named by DOOR.SYS's row of the drop-kind
// table (drop_kinds.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"
#include "door/os/errors.h"

namespace quorel {

inline constexpr int kDoorSysLines = 52;
// The short form's lines: every board writes at least these.
inline constexpr int kDoorSysShortLines = 31;
// Where a failure reading or writing DOOR.SYS is reported from.
inline constexpr int16_t kDoorSysReadTag = 30;
inline constexpr int16_t kDoorSysWriteTag = 31;

// The port of a port text: the number after its first three characters
// ("COM1:" and "COM1" give 1).  0 for a port outside 1..15, which means a
// local call.
int16_t portOfText(std::string_view portText);

// Whether a port text names a port at all: digits after its first three
// characters, a number that fits a port field ("COM0:", "COM1", "COM16:"
// do; "COMX:", "COM99999999:" and an empty line do not).  The serial line
// needs one; under /FD the caller is on standard input and output whatever
// line 1 says.
bool namesAPort(std::string_view portText);

// Minute of the day of a logon time: its first two characters as hours,
// its last two as minutes ("09:07" gives 547).
int16_t logonMinuteOf(std::string_view logonTime);

// What makes a DOOR.SYS unfit to start on, as the error to stop with (62
// for a file short of the short form's 31 lines, 13 for text where the
// security level or the minutes left belong), its detail naming the line
// of `path`; nothing for a file every board's form of it passes.  The rest
// is taken as it comes: boards leave phones and protocols blank and write
// letters in the later lines.
std::optional<RunError> doorSysProblem(const std::vector<std::string>& lines,
                                       std::string_view path);

// Fills the record's DOOR.SYS fields from the file's lines, line 1 first
// (missing lines are empty), and keeps the lines, blanks trimmed, for the
// write-back.  A logon time the file does not give stays empty.
void readDoorSysLines(const std::vector<std::string>& lines, CallerSession& session);

// The file the write-back puts in place of DOOR.SYS: every line ended by
// CR LF, the live fields as they are now and the rest as read.  It has 52
// lines, or ends after line 32 when line 33 is empty and after line 33 when
// line 34 is, so a short file stays short.
std::string doorSysText(const CallerSession& session);

// DOOR.SYS as start-up reads it: its lines, and for a file without a logon
// time (the short form) the time it was read, `now`.
void readDoorSysFile(const std::vector<std::string>& lines, LocalTime now, CallerSession& session);

}  // namespace quorel
