// A full disk for one piece of work: it runs in a child whose files may
// grow to `bytes` at most, with SIGXFSZ ignored, so that a write past the
// limit fails with EFBIG as it would on a full disk.  In a child, since the
// limit is the whole process's.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "door/os/errors.h"

namespace vexlot::testing {

inline constexpr int kThrewSomethingElse = 255;

// The number of the RunError the work stopped with, 0 when it threw none,
// kThrewSomethingElse for any other exception; -1 (and a failure) when the
// child did not exit.
inline int errorNumberWhenFilesStopAt(rlim_t bytes, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "no child for the full disk";
    return -1;
  }
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 0;
    try {
      work();
    } catch (const quorel::RunError& error) {
      code = error.number();
    } catch (...) {
      code = kThrewSomethingElse;
    }
    ::_exit(code);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "the child with the full disk did not exit";
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace vexlot::testing
