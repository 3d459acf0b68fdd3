// vexcfg: asks the sysop nine questions on standard input and output and
// writes the game's configuration file, or writes it from options, or checks
// one.  This file is its edge: the only place that looks at terminals and
// writes files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/vexcfg.h"
#include "config/vexcfg_check.h"
#include "config/vexcfg_options.h"

namespace {

// Creates or replaces the file with `bytes`; the errno of the failure, or 0.
int writeFile(const std::string& name, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return err;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // Some file systems report a full disk or quota only when the file closes.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

int writeConfiguration(const vexcfg::Answers& answers) {
  const int err = writeFile(answers.fileName, vexcfg::configFileText(answers));
  if (err != 0) {
    std::cerr << "vexcfg: " << answers.fileName << ": "
              << vexcfg::writeErrorText(answers.fileName, err) << '\n';
    return 1;
  }
  return 0;
}

int runDialogue() {
  const vexcfg::Style style{
      // No colour sequences into a file or a pipe.
      .colour = ::isatty(STDOUT_FILENO) == 1,
      .endAnswerLines = ::isatty(STDIN_FILENO) != 1,
  };

  const auto answers = vexcfg::askQuestions(std::cin, std::cout, style);
  std::cout << vexcfg::screenEnd(style) << std::flush;
  if (!answers) {
    std::cerr << "vexcfg: " << vexcfg::kInputEndedText << '\n';
    return 1;
  }

  return writeConfiguration(*answers);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vexcfg::Command command = vexcfg::parseCommandLine(args);
  switch (command.action) {
    case vexcfg::Action::kDialogue:
      return runDialogue();
    case vexcfg::Action::kWrite:
      return writeConfiguration(command.answers);
    case vexcfg::Action::kCheck: {
      const vexcfg::CheckReport report =
          vexcfg::checkConfigurationFile(command.checkPath, vexcfg::realSurroundings());
      std::cout << report.text << std::flush;
      return report.exitCode();
    }
    case vexcfg::Action::kHelp:
      std::cout << vexcfg::helpText() << std::flush;
      return 0;
    case vexcfg::Action::kVersion:
      std::cout << vexcfg::versionText() << '\n' << std::flush;
      return 0;
    case vexcfg::Action::kRefused:
      std::cerr << "vexcfg: " << command.problem << "\n"
                << "Try 'vexcfg --help'.\n";
      return vexcfg::kUsageExit;
  }
  return vexcfg::kUsageExit;
}
