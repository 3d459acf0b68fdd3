// Checks shared by the fuzz targets of the line-oriented drop files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzcheck {

inline void require(bool ok, const char* target, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

// The lines of a written file; every line must end with CR LF.
inline std::vector<std::string> writtenLines(const std::string& text, const char* target) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  require(from == text.size(), target, "the text ends with a CR LF");
  return lines;
}

}  // namespace fuzzcheck
