// The write() calls this thread has made, as the kernel counts them: how the
// tests see that a burst left in one write.
#pragma once

#include <fstream>
#include <optional>
#include <string>

namespace quorel::testing {

// None where the kernel keeps no count.
inline std::optional<long> writeCalls() {
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return std::nullopt;
}

}  // namespace quorel::testing
