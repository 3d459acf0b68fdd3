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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/os/descriptor.h"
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
  // The calls side by side: what is shown to take no shell is a time with
  // no answer, the same time for each.
  struct Call {
    TempDir dir;
    BoardFolders folders;
    PseudoTerminal pty{25, 80};
    Caller caller{pty};
    Child door;
    Steady::time_point hungUp;
  };
  std::vector<std::unique_ptr<Call>> calls;
  for (const LocalCall& c : kLocalCalls) {
    auto call = std::make_unique<Call>();
    call->folders = makeBoardFolders(call->dir.path(), c.dropFile);
    TempDir::write(call->folders.node / c.dropFile, c.text);
    call->door.addEnvironment("SHELL=/bin/sh");
    call->door.start(vexlotProgram(), {"node1.cfg"}, call->folders.game, call->pty.terminalFd(),
                     -1, -1, call->dir.path() / "vexlot.err");
    calls.push_back(std::move(call));
  }
  const auto pumpFor = [&](std::chrono::milliseconds spell) {
    const auto until = Steady::now() + spell;
    while (Steady::now() < until)
      for (const auto& call : calls) call->caller.pump();
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(kLocalCalls[i].name);
    Caller& caller = calls[i]->caller;
    ASSERT_TRUE(caller.waitFor([](const VtermScreen& s) { return rowHas(s, 22, "<Any Key>"); },
                               kPatience + 3s))
        << "the intro reaches the person on standard I/O\n"
        << caller.dump();
    for (const int row : {24, 25})
      EXPECT_FALSE(rowHas(caller.screen(), row, "Help")) << "no status lines\n" << caller.dump();
  }

  // F5 as xterm and a VT100 send it, then a shell command and its Enter.
  for (const auto& call : calls) {
    call->caller.type("\x1b[15~");
    call->caller.type("\x1bOt");
  }
  pumpFor(300ms);
  for (const auto& call : calls) call->caller.type("echo vexlot-shell-$((6*7))\r");
  pumpFor(1500ms);

  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(kLocalCalls[i].name);
    Call& call = *calls[i];
    EXPECT_EQ(call.caller.stream().find("vexlot-shell-42"), std::string::npos)
        << "a shell answered the caller\n"
        << call.caller.dump();
    call.pty.closeOtherEnd();
    call.hungUp = Steady::now();
  }
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(kLocalCalls[i].name);
    Call& call = *calls[i];
    const std::optional<int> exit = call.door.wait(call.hungUp + 2s, nullptr);
    ASSERT_TRUE(exit.has_value()) << "still running after the hang-up";
    EXPECT_EQ(*exit, 0) << TempDir::read(call.dir.path() / "vexlot.err");
  }
}

TEST(LocalCallWithoutFd, NoCallerOnStandardInputStopsAtOnceNamingTheLine) {
  ASSERT_TRUE(fs::exists(vexlotProgram())) << "build the programs first";
  struct Start {
    const LocalCall& call;
    const char* fd;  // the switch, if any
    std::string says;
  };
  const Start starts[] = {
      {kLocalCalls[0], nullptr,
       std::string("line 1 of NODE/DOOR32.SYS is ") + kLocalCalls[0].line1},
      {kLocalCalls[1], nullptr, std::string("line 1 of NODE/DOOR.SYS is ") + kLocalCalls[1].line1},
      {kLocalCalls[1], "/FD", "/FD puts the caller on standard I/O, but "},
  };
  // All at once: each stops with the sysop's two seconds to read the error.
  struct Run {
    TempDir dir;
    BoardFolders folders;
    Child door;
  };
  std::vector<std::unique_ptr<Run>> runs;
  const auto started = Steady::now();
  for (const Start& start : starts) {
    auto run = std::make_unique<Run>();
    run->folders = makeBoardFolders(run->dir.path(), start.call.dropFile);
    TempDir::write(run->folders.node / start.call.dropFile, start.call.text);
    const Descriptor in(::open("/dev/null", O_RDONLY));
    const Descriptor out(::open("/dev/null", O_WRONLY));
    std::vector<std::string> args = {"node1.cfg"};
    if (start.fd != nullptr) args.push_back(start.fd);
    run->door.start(vexlotProgram(), args, run->folders.game, -1, in.get(), out.get(),
                    run->dir.path() / "vexlot.err");
    runs.push_back(std::move(run));
  }
  for (size_t i = 0; i < std::size(starts); ++i) {
    const Start& start = starts[i];
    Run& run = *runs[i];
    SCOPED_TRACE(std::string(start.call.name) + (start.fd != nullptr ? " /FD" : ""));
    const std::optional<int> exit = run.door.wait(Steady::now() + kPatience, nullptr);
    ASSERT_TRUE(exit.has_value()) << "still holding the node";
    EXPECT_LT(Steady::now() - started, 4s) << "at once: the error's own two seconds at most";

    const std::string err = TempDir::read(run.dir.path() / "vexlot.err");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line\n" << err;
    std::string says = start.says;
    if (says.find("NODE") != std::string::npos)
      says.replace(says.find("NODE"), 4, run.folders.node.string());
    EXPECT_NE(err.find(says), std::string::npos) << err;
    EXPECT_NE(err.find("standard input is /dev/null"), std::string::npos) << err;
    const std::string log = TempDir::read(run.folders.game / "QUOREL.ERR");
    EXPECT_NE(log.find("ERROR #  68"), std::string::npos) << log;
    EXPECT_EQ(TempDir::read(run.folders.node / start.call.dropFile), start.call.text)
        << "nothing written back";
  }
}

}  // namespace
}  // namespace vexlot
