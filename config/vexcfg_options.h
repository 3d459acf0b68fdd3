// vexcfg's command line: the configuration from options instead of the
// dialogue, --check, --help and --version.  Pure: the program's edge runs
// what it says.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "config/vexcfg.h"

namespace vexcfg {

enum class Action {
  kDialogue,  // no arguments: the nine questions
  kWrite,     // the file's lines from options
  kCheck,     // what the door will make of a configuration file
  kHelp,
  kVersion,
  kRefused,  // a bad command line: `problem` says why
};

struct Command {
  Action action = Action::kDialogue;
  Answers answers;        // kWrite: the file to write and its lines
  std::string checkPath;  // kCheck
  std::string problem;    // kRefused, for standard error
};

// The arguments after the program's name.
Command parseCommandLine(std::span<const std::string_view> args);

// The exit code of a refused command line.
inline constexpr int kUsageExit = 2;

std::string helpText();
// "vexcfg (Vexlot 1.3)"; "vexcfg (Vexlot 1.3, build 1a2b3c4)" when the build
// knows its commit.
std::string versionText();

}  // namespace vexcfg
