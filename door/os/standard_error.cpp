#include "door/os/standard_error.h"

#include <errno.h>
#include <unistd.h>

#include <string>

namespace quorel {

void writeStandardError(std::string_view line) {
  // One write for the whole line, so that two nodes sharing a log do not
  // interleave inside it.
  std::string bytes(line);
  bytes += '\n';
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace quorel
