#include "game/number_text.h"

#include <charconv>
#include <limits>

namespace vexlot {

double numericValue(std::string_view text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';

  const auto isDigit = [&](size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  const size_t begin = at;
  bool wholeIsZero = true;
  for (; isDigit(at); ++at)
    if (text[at] != '0') wholeIsZero = false;
  const bool hadWhole = at > begin;
  bool hadFraction = false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    for (; isDigit(at); ++at) hadFraction = true;
  }
  if (!hadWhole && !hadFraction) return 0;

  double value = 0;
  // from_chars takes no sign of its own here, and no exponent: "1e3" is 1.
  const auto r =
      std::from_chars(text.data() + begin, text.data() + at, value, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range)
    value = wholeIsZero ? 0 : std::numeric_limits<double>::max();
  // "-0" is a bet of 0, not one that would read "-0" later.
  return negative && value != 0 ? -value : value;
}

}  // namespace vexlot
