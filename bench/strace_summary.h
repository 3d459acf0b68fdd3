// The counts in the summary `strace -c` writes at the end: a table of
// "% time, seconds, usecs/call, calls, errors, syscall", one row a call,
// and its total.
#pragma once

#include <optional>
#include <string_view>

namespace vexlot::bench {

struct CallCounts {
  long total = 0;
  // write and its kin (writev, pwrite64 ...): a change from one to another
  // must not hide a write.
  long writes = 0;
};

// Nothing when the text has no total row.
std::optional<CallCounts> parseStraceSummary(std::string_view summary);

}  // namespace vexlot::bench
