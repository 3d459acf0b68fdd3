// Reading a number from what the caller typed.
#pragma once

#include <string_view>

namespace vexlot {

// The decimal number at the start of a text: leading blanks and a sign are
// allowed, then digits with an optional fraction ("  -12.5x" is -12.5).  A
// text that does not start with a number is 0 ("$5", "QUIT"); the number
// ends at the first character that cannot continue it ("1,000" is 1).
// Digits past what a double holds read as the largest double, with its sign.
double numericValue(std::string_view text);

}  // namespace vexlot
