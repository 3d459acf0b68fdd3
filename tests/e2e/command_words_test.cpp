// The built program at a shell: what its first word does, which stream gets
// what, the exit code, and that only the door's own start-up writes
// QUOREL.ERR.  Each case runs in a folder of its own, all at once: the
// door's refused starts wait a few seconds for the sysop to read them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/door_process.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vexlot::testing;

constexpr const char* kAnyUsage = "<usage>";

struct Case {
  const char* name;
  std::vector<std::string> args;
  // Files of the case's folder: name and text.
  std::vector<std::pair<const char*, std::string>> files;
  int code;
  const char* out;  // kAnyUsage: the usage text
  const char* err;
  bool logs;  // a line in QUOREL.ERR
};

std::string configNaming(const std::string& dropFile) {
  return lines({dropFile, "Test BBS", "Ada", "Sysop"});
}

const char* const kKinds =
    "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, "
    "CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS";

TEST(CommandWords, TheFirstWordDecides) {
  const std::string unknownKind =
      std::string("vexlot: node1.cfg: line 1 names \"NOTES.TXT\", no drop file the door reads (") +
      kKinds + ")\n";
  const Case cases[] = {
      {"--help", {"--help"}, {}, 0, kAnyUsage, "", false},
      {"-h", {"-h"}, {}, 0, kAnyUsage, "", false},
      {"help after the first word", {"--help", "node1.cfg"}, {}, 0, kAnyUsage, "", false},
      {"watch --help", {"watch", "--help"}, {}, 0, kAnyUsage, "", false},
      {"odds --help", {"odds", "--help"}, {}, 0, kAnyUsage, "", false},
      {"scores -h", {"scores", "-h"}, {}, 0, kAnyUsage, "", false},
      {"trace --help", {"trace", "--help"}, {}, 0, kAnyUsage, "", false},
      {"trace with no file",
       {"trace"},
       {},
       2,
       "",
       "vexlot trace: no FILE\nusage: vexlot trace FILE\n",
       false},
      {"trace of a file that is not there",
       {"trace", "missing.trc"},
       {},
       1,
       "",
       "vexlot trace: opening missing.trc: No such file or directory\n",
       false},
      {"--bogus",
       {"--bogus", "node1.cfg"},
       {},
       2,
       "",
       "vexlot: unknown option --bogus (vexlot --help tells the usage)\n",
       false},
      {"-x",
       {"-x"},
       {},
       2,
       "",
       "vexlot: unknown option -x (vexlot --help tells the usage)\n",
       false},
      // Its drop file is there, so that the door's start goes on to the
      // line: standard input is /dev/null, no caller.
      {"a configuration named like an option is the door's with ./",
       {"./--odd.cfg", "/FD"},
       {{"--odd.cfg", configNaming("DOOR.SYS")}, {"DOOR.SYS", boardDoorSys()}},
       0,
       "",
       "vexlot: DOOR.SYS: Device unavailable (error 68) - /FD puts the caller on standard I/O, "
       "but standard input is /dev/null, not a terminal\n",
       true},
      {"\"-\" alone is a configuration path, as before",
       {"-"},
       {},
       0,
       "",
       "vexlot: -: File not found (error 53)\n",
       true},
      {"no arguments",
       {},
       {},
       0,
       "",
       "vexlot: no configuration file named (vexlot --help tells the usage)\n",
       false},
      {"switches and no configuration",
       {"/FD", "/UTF8"},
       {},
       0,
       "",
       "vexlot: no configuration file named (vexlot --help tells the usage)\n",
       false},
      {"a missing configuration",
       {"missing.cfg", "/FD"},
       {},
       0,
       "",
       "vexlot: missing.cfg: File not found (error 53)\n",
       true},
      {"a configuration naming no drop file of a known kind",
       {"node1.cfg", "/FD"},
       {{"node1.cfg", configNaming("NOTES.TXT")}},
       0,
       "",
       unknownKind.c_str(),
       false},
  };

  TempDir dir;
  struct Running {
    fs::path folder;
    Child child;
  };
  std::vector<std::unique_ptr<Running>> running;
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(nothing, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto run = std::make_unique<Running>();
    run->folder = dir.path() / ("case" + std::to_string(i));
    fs::create_directories(run->folder);
    for (const auto& [name, text] : c.files) TempDir::write(run->folder / name, text);
    const int out =
        ::open((run->folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    run->child.start(vexlotProgram(), c.args, run->folder, -1, nothing, out,
                     run->folder / "err.txt");
    ::close(out);
    running.push_back(std::move(run));
  }
  ::close(nothing);

  std::string usage;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Running& run = *running[i];
    SCOPED_TRACE(c.name);
    const std::optional<int> code = run.child.wait(Steady::now() + 30s, [] {});
    ASSERT_TRUE(code.has_value()) << "still running";
    const std::string out = TempDir::read(run.folder / "out.txt");
    const std::string err = TempDir::read(run.folder / "err.txt");
    EXPECT_EQ(*code, c.code) << out << err;
    if (c.out == kAnyUsage) {
      if (usage.empty()) usage = out;
      EXPECT_EQ(out, usage) << "the one usage text";
    } else {
      EXPECT_EQ(out, c.out);
    }
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(fs::exists(run.folder / "QUOREL.ERR"), c.logs);
  }
  // What the sysop comes for.
  for (const char* told : {"vexlot CONFIG /FD",
                           "LOCAL",
                           "/RAW",
                           "/UTF8",
                           "/CP437",
                           "/UTF8BOARD",
                           "/%IRQ%",
                           "vexlot watch N",
                           "vexlot odds",
                           "vexlot scores",
                           "vexlot trace FILE",
                           "/TRACE=FILE",
                           "VEXLOT_TRACE",
                           "the caller's name",
                           "--version",
                           "QUOREL.ERR",
                           "player.dat",
                           "bulletins",
                           "written back",
                           "Exit codes",
                           "./-name"})
    EXPECT_NE(usage.find(told), std::string::npos) << told << "\n" << usage;
}

TEST(CommandWords, VersionNamesTheBuild) {
  TempDir dir;
  const CommandRun run = runCommand({"--version"}, dir.path());
  ASSERT_TRUE(run.exitCode.has_value());
  EXPECT_EQ(*run.exitCode, 0);
  EXPECT_TRUE(
      std::regex_match(run.out, std::regex(R"(Vexlot 1\.3 \(build ([0-9a-f]{7,}\+?|unknown)\)\n)")))
      << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(dir.path() / "QUOREL.ERR"));
}

}  // namespace
}  // namespace vexlot
