// A drop file's local call (DOOR32.SYS comm type 0 with handle -1, as
// Synchronet writes it for a Standard I/O door; DOOR.SYS's COM0:) started
// without /FD.  On a board the door's standard I/O is the remote caller's
// line, so the person there is served as a caller: no status lines, no
// sysop's keys, and above all no shell on F5.  With nothing on standard
// input that could carry a caller (/dev/null) the start stops at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "door/platform/descriptor.h"
#include "support/door_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vexlot::testing;
using quorel::Descriptor;
using quorel::testing::PseudoTerminal;
using quorel::testing::VtermScreen;

struct LocalCall {
  const char* name;
  const char* dropFile;
  std::string text;
  const char* line1;  // as the stop names it
};

const LocalCall kLocalCalls[] = {
    {"DOOR32.SYS comm type 0, handle -1", "DOOR32.SYS", boardDoor32Sys(0, -1), "\"0\""},
    {"DOOR.SYS COM0:", "DOOR.SYS", boardDoorSys("COM0:"), "\"COM0:\""},
};

TEST(LocalCallWithoutFd, TheCallerOnStandardIoGetsNoSysopKeysAndNoShell) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  for (const LocalCall& c : kLocalCalls) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardFolders folders = makeBoardFolders(dir.path(), c.dropFile);
    TempDir::write(folders.node / c.dropFile, c.text);
    PseudoTerminal pty(25, 80);
    Caller caller(pty);
    Child door;
    door.addEnvironment("SHELL=/bin/sh");
    door.start(vexlotProgram(), {"node1.cfg"}, folders.game, pty.terminalFd(), -1, -1,
               dir.path() / "vexlot.err");
    ASSERT_TRUE(caller.waitFor([](const VtermScreen& s) { return rowHas(s, 22, "<Any Key>"); },
                               kPatience + 3s))
        << "the intro reaches the person on standard I/O\n"
        << caller.dump();
    for (const int row : {24, 25})
      EXPECT_FALSE(rowHas(caller.screen(), row, "Help")) << "no status lines\n" << caller.dump();

    // F5 as xterm and a VT100 send it, then a shell command and its Enter.
    caller.type("\x1b[15~");
    caller.type("\x1bOt");
    std::this_thread::sleep_for(300ms);
    caller.type("echo vexlot-shell-$((6*7))\r");
    const auto until = Steady::now() + 1500ms;
    while (Steady::now() < until) caller.pump();
    EXPECT_EQ(caller.stream().find("vexlot-shell-42"), std::string::npos)
        << "a shell answered the caller\n"
        << caller.dump();

    pty.closeOtherEnd();
    const std::optional<int> exit = door.wait(Steady::now() + 2s, nullptr);
    ASSERT_TRUE(exit.has_value()) << "still running after the hang-up";
    EXPECT_EQ(*exit, 0) << TempDir::read(dir.path() / "vexlot.err");
  }
}

TEST(LocalCallWithoutFd, NoCallerOnStandardInputStopsAtOnceNamingTheLine) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  for (const LocalCall& c : kLocalCalls) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BoardFolders folders = makeBoardFolders(dir.path(), c.dropFile);
    const fs::path dropFile = folders.node / c.dropFile;
    TempDir::write(dropFile, c.text);
    const Descriptor in(::open("/dev/null", O_RDONLY));
    const Descriptor out(::open("/dev/null", O_WRONLY));
    Child door;
    const auto started = Steady::now();
    door.start(vexlotProgram(), {"node1.cfg"}, folders.game, -1, in.get(), out.get(),
               dir.path() / "vexlot.err");
    const std::optional<int> exit = door.wait(Steady::now() + kPatience, nullptr);
    ASSERT_TRUE(exit.has_value()) << "still holding the node";
    EXPECT_LT(Steady::now() - started, 4s) << "at once: the error's own two seconds at most";

    const std::string err = TempDir::read(dir.path() / "vexlot.err");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line\n" << err;
    EXPECT_NE(err.find("line 1 of " + dropFile.string() + " is " + c.line1), std::string::npos)
        << err;
    EXPECT_NE(err.find("standard input is /dev/null"), std::string::npos) << err;
    const std::string log = TempDir::read(folders.game / "QUOREL.ERR");
    EXPECT_NE(log.find("ERROR #  68"), std::string::npos) << log;
    EXPECT_EQ(TempDir::read(dropFile), c.text) << "nothing written back";
  }
}

}  // namespace
}  // namespace vexlot
