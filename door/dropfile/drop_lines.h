// The lines of a line-oriented drop file, as its reader keeps them for the
// writer of the same kind, and the file the writer makes of its lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"

namespace quorel {

// Lines 1 to `count` of the file, blanks removed at both ends unless
// `asRead`; lines past the end of the file are empty.
std::vector<std::string> keepLines(const std::vector<std::string>& lines, size_t count,
                                   bool asRead = false);

// Line `number` (from 1) of the kept lines; empty past their end.
std::string_view lineAt(const std::vector<std::string>& kept, size_t number);

// The nearest whole number to a line's number, held to the field's range.
int16_t int16Of(std::string_view line);
int32_t int32Of(std::string_view line);

// A line as an error's detail shows it: its first 40 characters, each
// control character as "?", so that it stays on one line of the error log.
std::string shownLine(std::string_view line);

// "line 19 of /bbs/node1/DOOR.SYS", for a detail.
std::string lineOfFile(size_t number, std::string_view path);

// What a drop file that leaves them out does not say, as every such kind
// has it: the logon is when the file was read, `now`; the caller has called
// once, last on 01-01-80; the local display is on.
void setUnsaidFields(CallerSession& session, LocalTime now);

// The text of a drop file: each line ended by CR LF.
std::string crLfText(const std::vector<std::string>& lines);

// Today as MM-DD-YY, the form the readers give the last call.
struct CivilDate;
std::string dateTextMMDDYYDashed(const CivilDate& date);

}  // namespace quorel
