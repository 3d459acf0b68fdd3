#include "door/text/text_values.h"

#include "door/text/ascii.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quorel {

namespace {

// The parts of the number at the start of a text.
struct NumberParts {
  bool negative = false;
  std::string_view whole;     // digits before the point
  std::string_view fraction;  // digits after it
  bool found = false;
};

NumberParts numberParts(std::string_view text) {
  NumberParts parts;
  size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return parts;
  if (text[at] == '+' || text[at] == '-') parts.negative = text[at++] == '-';
  const size_t wholeBegin = at;
  while (at < text.size() && isAsciiDigit(text[at])) ++at;
  parts.whole = text.substr(wholeBegin, at - wholeBegin);
  if (at < text.size() && text[at] == '.') {
    const size_t fractionBegin = ++at;
    while (at < text.size() && isAsciiDigit(text[at])) ++at;
    parts.fraction = text.substr(fractionBegin, at - fractionBegin);
  }
  parts.found = !parts.whole.empty() || !parts.fraction.empty();
  return parts;
}

template <typename Int>
Int nearestClamped(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);  // to nearest, halves to even
  if (rounded >= static_cast<double>(std::numeric_limits<Int>::max()))
    return std::numeric_limits<Int>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min()))
    return std::numeric_limits<Int>::min();
  return static_cast<Int>(rounded);
}

}  // namespace

std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string upperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = asciiUpper(c);
  return upper;
}

double numericValue(std::string_view text) {
  const NumberParts parts = numberParts(text);
  if (!parts.found) return 0;
  const char* begin = parts.whole.empty() ? parts.fraction.data() - 1 : parts.whole.data();
  const char* end = parts.fraction.empty() ? parts.whole.data() + parts.whole.size()
                                           : parts.fraction.data() + parts.fraction.size();
  double value = 0;
  // No sign and no exponent reach from_chars: "1e3" is 1.
  const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Out of range with no whole part is a fraction too small to hold: 0.
    const bool wholeIsZero = parts.whole.find_first_not_of('0') == std::string_view::npos;
    value = wholeIsZero ? 0 : std::numeric_limits<double>::max();
  }
  return parts.negative && value != 0 ? -value : value;
}

int16_t nearestInt16(double value) {
  return nearestClamped<int16_t>(value);
}

int32_t nearestInt32(double value) {
  return nearestClamped<int32_t>(value);
}

std::string wholeNumberText(std::string_view text) {
  const NumberParts parts = numberParts(text);
  std::string digits(parts.whole);
  if (digits.empty()) digits = "0";

  // Rounded on the digits themselves, so that no number is too long for it.
  bool roundUp = false;
  if (!parts.fraction.empty() && parts.fraction[0] >= '5') {
    const bool exactHalf = parts.fraction[0] == '5' &&
                           parts.fraction.find_first_not_of('0', 1) == std::string_view::npos;
    roundUp = !exactHalf || (digits.back() - '0') % 2 == 1;
  }
  if (roundUp) {
    size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[at - 1];
    }
  }

  const size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return "0";
  digits.erase(0, firstNonZero);
  return parts.negative ? "-" + digits : digits;
}

std::optional<int64_t> countOf(std::string_view text) {
  // from_chars alone would take a leading '-'.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quorel
