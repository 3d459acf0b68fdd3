// How many times a piece stands in a text, counted without overlaps: the
// bells a caller was sent, the line ends of a file.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexlot::testing {

inline size_t timesIn(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size()))
    ++n;
  return n;
}

}  // namespace vexlot::testing
