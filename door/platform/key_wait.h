// Waiting for a key on a terminal without spinning.
#pragma once

#include <chrono>
#include <string>

namespace quorel {

// Sleeps until input arrives on `fd` or `timeout` passes; returns the bytes
// that were waiting (empty after a time-out, a signal or end of input).
std::string waitForKeys(int fd, std::chrono::milliseconds timeout);

}  // namespace quorel
