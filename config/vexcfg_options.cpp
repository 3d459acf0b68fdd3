#include "config/vexcfg_options.h"

#include <array>
#include <optional>

namespace vexcfg {

namespace {

// The options that answer the questions, by the file line they give.  The
// sysop's two names share one option and are split apart.
struct LineOption {
  std::string_view name;
  size_t line;  // 0 to 7; the sysop's option fills lines 2 and 3
};
constexpr size_t kSysopLine = 2;
constexpr std::array<LineOption, 7> kLineOptions = {{
    {"--drop", 0},
    {"--bbs", 1},
    {"--sysop", kSysopLine},
    {"--turns", 4},
    {"--ansi-bulletin", 5},
    {"--text-bulletin", 6},
    {"--makeups", 7},
}};

const LineOption* lineOption(std::string_view name) {
  for (const LineOption& option : kLineOptions)
    if (option.name == name) return &option;
  return nullptr;
}

Command withAction(Action action) {
  Command command;
  command.action = action;
  return command;
}

Command refused(std::string problem) {
  Command command = withAction(Action::kRefused);
  command.problem = std::move(problem);
  return command;
}

// The answer an option's value stands for, as the dialogue would take it
// typed; or why it is refused.
struct Taken {
  std::optional<std::string> answer;
  std::string problem;
  static Taken refusal(std::string problem) { return {std::nullopt, std::move(problem)}; }
};

Taken takeAnswer(std::string_view what, std::string_view value) {
  // Typed at the dialogue it would end the answer; in the file, the line.
  if (value.find_first_of("\r\n") != std::string_view::npos)
    return Taken::refusal(std::string(what) + ": a line end cannot be part of an answer");
  auto answer = acceptedAnswer(value);
  if (!answer)
    return Taken::refusal(std::string(what) + " \"" + std::string(value) +
                          "\": no commas (the door would read the line only up to one)");
  return {std::move(answer), {}};
}

// "Jo Ann Doe" is first name "Jo", last name "Ann Doe": the door shows them
// with one blank between, as they were given.
std::pair<std::string, std::string> splitSysop(const std::string& name) {
  const size_t blank = name.find_first_of(" \t");
  if (blank == std::string::npos) return {name, ""};
  const size_t last = name.find_first_not_of(" \t", blank);
  return {name.substr(0, blank), name.substr(last)};
}

bool isOptionLike(std::string_view arg) {
  return arg.size() > 1 && arg.front() == '-';
}

Command parseWrite(std::span<const std::string_view> args) {
  std::array<std::optional<std::string>, 8> answers;
  std::array<bool, kLineOptions.size()> given{};
  std::optional<std::string> fileName;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || !isOptionLike(arg)) {
      if (fileName)
        return refused("one file to write, not two: \"" + *fileName + "\" and \"" +
                       std::string(arg) + "\"");
      const Taken taken = takeAnswer("the file name", arg);
      if (!taken.answer) return refused(taken.problem);
      fileName = *taken.answer;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const LineOption* option = lineOption(name);
    if (option == nullptr) return refused("unknown option " + std::string(arg));
    const size_t index = static_cast<size_t>(option - kLineOptions.data());
    if (given[index]) return refused(std::string(name) + " given twice");
    given[index] = true;
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return refused(std::string(name) + " needs a value");
    }
    const Taken taken = takeAnswer(name, value);
    if (!taken.answer) return refused(taken.problem);
    if (option->line == kSysopLine) {
      auto [first, last] = splitSysop(*taken.answer);
      answers[kSysopLine] = std::move(first);
      answers[kSysopLine + 1] = std::move(last);
    } else {
      answers[option->line] = *taken.answer;
    }
  }
  if (!given[0]) return refused("--drop is required: the path of the drop file");
  if (!fileName) return refused("the name of the file to write is missing");

  Command command = withAction(Action::kWrite);
  command.answers.fileName = std::move(*fileName);
  for (size_t line = 0; line < answers.size(); ++line)
    command.answers.lines[line] = lineFromAnswer(line, answers[line].value_or(""));
  return command;
}

}  // namespace

Command parseCommandLine(std::span<const std::string_view> args) {
  if (args.empty()) return {};
  for (const std::string_view arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return withAction(Action::kHelp);
    if (arg == "--version") return withAction(Action::kVersion);
  }
  if (args.front() == "--check") {
    if (args.size() != 2) return refused("--check takes one configuration file and nothing else");
    Command command = withAction(Action::kCheck);
    command.checkPath = args[1];
    return command;
  }
  for (const std::string_view arg : args)
    if (arg == "--check") return refused("--check takes one configuration file and nothing else");
  return parseWrite(args);
}

std::string helpText() {
  return "Usage: vexcfg\n"
         "       vexcfg --drop PATH [OPTION]... FILE\n"
         "       vexcfg --check FILE\n"
         "Writes Vexlot's configuration file for one node.\n"
         "\n"
         "Without options vexcfg asks nine questions: the file's name, then its eight\n"
         "lines.  With options it writes the same eight lines without asking:\n"
         "  --drop PATH           line 1, the drop file (placeholders such as\n"
         "                        %PCBNODE% are kept as given); required\n"
         "  --bbs NAME            line 2, the BBS name (default: empty)\n"
         "  --sysop \"FIRST LAST\"  lines 3 and 4, the sysop's first name and the rest\n"
         "                        (default: empty)\n"
         "  --turns N             line 5, turns per day (default: 25)\n"
         "  --ansi-bulletin PATH  line 6, the ANSI top-ten bulletin (default: empty)\n"
         "  --text-bulletin PATH  line 7, the plain-text bulletin (default: empty)\n"
         "  --makeups N           line 8, make-up games allowed (default: 0)\n"
         "An option's value may also follow an '=' (--turns=10).  As in the dialogue,\n"
         "blanks around a value are dropped and a value with a comma is refused.\n"
         "\n"
         "  --check FILE          read FILE as the door does and say what the door will\n"
         "                        do with each line; exit 1 when the door would refuse\n"
         "                        to start\n"
         "  -h, --help            this text\n"
         "  --version             the version\n"
         "\n"
         "Exit codes: 0 done (--check: the door will start), 1 the file could not be\n"
         "written (--check: the door would refuse to start), 2 a bad command line.\n";
}

std::string versionText() {
#ifdef VEXLOT_BUILD_ID
  return std::string("vexcfg (Vexlot 1.3, build ") + VEXLOT_BUILD_ID + ")";
#else
  return "vexcfg (Vexlot 1.3)";
#endif
}

}  // namespace vexcfg
