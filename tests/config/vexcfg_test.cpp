// vexcfg: the dialogue on strings, then the built program on a
// pseudo-terminal, typed at as a sysop would, and run with options as a
// sysop's script runs it.
#include "config/vexcfg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace vexcfg {
namespace {

using quorel::testing::PseudoTerminal;
using quorel::testing::VtermScreen;
using vexlot::testing::TempDir;

// Enter alone at each of the nine questions.
const std::string kNineEnters(9, '\n');

struct Dialogue {
  std::optional<Answers> answers;
  std::string shown;
};

Dialogue run(const std::string& typed, Style style = {}) {
  std::istringstream in(typed);
  std::ostringstream out;
  Dialogue d;
  d.answers = askQuestions(in, out, style);
  d.shown = out.str();
  return d;
}

TEST(VexcfgDialogue, ShowsEveryTextAndPromptInOrder) {
  const Dialogue d = run("node1.cfg" + kNineEnters.substr(1));
  EXPECT_EQ(d.shown,
            "      This will create your .cfg file(s)\n"
            "      You may use an environment variable or create multi- cfg files.\n"
            "\n"
            "      Name of cfg File (must have ext - .cfg)? "
            "\n"
            "      Input path and file name for drop file.\n"
            "? "
            "      BBS Name ? "
            "      Sysop's First Name ? "
            "      Sysop's Last Name  ? "
            "      Turns per Day      ? "
            "      Path & Name of Ansi Bulletin ? "
            "      Path & Name of Asci Bulletin ? "
            "      Make-Up Games Allowed ? ");
}

TEST(VexcfgDialogue, AnswersBecomeTheFilesLines) {
  using Lines = std::array<std::string, 8>;
  struct Case {
    const char* name;
    std::string typed;  // the answers to questions 2 to 9
    Lines lines;
  };
  const Case cases[] = {
      {"Enter everywhere: only the numbers have defaults",
       kNineEnters.substr(1),
       {"", "", "", "", "25", "", "", "0"}},
      {"every answer given",
       "/bbs/node1/door.sys\nVex BBS\nJo\nDoe\n10\nvex.ans\nvex.asc\n2\n",
       {"/bbs/node1/door.sys", "Vex BBS", "Jo", "Doe", "10", "vex.ans", "vex.asc", "2"}},
      {"blanks at either end are dropped, inner ones kept",
       "  a b  \n\tVex BBS \n\n\n 7 \n\n\n   \n",
       {"a b", "Vex BBS", "", "", "7", "", "", "0"}},
      {"numbers are not checked",
       "\n\n\n\nmany\n\n\n-3.5\n",
       {"", "", "", "", "many", "", "", "-3.5"}},
      {"a zero typed is kept, not taken for empty",
       "\n\n\n\n0\n\n\n0\n",
       {"", "", "", "", "0", "", "", "0"}},
      {"a CR before the line end is no part of the answer",
       "d.sys\r\nVex\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
       {"d.sys", "Vex", "", "", "25", "", "", "0"}},
      {"a comma is refused and the question asked again",
       "\nVex, the BBS\nVex BBS\n\n\n\n\n\n\n",
       {"", "Vex BBS", "", "", "25", "", "", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Dialogue d = run("x.cfg\n" + c.typed);
    ASSERT_TRUE(d.answers.has_value());
    EXPECT_EQ(d.answers->fileName, "x.cfg");
    EXPECT_EQ(d.answers->lines, c.lines);
  }
}

TEST(VexcfgDialogue, ACommaAnswerIsRefusedUntilOneWithoutIsGiven) {
  const Dialogue d = run("a,b.cfg\n c,  \nc.cfg\n" + kNineEnters.substr(1));
  ASSERT_TRUE(d.answers.has_value());
  EXPECT_EQ(d.answers->fileName, "c.cfg");
  const std::string prompt = "      Name of cfg File (must have ext - .cfg)? ";
  EXPECT_NE(d.shown.find(prompt + "Redo from start\n" + prompt + "Redo from start\n" + prompt +
                         "\n      Input path"),
            std::string::npos)
      << d.shown;
}

TEST(VexcfgDialogue, TheFileNameIsUsedAsTyped) {
  const Dialogue d = run("  Node 1 Set-up  \n" + kNineEnters.substr(1));
  ASSERT_TRUE(d.answers.has_value());
  EXPECT_EQ(d.answers->fileName, "Node 1 Set-up") << "no .cfg added, letter case kept";
}

TEST(VexcfgDialogue, InputThatEndsEarlyGivesNoAnswers) {
  EXPECT_FALSE(run("").answers.has_value());
  EXPECT_FALSE(run("x.cfg\n\nVex\n").answers.has_value());
  EXPECT_FALSE(run("x.cfg\n\n\n\n\n\n\n\n").answers.has_value()) << "the last answer is missing";
  EXPECT_TRUE(run("x.cfg\n\n\n\n\n\n\n\n0").answers.has_value()) << "a last line without its end";
}

TEST(VexcfgDialogue, EndsAnswerLinesOnlyWhenAskedTo) {
  const Dialogue d = run("x.cfg\nd,1\n" + kNineEnters.substr(1), {.endAnswerLines = true});
  EXPECT_NE(d.shown.find("(must have ext - .cfg)? \n\n      Input path"), std::string::npos);
  EXPECT_NE(d.shown.find("drop file.\n? \nRedo from start\n? \n      BBS Name ? \n"),
            std::string::npos)
      << d.shown;
}

TEST(VexcfgDialogue, ColourClearsTheScreenInBrightGreenAndIsUndoneAtTheEnd) {
  const Dialogue coloured = run("x.cfg" + kNineEnters.substr(1), {.colour = true});
  const std::string start = "\x1b[0;1;32;40m\x1b[2J\x1b[H";
  EXPECT_EQ(coloured.shown.rfind(start + "      This will create", 0), 0u);
  EXPECT_EQ(coloured.shown.find('\x1b', start.size()), std::string::npos)
      << "the colour holds for the answers too";
  EXPECT_EQ(screenEnd({.colour = true}), "\x1b[0m");

  EXPECT_EQ(run("x.cfg" + kNineEnters.substr(1)).shown.find('\x1b'), std::string::npos);
  EXPECT_EQ(screenEnd({}), "");
}

TEST(VexcfgFile, EightLinesEndedByCrLf) {
  Answers a;
  a.lines = {"door.sys", "Vex BBS", "Jo", "", "25", "", "", "0"};
  EXPECT_EQ(configFileText(a), "door.sys\r\nVex BBS\r\nJo\r\n\r\n25\r\n\r\n\r\n0\r\n");
}

TEST(VexcfgFile, WriteErrorsNameTheFailure) {
  struct Case {
    const char* name;
    std::string fileName;
    int err;
    std::string_view text;
  };
  const Case cases[] = {
      {"empty name", "", ENOENT, "Bad file name"},
      {"missing directory", "no/such/x.cfg", ENOENT, "Path not found"},
      {"a file where a directory should be", "a.cfg/x.cfg", ENOTDIR, "Path not found"},
      {"name too long", "x.cfg", ENAMETOOLONG, "Bad file name"},
      {"no permission", "x.cfg", EACCES, "Permission denied"},
      {"read-only file system", "x.cfg", EROFS, "Permission denied"},
      {"disk full", "x.cfg", ENOSPC, "Disk full"},
      {"quota", "x.cfg", EDQUOT, "Disk full"},
      {"a directory by that name", "etc", EISDIR, "Path/File access error"},
      {"device error", "x.cfg", EIO, "Device I/O Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(writeErrorText(c.fileName, c.err), c.text);
  }
}

// The built program on a pseudo-terminal in a directory of its own: the
// terminal is in its ordinary cooked mode, so it echoes what is typed and
// Enter arrives as a line feed, exactly as for a sysop at a console.
class VexcfgOnTerminal : public ::testing::Test {
 protected:
  void start() {
    const std::string program = VEXLOT_BINARY_DIR "/vexcfg";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      const int fd = pty_.terminalFd();
      ::setsid();
      ::ioctl(fd, TIOCSCTTY, 0);
      ::dup2(fd, 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(program.c_str(), "vexcfg", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
  }

  // Waits for each question's "? ", then types the answer and Enter.
  void answer(const std::vector<std::string>& answers) {
    for (const std::string& a : answers) {
      const std::string got = pty_.readUntil("? ");
      shown_ += got;
      ASSERT_NE(got.find("? "), std::string::npos) << "no question came; shown so far:\n" << shown_;
      pty_.type(a + "\r");
    }
  }

  // The exit status once the program ends; -1 if it does not within 5 s.
  int finish() {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::seconds(5);
    int status = 0;
    while (Steady::now() < deadline) {
      shown_ += pty_.drain(std::chrono::milliseconds(20));
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        shown_ += pty_.drain(std::chrono::milliseconds(50));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }

  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }

  TempDir dir_;
  PseudoTerminal pty_;
  pid_t child_ = -1;
  std::string shown_;
};

TEST_F(VexcfgOnTerminal, EnterAtEveryQuestionWritesTheDefaults) {
  start();
  answer({"node1.cfg", "", "", "", "", "", "", "", ""});
  ASSERT_EQ(finish(), 0) << shown_;
  EXPECT_EQ(TempDir::read(dir_.path() / "node1.cfg"), "\r\n\r\n\r\n\r\n25\r\n\r\n\r\n0\r\n");

  VtermScreen screen;
  screen.feed(shown_);
  const auto rowStarts = [&](int row, std::string_view text) {
    return screen.rowText(row).starts_with(text);
  };
  EXPECT_TRUE(rowStarts(1, "      This will create your .cfg file(s) "));
  EXPECT_TRUE(rowStarts(4, "      Name of cfg File (must have ext - .cfg)? node1.cfg "));
  EXPECT_TRUE(rowStarts(7, "?  ")) << "Enter moved to the next line";
  EXPECT_TRUE(rowStarts(14, "      Make-Up Games Allowed ?  "));
  const auto typed = screen.cell(4, 48);  // the "n" of the echoed file name
  EXPECT_EQ(typed.ch, U'n');
  EXPECT_EQ(typed.fg, 2);
  EXPECT_TRUE(typed.bold) << "bright green is bold green on an ANSI terminal";
  EXPECT_EQ(typed.bg, 0);
}

TEST_F(VexcfgOnTerminal, AnswersAreWrittenTrimmedAndACommaIsRefused) {
  start();
  answer({"  setup.cfg ", "/bbs/node%PCBNODE%/door.sys", "Vex, the BBS", "Vex BBS", " Jo ", "Doe",
          "10", "/bbs/bull/vex.ans", "/bbs/bull/vex.asc", "1"});
  ASSERT_EQ(finish(), 0) << shown_;
  EXPECT_NE(shown_.find("Redo from start"), std::string::npos) << shown_;
  EXPECT_EQ(TempDir::read(dir_.path() / "setup.cfg"),
            "/bbs/node%PCBNODE%/door.sys\r\nVex BBS\r\nJo\r\nDoe\r\n10\r\n"
            "/bbs/bull/vex.ans\r\n/bbs/bull/vex.asc\r\n1\r\n");
}

TEST_F(VexcfgOnTerminal, AFileThatCannotBeWrittenStopsWithItsError) {
  start();
  answer({"missing/node1.cfg", "", "", "", "", "", "", "", ""});
  EXPECT_EQ(finish(), 1);
  EXPECT_NE(shown_.find("Path not found"), std::string::npos) << shown_;
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "missing"));
  EXPECT_EQ(shown_.find("\x1b[0m"), shown_.rfind("\x1b[")) << "the terminal's colours are back";
}

// The built program with `args`, `input` on its standard input, in the
// current directory; its exit code and what it wrote.
struct Finished {
  int exitCode = -1;
  std::string out, err;
};

Finished runVexcfg(const std::vector<std::string>& args, const std::string& input = "") {
  const std::string program = VEXLOT_BINARY_DIR "/vexcfg";
  TempDir::write(".stdin", input);
  const pid_t child = ::fork();
  if (child == 0) {
    const auto to = [](const char* name, int fd, int flags) {
      const int opened = ::open(name, flags, 0600);
      if (opened < 0 || ::dup2(opened, fd) < 0) std::_Exit(126);
    };
    to(".stdin", 0, O_RDONLY);
    to(".stdout", 1, O_WRONLY | O_CREAT | O_TRUNC);
    to(".stderr", 2, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<char*> argv{const_cast<char*>("vexcfg")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::_Exit(127);
  }
  Finished done;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
    done.exitCode = WEXITSTATUS(status);
  done.out = TempDir::read(".stdout");
  done.err = TempDir::read(".stderr");
  return done;
}

TEST(VexcfgProgram, OptionsWriteWhatTheDialogueWrites) {
  TempDir dir;
  const Finished dialogue =
      runVexcfg({}, "asked.cfg\n/bbs/node1/DOOR.SYS\nMy BBS\nJoe\nSysop\n\n/bbs/v.ans\nv.asc\n1\n");
  ASSERT_EQ(dialogue.exitCode, 0) << dialogue.err;
  const Finished options = runVexcfg({"--drop", "/bbs/node1/DOOR.SYS", "--bbs", "My BBS", "--sysop",
                                      "Joe Sysop", "--ansi-bulletin", "/bbs/v.ans",
                                      "--text-bulletin", "v.asc", "--makeups", "1", "given.cfg"});
  ASSERT_EQ(options.exitCode, 0) << options.err;
  EXPECT_EQ(options.out, "") << "nothing asked, nothing shown";
  EXPECT_EQ(TempDir::read("given.cfg"), TempDir::read("asked.cfg"));
  EXPECT_EQ(TempDir::read("given.cfg"),
            "/bbs/node1/DOOR.SYS\r\nMy BBS\r\nJoe\r\nSysop\r\n25\r\n/bbs/v.ans\r\nv.asc\r\n1\r\n");
}

TEST(VexcfgProgram, ExitCodesAndWhereItSpeaks) {
  TempDir dir;
  std::filesystem::create_directories("node1");
  TempDir::write("node1/DOOR.SYS", "");
  TempDir::write("good.cfg", "node1/DOOR.SYS\r\nB\r\nJ\r\nS\r\n25\r\nv.ans\r\nv.asc\r\n0\r\n");
  TempDir::write("bad.cfg", "node1/DROP.TXT\r\nB\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string outHas, errHas;
  };
  const Case cases[] = {
      {"check of a good file", {"--check", "good.cfg"}, 0, "The door will start", ""},
      {"check of a file the door refuses", {"--check", "bad.cfg"}, 1, "no known kind", ""},
      {"check of no file", {"--check", "none.cfg"}, 1, "cannot be read", ""},
      {"a comma", {"--drop", "D.SYS", "--bbs", "A, B", "n.cfg"}, 2, "", "vexcfg: --bbs"},
      {"an unknown option", {"--frob"}, 2, "", "vexcfg: unknown option --frob"},
      {"a file that cannot be written",
       {"--drop", "D.SYS", "no/such/n.cfg"},
       1,
       "",
       "Path not found"},
      {"help", {"--help"}, 0, "Usage: vexcfg", ""},
      {"short help", {"-h"}, 0, "--check FILE", ""},
      {"version", {"--version"}, 0, "vexcfg (Vexlot 1.3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished ran = runVexcfg(c.args);
    EXPECT_EQ(ran.exitCode, c.exitCode) << ran.out << ran.err;
    if (c.outHas.empty()) {
      EXPECT_EQ(ran.out, "");
    } else {
      EXPECT_NE(ran.out.find(c.outHas), std::string::npos) << ran.out;
    }
    if (c.errHas.empty()) {
      EXPECT_EQ(ran.err, "");
    } else {
      EXPECT_NE(ran.err.find(c.errHas), std::string::npos) << ran.err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("n.cfg")) << "a refused command line writes nothing";
}

}  // namespace
}  // namespace vexcfg
