// Today's date as DOS gives it to a program: MM-DD-YYYY.
#pragma once

#include <cstdio>
#include <string>

#include "door/os/clock.h"

namespace vexlot {

inline std::string dosDate(quorel::LocalTime now) {
  const quorel::CivilDate d = quorel::dateOf(now);
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", d.month, d.day, d.year);
  return text;
}

}  // namespace vexlot
