#include "door/dropfile/write_forms.h"

#include <cmath>
#include <limits>

#include "door/text/text_values.h"

namespace quorel {

namespace {

template <typename Int>
std::string numberOrAsRead(Int value, std::string_view asRead) {
  const double read = numericValue(asRead);
  const double rounded = std::nearbyint(read);
  const bool fits =
      rounded >= std::numeric_limits<Int>::min() && rounded <= std::numeric_limits<Int>::max();
  if constexpr (sizeof(Int) == 2) {
    if (!fits && value == nearestInt16(read)) return wholeNumberText(asRead);
  } else {
    if (!fits && value == nearestInt32(read)) return wholeNumberText(asRead);
  }
  return numberForm(value);
}

}  // namespace

std::string numberForm(int64_t value) {
  return std::to_string(value);
}

std::string signSpaceForm(int64_t value) {
  return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

std::string_view yesNoForm(bool yes) {
  return yes ? "Y" : "N";
}

std::string fieldNumberForm(int16_t value, std::string_view asRead) {
  return numberOrAsRead(value, asRead);
}

std::string fieldNumberForm(int32_t value, std::string_view asRead) {
  return numberOrAsRead(value, asRead);
}

std::string keptNumberForm(std::string_view asRead) {
  return wholeNumberText(asRead);
}

}  // namespace quorel
