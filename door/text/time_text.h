// The time of day and the date in the text forms drop files and status
// lines give them.
#pragma once

#include <string>

#include "door/os/clock.h"

namespace quorel {

// The time of day as HH:MM and the date as MMDDYY, the forms a local call's
// logon time and last call take.
std::string timeOfDayText(LocalTime t);
std::string dateTextMMDDYY(LocalTime t);

}  // namespace quorel
