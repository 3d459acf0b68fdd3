#include "game/amounts.h"
#include "door/text/ascii.h"

#include <charconv>
#include <cmath>

namespace vexlot {

namespace {

template <typename T>
std::string shortestText(T value) {
  // A zero with a sign (from a typed "-0") is shown as 0.
  if (value == 0) return "0";
  char buf[64];
  const bool huge = std::fabs(value) >= 1e16 || !std::isfinite(value);
  std::to_chars_result r{};
  if (huge) {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  } else if (value == std::floor(value)) {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
  } else {
    // A fraction: the shortest text of all, which is fixed-point except for
    // tiny amounts (0.00001 reads 1E-05).
    r = std::to_chars(buf, buf + sizeof buf, value);
  }
  std::string text(buf, r.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace

std::string plainDigits(double amount) {
  return shortestText(amount);
}

std::string plainDigits(float value) {
  return shortestText(value);
}

std::string COMMAS(std::string_view plain) {
  if (plain.find_first_of("eE") != std::string_view::npos) return std::string(plain);
  // The whole part: everything before a decimal point, after a sign.
  const size_t begin = !plain.empty() && plain[0] == '-' ? 1 : 0;
  size_t end = plain.find('.');
  if (end == std::string_view::npos) end = plain.size();
  const std::string_view whole = plain.substr(begin, end - begin);
  for (const char c : whole)
    if (!quorel::isAsciiDigit(c)) return std::string(plain);

  const size_t commas = whole.empty() ? 0 : (whole.size() - 1) / 3;
  if (commas == 0 || commas > 6) return std::string(plain);
  std::string grouped(plain.substr(0, begin));
  const size_t lead = whole.size() - 3 * commas;  // 1 to 3 characters in front
  grouped += whole.substr(0, lead);
  for (size_t at = lead; at < whole.size(); at += 3) {
    grouped += ',';
    grouped += whole.substr(at, 3);
  }
  grouped += plain.substr(end);
  return grouped;
}

}  // namespace vexlot
