// Values in the texts the door is handed: the command tail, configuration
// lines and drop-file lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorel {

// The text without blanks at either end (only the blank, character 32).
std::string_view trimBlanks(std::string_view text);

// The text with the letters a to z in upper case; code-page-437 letters stay.
std::string upperAscii(std::string_view text);

// The decimal number at the start of a text: leading blanks and a sign are
// allowed, then digits with an optional fraction ("  -12.5x" is -12.5).  A
// text that does not start with a number is 0; the number ends at the first
// character that cannot continue it ("1,000" is 1, "1E3" is 1).  Digits past
// what a double holds read as the largest double, with its sign.
double numericValue(std::string_view text);

// The nearest whole number, an exact half going to the even neighbour, held
// to the field's range: a drop file's 99999 in a 16-bit field is 32767
// rather than a stop with "Overflow".
int16_t nearestInt16(double value);
int32_t nearestInt32(double value);

// The whole number nearest to the text's numeric value, as decimal digits
// however many there are ("65536", "-3", "0"): a number the door only keeps
// goes back into the file whole.
std::string wholeNumberText(std::string_view text);

// The text read as a count: decimal digits only, the whole text, fitting 64
// bits ("1799020800123"); nothing for a sign, a blank, another byte or an
// empty text.  For the numbers the league keeps in its own files.
std::optional<int64_t> countOf(std::string_view text);

}  // namespace quorel
