// Dollar amounts as the caller reads them: the plain digits of an amount and
// its comma text.
#pragma once

#include <string>
#include <string_view>

namespace vexlot {

// The shortest decimal form of an amount, without a leading blank: a whole
// amount below 10^16 as its digits (500000), one with a fraction as the
// shortest text that reads back to the same number (12.5; a tiny one with
// an exponent, 1E-05), and anything of 10^16 or more with an exponent
// (1.5E+16).
std::string plainDigits(double amount);
// The same for single-precision numbers such as the turns left.
std::string plainDigits(float value);

// A comma before every group of three digits counted from the right:
// 500000 becomes 500,000.  Only the whole part of a text with a fraction is
// grouped (1,234.5), and a text with an exponent is left as it is.  A whole
// part of more than 21 characters is left as it is too.
std::string COMMAS(std::string_view plain);

}  // namespace vexlot
