#include "door/text/time_text.h"

#include <cstdio>

namespace quorel {

std::string timeOfDayText(LocalTime t) {
  const int32_t second = secondOfDay(t);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", second / 3600 % 24, second / 60 % 60);
  return text;
}

std::string dateTextMMDDYY(LocalTime t) {
  const CivilDate date = dateOf(t);
  char text[32];
  std::snprintf(text, sizeof text, "%02u%02u%02d", date.month, date.day, date.year % 100);
  return text;
}

}  // namespace quorel
