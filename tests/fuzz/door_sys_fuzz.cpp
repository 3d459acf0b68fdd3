// Arbitrary bytes as a DOOR.SYS: read, written back, read and written again.
// Checks: the written file has 32, 33 or 52 lines, each ended by CR LF;
// line 19 is the time remaining; the lines the door only keeps go back as
// read; and a second round changes nothing but the date of the last call,
// whose odd forms the reader reshapes each time.  A file the start-up rule
// lets through is written back as one it lets through again, so that the
// board's next call starts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/dropfile/door_sys.h"
#include "door/os/files.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "door_sys_fuzz: %s\n", what);
  std::abort();
}

std::vector<std::string> writtenLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  require(from == text.size(), "the text ends with a CR LF");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> read = quorel::splitLines(bytes);
  const bool starts = !quorel::doorSysProblem(read, "DOOR.SYS").has_value();
  quorel::CallerSession first;
  quorel::readDoorSysLines(read, first);
  first.minutesRemaining = first.minutesLeft;
  const std::string text = quorel::doorSysText(first);
  const std::vector<std::string> lines = writtenLines(text);
  require(lines.size() == 32 || lines.size() == 33 || lines.size() == 52, "32, 33 or 52 lines");
  require(lines[18] == std::to_string(first.minutesLeft), "line 19 is the time remaining");
  require(!starts || !quorel::doorSysProblem(lines, "DOOR.SYS").has_value(),
          "a file that starts the door is written back as one that starts it again");
  for (const size_t kept : {2, 18, 23, 24, 33, 35, 37, 39, 40, 43, 45}) {
    if (kept <= lines.size())
      require(lines[kept - 1] == first.kept.lines[kept - 1], "a kept text goes back as read");
  }

  quorel::CallerSession second;
  quorel::readDoorSysLines(quorel::splitLines(text), second);
  second.minutesRemaining = second.minutesLeft;
  std::vector<std::string> again = writtenLines(quorel::doorSysText(second));
  require(again.size() == lines.size(), "the same length again");
  for (size_t i = 0; i < lines.size(); ++i)
    require(i == 16 || again[i] == lines[i], "a second round changes nothing");
  return 0;
}
