// The real program with the sysop's trace asked for, as a board runs it:
// VEXLOT_TRACE in its environment or /TRACE= on its command line.  The
// caller answers the probe, takes the intro and hangs up; the trace file is
// read back, and through `vexlot trace`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "door/terminal/trace_format.h"
#include "support/door_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vexlot::testing;
using quorel::TraceEvent;
using quorel::TraceKind;
using quorel::testing::PseudoTerminal;
using quorel::testing::VtermScreen;

// One run of the door as its caller saw it: visitToTheJackpotScreen fills it, and the tests hold
// it against the trace file the same run left.
struct Visit {
  std::string received;  // every byte the caller got
  // Stays false when the wait for the intro runs out. No key is typed then, so the tests check it
  // before they look for a key in the trace.
  bool sawIntro = false;
  // Comparing it with 0 fails for an empty value as well as for any other exit code.
  std::optional<int> exit;
};

// A caller who answers the probe, presses a key at the intro, waits for the
// jackpot screen and hangs up.
Visit visitToTheJackpotScreen(const BoardFolders& folders, const fs::path& errFile,
                              const std::vector<std::string>& args,
                              const std::vector<std::string>& environment = {}) {
  // The drop file has to be in the node's folder before the door starts; the first test compares
  // the trace's drop lines with this same text.
  TempDir::write(folders.node / "DOOR.SYS", boardDoorSys());
  PseudoTerminal pty(25, 80);
  Caller caller(pty);
  Child door;
  // Set before start, since a process is given its environment when it is launched.
  for (const std::string& e : environment) door.addEnvironment(e);
  door.start(vexlotProgram(), args, folders.game, pty.terminalFd(), -1, -1, errFile);
  Visit visit;
  // Both screens prompt with "<Any Key>", so the row tells them apart: 22 is the intro, 23 the
  // jackpot screen. Without it the second wait could be met by the intro's prompt still standing.
  visit.sawIntro = caller.waitFor([](const VtermScreen& s) { return rowHas(s, 22, "<Any Key>"); },
                                  kPatience + 3s);
  if (visit.sawIntro) {
    caller.type(" ");
    caller.waitFor([](const VtermScreen& s) { return rowHas(s, 23, "<Any Key>"); });
  }
  // The stream is copied before the hang-up, so whatever the door sends later is missing from
  // `received`.
  caller.pump();
  visit.received = caller.stream();
  // This is the hang-up. It comes before the wait because the door is still sitting at a prompt
  // that no key will answer.
  pty.closeOtherEnd();
  visit.exit = door.wait(Steady::now() + 2s, nullptr);
  return visit;
}

// Events keep the file's order. A line that doesn't parse goes to `bad` and leaves no gap in the
// result, so a caller that needs the whole trace must look at `bad` too.
std::vector<TraceEvent> eventsOf(const fs::path& trace, std::vector<std::string>& bad) {
  std::vector<TraceEvent> events;
  for (const std::string& line : splitLines(TempDir::read(trace))) {
    if (const auto event = quorel::parseTraceLine(line)) {
      events.push_back(*event);
    } else {
      bad.push_back(line);
    }
  }
  return events;
}

// Nothing is put between the pieces, so it doesn't matter how the bytes were split into events:
// "ab" then "c" gives "abc". No event of the kind gives an empty string.
std::string joined(const std::vector<TraceEvent>& events, TraceKind kind) {
  std::string all;
  for (const TraceEvent& e : events)
    if (e.kind == kind) all += e.bytes;
  return all;
}

// Names are relative to the root, so two visits in different temporary folders can be compared.
// Folders are listed as well as files.
std::set<std::string> filesUnder(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    names.insert(fs::relative(entry.path(), root).string());
  return names;
}

TEST(TraceProcess, VexlotTraceMakesAFileForItsOwnerThatVexlotTraceShows) {
  // The same visit untraced, for what it leaves behind.
  std::set<std::string> untracedFiles;
  {
    TempDir dir;
    const BoardFolders folders = makeBoardFolders(dir.path());
    const Visit visit =
        visitToTheJackpotScreen(folders, dir.path() / "vexlot.err", {"node1.cfg", "/FD"});
    ASSERT_TRUE(visit.sawIntro);
    ASSERT_EQ(visit.exit, 0);
    untracedFiles = filesUnder(dir.path());
  }

  TempDir dir;
  const BoardFolders folders = makeBoardFolders(dir.path());
  const fs::path tracePath = dir.path() / "node1.trc";
  const Visit visit =
      visitToTheJackpotScreen(folders, dir.path() / "vexlot.err", {"node1.cfg", "/FD"},
                              {"VEXLOT_TRACE=" + tracePath.string()});
  ASSERT_TRUE(visit.sawIntro);
  ASSERT_EQ(visit.exit, 0);
  std::set<std::string> tracedFiles = filesUnder(dir.path());
  // The count of 1 shows the trace was there, and erasing it leaves a set that should equal the
  // untraced one.
  EXPECT_EQ(tracedFiles.erase("node1.trc"), 1u);
  EXPECT_EQ(tracedFiles, untracedFiles) << "the trace is the one file more, and only with it";

  struct stat st {};
  ASSERT_EQ(::stat(tracePath.c_str(), &st), 0);
  // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the caller's name";

  std::vector<std::string> bad;
  const std::vector<TraceEvent> events = eventsOf(tracePath, bad);
  // The message is built only on failure, so front() is never called on an empty vector.
  EXPECT_TRUE(bad.empty()) << bad.front();
  ASSERT_FALSE(events.empty());
  // The time is copied from the event itself, so only the kind and the bytes are really compared.
  EXPECT_EQ(events.front(),
            (TraceEvent{events.front().microseconds, TraceKind::kStart, "node1.cfg /FD"}));
  std::vector<std::string> dropLines;
  for (const TraceEvent& e : events)
    if (e.kind == TraceKind::kDropLine) dropLines.push_back(e.bytes);
  EXPECT_EQ(dropLines, splitLines(boardDoorSys()));
  EXPECT_NE(joined(events, TraceKind::kProbe).find("R"), std::string::npos)
      << "the terminal's answer to where its cursor is";
  // One space only: the caller typed at the intro and answered the second prompt by hanging up.
  EXPECT_EQ(joined(events, TraceKind::kKey), " ");
  // What went out is what the caller got; the last of it may have gone
  // after the caller hung up.
  const std::string out = joined(events, TraceKind::kOut);
  EXPECT_FALSE(visit.received.empty());
  EXPECT_EQ(out.substr(0, visit.received.size()), visit.received);

  // Readable: one event a line, its time and kind, glyphs and named escapes.
  const fs::path shownPath = dir.path() / "shown.txt";
  const int in = ::open("/dev/null", O_RDONLY);
  const int shown = ::open(shownPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Child command;
  command.start(vexlotProgram(), {"trace", tracePath.string()}, dir.path(), -1, in, shown,
                dir.path() / "trace.err");
  ::close(in);
  ::close(shown);
  EXPECT_EQ(command.wait(Steady::now() + kPatience, nullptr), 0)
      << TempDir::read(dir.path() / "trace.err");
  const std::vector<std::string> rows = splitLines(TempDir::read(shownPath));
  EXPECT_EQ(rows.size(), events.size());
  // Kinds are padded to a common width, hence one or more spaces before the text; the last group
  // is optional for an event with nothing to show.
  const std::regex row(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6}  (start|line|out|in|key|probe|drop)( +.*)?)");
  for (const std::string& r : rows) EXPECT_TRUE(std::regex_match(r, row)) << r;
  // Read whole rather than by rows, so that a piece ending in a newline also proves nothing
  // follows it on its row.
  const std::string text = TempDir::read(shownPath);
  for (const char* piece : {"  start  node1.cfg /FD\n", "  drop   COM1:\n", "  key    SP\n",
                            "nine-cell ESC[C slot", "ESC[0;31;40m ▄", " CR LF", "ESC[6n"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text.substr(0, 3000);
}

TEST(TraceProcess, TheSwitchNamesTheFileForABoardThatCannotSetTheEnvironment) {
  TempDir dir;
  const BoardFolders folders = makeBoardFolders(dir.path());
  // Mixed case on purpose with the switch: where file names are case-sensitive, the trace is found
  // again only if the door kept the path's case.
  const fs::path tracePath = dir.path() / "Node1.TRC";
  const std::string tail = "node1.cfg /FD /Trace=" + tracePath.string();
  const Visit visit = visitToTheJackpotScreen(folders, dir.path() / "vexlot.err",
                                              {"node1.cfg", "/FD", "/Trace=" + tracePath.string()});
  ASSERT_TRUE(visit.sawIntro) << "the configuration is still the first word";
  EXPECT_EQ(visit.exit, 0);
  std::vector<std::string> bad;
  const std::vector<TraceEvent> events = eventsOf(tracePath, bad);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().bytes, tail);
  EXPECT_EQ(joined(events, TraceKind::kKey), " ");
}

TEST(TraceProcess, ATraceThatCannotBeOpenedIsLoggedAndTheVisitGoesOn) {
  TempDir dir;
  const BoardFolders folders = makeBoardFolders(dir.path());
  // The parent folder is never made, so opening the file fails with "No such file or directory".
  const fs::path tracePath = dir.path() / "no-folder" / "node1.trc";
  const Visit visit =
      visitToTheJackpotScreen(folders, dir.path() / "vexlot.err", {"node1.cfg", "/FD"},
                              {"VEXLOT_TRACE=" + tracePath.string()});
  EXPECT_TRUE(visit.sawIntro);
  EXPECT_EQ(visit.exit, 0);
  const std::vector<std::string> log = splitLines(TempDir::read(folders.game / "QUOREL.ERR"));
  // Asserted, not expected, because log[0] is read next.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].starts_with("Vexlot trace: cannot open " + tracePath.string() +
                                 ": No such file or directory ON "))
      << log[0];
  EXPECT_FALSE(fs::exists(tracePath));
}

}  // namespace
}  // namespace vexlot
