// A program's words and its environment as execve takes them, made before
// the fork so that the child allocates nothing between fork and exec (the
// door's start is timed from there, as the floors' is).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace vexlot::bench {

// A board's door gets little of its environment: the path, the time zone,
// and the sysop's trace when the bench is run with one
// (`VEXLOT_TRACE=/abs/file scripts/bench.sh`, what the trace costs).
inline std::vector<std::string> doorEnvironment() {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const char* name : {"TZ", "VEXLOT_TRACE"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  return env;
}

class ExecWords {
 public:
  ExecWords(std::vector<std::string> argv, std::vector<std::string> env)
      : words_(std::move(argv)), env_(std::move(env)) {
    for (std::string& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
    for (std::string& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  ExecWords(const ExecWords&) = delete;
  ExecWords& operator=(const ExecWords&) = delete;

  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_, env_;
  std::vector<char*> argv_, envp_;
};

}  // namespace vexlot::bench
