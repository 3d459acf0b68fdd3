// The environment variables the door reads (IRQ, COM<n>, a drop-file path's
// placeholders), as a function a test can replace.
#pragma once

#include <functional>

namespace quorel {

// Looks up an environment variable: nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The process's own environment.
EnvironmentLookup processEnvironment();

}  // namespace quorel
