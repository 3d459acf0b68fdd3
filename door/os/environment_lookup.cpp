/*
 * Reads the process environment afresh at each lookup, keeping no copy.
 */
#include "door/os/environment_lookup.h"

#include <cstdlib>

namespace quorel {

EnvironmentLookup processEnvironment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

}  // namespace quorel
