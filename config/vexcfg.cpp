#include "config/vexcfg.h"

#include <cerrno>
#include <istream>
#include <ostream>

namespace vexcfg {

namespace {

// Bright green (colour 10) on black, then the screen cleared in it.
constexpr std::string_view kScreenStart = "\x1b[0;1;32;40m\x1b[2J\x1b[H";
constexpr std::string_view kScreenEnd = "\x1b[0m";

struct Question {
  std::string_view prompt;
  std::string_view emptyAnswer;  // what an empty answer stands for
};

// Questions 2 to 9, one for each line of the file.
constexpr std::array<Question, 8> kLineQuestions = {{
    {"", ""},  // the drop file; its heading is printed before it
    {"      BBS Name ", ""},
    {"      Sysop's First Name ", ""},
    {"      Sysop's Last Name  ", ""},
    {"      Turns per Day      ", "25"},
    {"      Path & Name of Ansi Bulletin ", ""},
    {"      Path & Name of Asci Bulletin ", ""},
    {"      Make-Up Games Allowed ", "0"},
}};

std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One question: the prompt, "? ", a line; asked again while the answer holds
// a comma.
std::optional<std::string> ask(std::istream& in, std::ostream& out, const Style& style,
                               std::string_view prompt) {
  for (;;) {
    out << prompt << "? " << std::flush;
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (style.endAnswerLines) out << '\n';
    if (auto answer = acceptedAnswer(line)) return answer;
    out << "Redo from start\n";
  }
}

}  // namespace

std::optional<std::string> acceptedAnswer(std::string_view typed) {
  // A line from a DOS-made script ends with CR LF; the CR is no part of it.
  if (typed.ends_with('\r')) typed.remove_suffix(1);
  const std::string_view answer = trimBlanks(typed);
  if (answer.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(answer);
}

std::string lineFromAnswer(size_t index, std::string answer) {
  return answer.empty() ? std::string(kLineQuestions.at(index).emptyAnswer) : std::move(answer);
}

std::optional<Answers> askQuestions(std::istream& in, std::ostream& out, const Style& style) {
  if (style.colour) out << kScreenStart;
  out << "      This will create your .cfg file(s)\n"
      << "      You may use an environment variable or create multi- cfg files.\n"
      << "\n";

  Answers answers;
  auto name = ask(in, out, style, "      Name of cfg File (must have ext - .cfg)");
  if (!name) return std::nullopt;
  answers.fileName = std::move(*name);

  out << "\n"
      << "      Input path and file name for drop file.\n";
  for (size_t i = 0; i < kLineQuestions.size(); ++i) {
    auto answer = ask(in, out, style, kLineQuestions[i].prompt);
    if (!answer) return std::nullopt;
    answers.lines[i] = lineFromAnswer(i, std::move(*answer));
  }
  out << std::flush;
  return answers;
}

std::string_view screenEnd(const Style& style) {
  return style.colour ? kScreenEnd : std::string_view{};
}

std::string configFileText(const Answers& answers) {
  std::string text;
  for (const std::string& line : answers.lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string_view writeErrorText(std::string_view fileName, int err) {
  // open("") fails as "no such file"; to the sysop it is a bad name.
  if (fileName.empty()) return "Bad file name";
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return "Path not found";
    case ENAMETOOLONG:
    case EINVAL:
      return "Bad file name";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Permission denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case EIO:
      return "Device I/O Error";
    default:
      // A directory by that name, too many links, a busy device ...
      return "Path/File access error";
  }
}

}  // namespace vexcfg
