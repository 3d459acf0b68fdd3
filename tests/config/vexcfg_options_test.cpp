// vexcfg's command line: options write what the dialogue writes for the
// same answers, and refuse what it refuses.
#include "config/vexcfg_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace vexcfg {
namespace {

Command parse(const std::vector<std::string_view>& args) {
  return parseCommandLine(args);
}

// The file the dialogue writes when `typed` answers its nine questions.
std::string dialogueFile(const std::string& typed) {
  std::istringstream in(typed);
  std::ostringstream out;
  const auto answers = askQuestions(in, out, {});
  EXPECT_TRUE(answers.has_value()) << typed;
  return answers ? answers->fileName + "|" + configFileText(*answers) : "";
}

std::string optionsFile(const std::vector<std::string_view>& args) {
  const Command command = parse(args);
  EXPECT_EQ(command.action, Action::kWrite) << command.problem;
  return command.answers.fileName + "|" + configFileText(command.answers);
}

TEST(VexcfgOptions, WriteTheSameBytesAsTheDialogue) {
  struct Case {
    const char* name;
    std::string typed;  // the nine answers, one a line
    std::vector<std::string_view> args;
  };
  const Case cases[] = {
      {"every answer",
       "node1.cfg\n/sbbs/node1/DOOR.SYS\nMy BBS\nJoe\nSysop\n10\n/sbbs/v.ans\n/sbbs/v.asc\n2\n",
       {"--drop", "/sbbs/node1/DOOR.SYS", "--bbs", "My BBS", "--sysop", "Joe Sysop", "--turns",
        "10", "--ansi-bulletin", "/sbbs/v.ans", "--text-bulletin", "/sbbs/v.asc", "--makeups", "2",
        "node1.cfg"}},
      {"only the drop file: the others take the dialogue's defaults",
       "n.cfg\nDOOR32.SYS\n\n\n\n\n\n\n\n",
       {"--drop", "DOOR32.SYS", "n.cfg"}},
      {"any order, values after '=', the file first",
       "n.cfg\nd/DOOR.SYS\nB\nJo\n\n7\n\n\n0\n",
       {"n.cfg", "--turns=7", "--sysop=Jo", "--bbs=B", "--drop=d/DOOR.SYS"}},
      {"blanks around values dropped as at the prompts",
       "n.cfg\nDOOR.SYS\nMy BBS\nJoe\nSysop\n\n\n\n\n",
       {"--drop", "  DOOR.SYS ", "--bbs", " My BBS  ", "--sysop", "  Joe   Sysop  ", " n.cfg "}},
      {"the last name is all after the first blank",
       "n.cfg\nDOOR.SYS\n\nMary\nAnn Smith\n\n\n\n\n",
       {"--drop", "DOOR.SYS", "--sysop", "Mary Ann Smith", "n.cfg"}},
      {"an empty number stands for its default, a zero is kept",
       "n.cfg\nDOOR.SYS\n\n\n\n0\n\n\n\n",
       {"--drop", "DOOR.SYS", "--turns", "0", "--makeups", "", "n.cfg"}},
      {"numbers are not checked, as in the dialogue",
       "n.cfg\nDOOR.SYS\n\n\n\nmany\n\n\n-3.5\n",
       {"--drop", "DOOR.SYS", "--turns", "many", "--makeups", "-3.5", "n.cfg"}},
      {"placeholders stay as given",
       "n.cfg\n/bbs/node%PCBNODE%/DOOR.SYS\n\n\n\n\n\n\n\n",
       {"--drop", "/bbs/node%PCBNODE%/DOOR.SYS", "n.cfg"}},
      {"a file name that looks like an option after --",
       "-n.cfg\nDOOR.SYS\n\n\n\n\n\n\n\n",
       {"--drop", "DOOR.SYS", "--", "-n.cfg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(optionsFile(c.args), dialogueFile(c.typed));
  }
}

TEST(VexcfgOptions, RefuseWhatCannotBeWritten) {
  struct Case {
    const char* name;
    std::vector<std::string_view> args;
    std::string_view problemHas;
  };
  const Case cases[] = {
      {"a comma in a value", {"--drop", "D.SYS", "--bbs", "Vex, the BBS", "n.cfg"}, "--bbs"},
      {"a comma in the file name", {"--drop", "D.SYS", "a,b.cfg"}, "comma"},
      {"a comma in the sysop's name", {"--drop", "D.SYS", "--sysop", "Doe, Jo", "n.cfg"}, "comma"},
      {"a line end in a value", {"--drop", "D.SYS\r\nX", "n.cfg"}, "line end"},
      {"no drop file", {"--bbs", "B", "n.cfg"}, "--drop is required"},
      {"no file to write", {"--drop", "D.SYS"}, "file to write"},
      {"two files", {"--drop", "D.SYS", "a.cfg", "b.cfg"}, "not two"},
      {"an option twice", {"--drop", "D.SYS", "--turns", "1", "--turns=2", "n.cfg"}, "twice"},
      {"an option without its value", {"n.cfg", "--drop"}, "needs a value"},
      {"an unknown option", {"--drop", "D.SYS", "--colour", "n.cfg"}, "unknown option --colour"},
      {"an unknown option alone", {"-x"}, "unknown option -x"},
      {"--check with more", {"--check", "a.cfg", "b.cfg"}, "--check"},
      {"--check without its file", {"--check"}, "--check"},
      {"--check among the write options", {"--drop", "D.SYS", "--check", "n.cfg"}, "--check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Command command = parse(c.args);
    EXPECT_EQ(command.action, Action::kRefused);
    EXPECT_NE(command.problem.find(c.problemHas), std::string::npos) << command.problem;
  }
}

TEST(VexcfgOptions, TheOtherActions) {
  EXPECT_EQ(parse({}).action, Action::kDialogue) << "no arguments: the questions as ever";
  EXPECT_EQ(parse({"--help"}).action, Action::kHelp);
  EXPECT_EQ(parse({"--drop", "D.SYS", "-h"}).action, Action::kHelp) << "help wins over the rest";
  EXPECT_EQ(parse({"--version"}).action, Action::kVersion);
  EXPECT_EQ(parse({"--drop", "D.SYS", "--", "--help"}).action, Action::kWrite)
      << "after --, a file named --help";

  const Command check = parse({"--check", "node1.cfg"});
  EXPECT_EQ(check.action, Action::kCheck);
  EXPECT_EQ(check.checkPath, "node1.cfg");
}

TEST(VexcfgOptions, HelpNamesEveryOptionAndItsDefault) {
  const std::string help = helpText();
  for (const char* option :
       {"--drop PATH", "--bbs NAME", "--sysop \"FIRST LAST\"", "--turns N", "--ansi-bulletin PATH",
        "--text-bulletin PATH", "--makeups N", "--check FILE", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_NE(help.find("turns per day (default: 25)"), std::string::npos);
  EXPECT_NE(help.find("make-up games allowed (default: 0)"), std::string::npos);
  EXPECT_EQ(versionText().rfind("vexcfg (Vexlot 1.3", 0), 0u) << versionText();
}

}  // namespace
}  // namespace vexcfg
