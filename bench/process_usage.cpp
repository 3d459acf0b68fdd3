#include "process_usage.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vexlot::bench {

namespace {

std::optional<std::string> readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

template <typename Number>
std::optional<Number> leadingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  Number n{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<double> cpuSecondsFromSchedstat(std::string_view schedstat) {
  const auto nanos = leadingNumber<long long>(schedstat);
  if (!nanos) return std::nullopt;
  return static_cast<double>(*nanos) / 1e9;
}

std::optional<long> sleepsFromStatus(std::string_view status) {
  constexpr std::string_view kField = "\nvoluntary_ctxt_switches:";
  const size_t at = status.find(kField);
  if (at == std::string_view::npos) return std::nullopt;
  return leadingNumber<long>(status.substr(at + kField.size()));
}

std::optional<ProcessUsage> usageOf(pid_t pid) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator tasks(fs::path("/proc") / std::to_string(pid) / "task", error);
  if (error) return std::nullopt;
  ProcessUsage sum;
  for (const fs::directory_entry& task : tasks) {
    const auto schedstat = readText(task.path() / "schedstat");
    const auto status = readText(task.path() / "status");
    if (!schedstat || !status) return std::nullopt;
    const auto cpu = cpuSecondsFromSchedstat(*schedstat);
    const auto sleeps = sleepsFromStatus(*status);
    if (!cpu || !sleeps) return std::nullopt;
    sum.cpuSeconds += *cpu;
    sum.sleeps += *sleeps;
  }
  return sum;
}

}  // namespace vexlot::bench
