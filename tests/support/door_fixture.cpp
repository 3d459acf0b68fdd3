#include "support/door_fixture.h"

#include <cstdio>

namespace quorel::testing {

std::string visible(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 27) {
      out += "\\e";
    } else if (u < 32 || u >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quorel::testing
