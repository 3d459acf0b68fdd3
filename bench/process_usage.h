// What a running process has used so far, from /proc: its CPU time, and how
// many times it went to sleep of its own accord (its voluntary context
// switches).  Every sleep ends in a wake-up, so over a quiet spell the
// second count is the number of wake-ups, whatever call the process slept
// in, and measuring it needs no tracer slowing the process down.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace vexlot::bench {

struct ProcessUsage {
  double cpuSeconds = 0;
  long sleeps = 0;
};

// Summed over the process's threads; nothing when the process is gone or
// the kernel keeps no scheduler figures.
std::optional<ProcessUsage> usageOf(pid_t pid);

// The parts of the files, for one thread: the nanoseconds on the CPU, the
// first field of `schedstat`, and the `voluntary_ctxt_switches` of `status`.
std::optional<double> cpuSecondsFromSchedstat(std::string_view schedstat);
std::optional<long> sleepsFromStatus(std::string_view status);

}  // namespace vexlot::bench
