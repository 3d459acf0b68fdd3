// A binary record's layout as its document gives it: field names and their
// offsets, for tests that build records field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string_view>

namespace quorel::testing {

using RecordLayout = std::map<std::string_view, size_t>;

// The field's offset; a name the layout lacks fails the test.
inline size_t fieldAt(const RecordLayout& layout, std::string_view field) {
  const auto row = layout.find(field);
  if (row != layout.end()) return row->second;
  ADD_FAILURE() << "no field " << field;
  return 0;
}

}  // namespace quorel::testing
