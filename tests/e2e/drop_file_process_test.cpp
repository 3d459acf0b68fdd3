// The real program on a drop file it cannot start on: a DOOR.SYS cut short
// or full of garbage, a drop file that is there but will not read.  Each is
// a start-up error the sysop finds on standard error and in QUOREL.ERR,
// naming the file and what is wrong, told at once; the caller is never
// played a made-up visit, and the board's file is never written over.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/door_process.h"
#include "support/fixture_files.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vexlot::testing;
using quorel::testing::PseudoTerminal;
using quorel::testing::VtermScreen;

// The door's user on a board is seldom root; a file it may not read is
// only that for a user other than root.
constexpr uid_t kNobody = 65534;

struct Damaged {
  const char* name;
  const char* dropFile;  // as the board names it in the node's folder
  // Puts what stands under the name in the node's folder.
  std::function<void(const fs::path&)> make;
  int number;          // the error in QUOREL.ERR, from DOOR.SYS's place or DOOR32.SYS's
  int location;
  const char* said;    // on standard error, after the file's name
  bool asNobody = false;
};

std::string firstLines(const std::string& text, size_t count) {
  std::vector<std::string> all = splitLines(text);
  all.resize(std::min(all.size(), count));
  return lines(all, "\n");
}

TEST(DropFileProcess, ADamagedOrUnreadableDropFileStopsTheStartAndIsKept) {
  const Damaged cases[] = {
      {"an empty DOOR.SYS", "DOOR.SYS", [](const fs::path& p) { TempDir::write(p, ""); }, 62, 30,
       ": Input Past End (error 62) - line 1 of {} is missing (the port): the file has 0 lines"},
      {"a DOOR.SYS of five lines", "DOOR.SYS",
       [](const fs::path& p) { TempDir::write(p, firstLines(boardDoorSys(), 5)); }, 62, 30,
       ": Input Past End (error 62) - line 6 of {} is missing"},
      {"52 lines of garbage", "DOOR.SYS",
       [](const fs::path& p) {
         std::string garbage;
         for (int line = 0; line < 52; ++line) garbage += "q#" + std::to_string(line * 7) + "z\r\n";
         TempDir::write(p, garbage);
       },
       13, 30, ": Type Mismatch (error 13) - line 15 of {} is \"q#98z\", which is not a number"},
      {"a DOOR.SYS that is a folder", "DOOR.SYS",
       [](const fs::path& p) { fs::create_directory(p); }, 75, 30,
       ": Path/File access error (error 75) - {} is not a regular file"},
      {"a FIFO for DOOR.SYS", "DOOR.SYS",
       [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, 75, 30,
       ": Path/File access error (error 75) - {} is not a regular file"},
      {"a FIFO for door32.sys", "door32.sys",
       [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, 75, 32,
       ": Path/File access error (error 75) - {} is not a regular file"},
      {"a DOOR.SYS the door may not read", "DOOR.SYS",
       [](const fs::path& p) {
         TempDir::write(p, boardDoorSys());
         fs::permissions(p, fs::perms::none);
       },
       70, 30, ": Permission denied (error 70)", true},
  };
  // Each refused start waits its two seconds for the sysop to read the
  // error: the cases run side by side, every caller read while any runs.
  struct Running {
    TempDir dir;
    BoardFolders folders;
    fs::path onDisk;
    std::string configured;
    bool dropRoot = false, regular = false;
    std::string before;
    PseudoTerminal pty{25, 80};
    Caller caller{pty};
    Child door;
    Steady::time_point startedAt;
  };
  std::vector<std::unique_ptr<Running>> running;
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = std::make_unique<Running>();
    // The configuration names the file in upper case, as the README does.
    run->configured = c.dropFile;
    for (char& ch : run->configured)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    run->folders = makeBoardFolders(run->dir.path(), run->configured);
    run->onDisk = run->folders.node / c.dropFile;
    c.make(run->onDisk);
    run->dropRoot = c.asNobody && ::geteuid() == 0;
    if (run->dropRoot) {
      // The door runs as nobody: the game folder must take its error log.
      for (const fs::path& p : {run->dir.path(), run->folders.node, run->folders.game})
        fs::permissions(p, fs::perms::all);
    }
    run->regular = fs::is_regular_file(run->onDisk);
    run->before = run->regular ? TempDir::read(run->onDisk) : "";
    run->startedAt = Steady::now();
    run->door.start(vexlotProgram(), {"node1.cfg", "/FD"}, run->folders.game,
                    run->pty.terminalFd(), -1, -1, run->dir.path() / "vexlot.err",
                    [dropRoot = run->dropRoot] {
                      if (!dropRoot) return;
                      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                          ::setuid(kNobody) != 0)
                        std::_Exit(126);
                    });
    running.push_back(std::move(run));
  }
  const auto pumpAll = [&] {
    for (const auto& run : running) run->caller.pump();
  };

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Damaged& c = cases[i];
    Running& run = *running[i];
    SCOPED_TRACE(c.name);
    const BoardFolders& folders = run.folders;
    const fs::path& onDisk = run.onDisk;
    const std::string& configured = run.configured;
    Caller& caller = run.caller;
    const std::optional<int> exit = run.door.wait(run.startedAt + kPatience, pumpAll);
    const double seconds = std::chrono::duration<double>(Steady::now() - run.startedAt).count();
    ASSERT_TRUE(exit.has_value()) << "the door did not end\n" << caller.dump();
    caller.pump();

    EXPECT_EQ(*exit, 0) << "a start that was refused";
    EXPECT_LT(seconds, 4.0) << "told at once, with no wait for a file that is there";
    EXPECT_EQ(caller.stream().find("expired"), std::string::npos) << caller.dump();

    // Regular or not, the board's file is left as it was.
    if (run.regular) {
      if (run.dropRoot) fs::permissions(onDisk, fs::perms::owner_read);
      EXPECT_EQ(TempDir::read(onDisk), run.before) << "the board's file, byte for byte";
    } else {
      EXPECT_EQ(fs::symlink_status(onDisk).type(),
                fs::is_fifo(onDisk) ? fs::file_type::fifo : fs::file_type::directory);
      EXPECT_TRUE(fs::is_directory(onDisk) || fs::is_fifo(onDisk));
    }
    for (const auto& e : fs::directory_iterator(folders.node))
      EXPECT_EQ(e.path().filename(), c.dropFile) << "nothing beside the board's file";

    const std::vector<std::string> said = splitLines(TempDir::read(run.dir.path() / "vexlot.err"));
    ASSERT_EQ(said.size(), 1u) << TempDir::read(run.dir.path() / "vexlot.err");
    std::string expected = c.said;
    if (const size_t at = expected.find("{}"); at != std::string::npos)
      expected.replace(at, 2, onDisk.string());
    EXPECT_NE(said[0].find("vexlot: " + (folders.node / configured).string()), std::string::npos)
        << said[0];
    EXPECT_NE(said[0].find(expected), std::string::npos) << said[0];

    const std::vector<std::string> log = splitLines(TempDir::read(folders.game / "QUOREL.ERR"));
    ASSERT_EQ(log.size(), 1u);
    const std::string entry = "Quorel: ERROR #  " + std::to_string(c.number) + "  in Line " +
                              std::to_string(c.location) + "  ON ";
    EXPECT_EQ(log[0].substr(0, entry.size()), entry) << log[0];
  }
}

}  // namespace
}  // namespace vexlot
