// Whether a process waits for a flock, as the kernel lists it: the event a
// test of a lock's waiting looks for instead of sleeping and hoping.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <optional>
#include <string>

namespace vexlot::testing {

// Whether process `pid` waits in the queue of a flock on the file `inode`:
// /proc/locks lists a waiter as "N: -> FLOCK ... PID MAJ:MIN:INODE ...".
// Nothing when there is no /proc/locks to look in.
inline std::optional<bool> waitsForLock(pid_t pid, ino_t inode) {
  std::ifstream locks("/proc/locks");
  if (!locks) return std::nullopt;
  const std::string who = " " + std::to_string(pid) + " ";
  const std::string what = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(who) != std::string::npos &&
        line.find(what) != std::string::npos)
      return true;
  return false;
}

}  // namespace vexlot::testing
