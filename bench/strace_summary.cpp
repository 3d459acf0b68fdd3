#include "strace_summary.h"

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

namespace vexlot::bench {

namespace {

bool isWriteCall(std::string_view name) {
  for (const std::string_view w : {"write", "writev", "pwrite64", "pwritev", "pwritev2"})
    if (name == w) return true;
  return false;
}

}  // namespace

std::optional<CallCounts> parseStraceSummary(std::string_view summary) {
  CallCounts counts;
  bool total = false;
  std::istringstream in{std::string(summary)};
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string word; fields >> word;) f.push_back(word);
    // The errors column is blank for a call that never failed, so the calls
    // are always the fourth field and the name always the last.
    long calls = 0;
    if (f.size() < 5) continue;
    const auto [end, error] = std::from_chars(f[3].data(), f[3].data() + f[3].size(), calls);
    if (error != std::errc() || end != f[3].data() + f[3].size()) continue;
    if (f.back() == "total") {
      counts.total = calls;
      total = true;
    } else if (isWriteCall(f.back())) {
      counts.writes += calls;
    }
  }
  if (!total) return std::nullopt;
  return counts;
}

}  // namespace vexlot::bench
