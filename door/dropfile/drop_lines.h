// The lines of a line-oriented drop file, as its reader keeps them for the
// writer of the same kind, and the file the writer makes of its lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The text of a drop file: each line ended by CR LF.
std::string crLfText(const std::vector<std::string>& lines);

// Today as MM-DD-YY, the form the readers give the last call.
struct CivilDate;
std::string dateTextMMDDYYDashed(const CivilDate& date);

}  // namespace quorel
