// The texts of the run-time error numbers, as ERRTEXT shows them to the
// sysop.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorel {

// The text of error `number`; "Undefined error" for a number that has none.
std::string_view errorText(int16_t number);

}  // namespace quorel
