// The forms in which the write-back puts values into a drop file's lines,
// shared by every writer: a number ("45", "-1"), a number with sign space
// (" 45", as DORINFOx.DEF has it), and "Y"/"N" flags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorel {

// The decimal text of a whole number, without a leading blank: "45", "-1".
std::string numberForm(int64_t value);

// The same with one leading blank for 0 and more: " 45", "-1".
std::string signSpaceForm(int64_t value);

// "Y" when `yes`, else "N".
std::string_view yesNoForm(bool yes);

// A field's number as the write-back gives it: the field's value, or the
// line as it was read, whole, when its number did not fit the field and the
// door left the field alone (a board's 40000 calls go back as 40000, not
// as the 32767 the field holds).
std::string fieldNumberForm(int16_t value, std::string_view asRead);
std::string fieldNumberForm(int32_t value, std::string_view asRead);

// A number the door only keeps: the line's number, whole however large.
std::string keptNumberForm(std::string_view asRead);

}  // namespace quorel
