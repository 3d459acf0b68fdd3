// Arbitrary bytes as a DOOR32.SYS: read, checked as start-up checks it,
// written back, read and written again.  Checks: the written file has eleven
// lines, each ended by CR LF; line 9 is the time remaining, in seconds when
// the board gave seconds; every other line goes back as read; a second round
// changes nothing; and a problem, when there is one, carries a known error
// number and a short one-line detail.
#include <cstdint>
#include <string>
#include <vector>

#include "door/dropfile/door32_sys.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "line_file_checks.h"

namespace {

constexpr const char* kTarget = "door32_sys_fuzz";
constexpr std::string_view kPath = "/bbs/node1/door32.sys";

void require(bool ok, const char* what) {
  fuzzcheck::require(ok, kTarget, what);
}

void checkProblem(const quorel::CallerSession& session, bool standardIo) {
  const auto problem = quorel::door32SysProblem(session, standardIo, kPath);
  if (session.kept.linesRead < quorel::kDoor32SysLines) {
    require(problem && problem->errorNumber == quorel::kInputPastEnd, "a short file is a problem");
  }
  if (!problem) return;
  const int16_t number = problem->errorNumber;
  require(number == quorel::kInputPastEnd || number == quorel::kTypeMismatch ||
              number == quorel::kDeviceUnavailable,
          "a known error number");
  require(!standardIo || number == quorel::kInputPastEnd, "standard I/O minds only missing lines");
  require(problem->detail.size() <= kPath.size() + 125, "a short detail");
  for (const char c : problem->detail)
    require(static_cast<unsigned char>(c) >= 32 && c != 127, "a detail on one printable line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  quorel::CallerSession first;
  quorel::readDoor32SysLines(quorel::splitLines(bytes), first);
  checkProblem(first, false);
  checkProblem(first, true);
  require(first.commType >= -1 && first.commType <= 2, "a comm type of 0-2, or -1");

  first.minutesRemaining = first.minutesLeft;
  const std::string text = quorel::door32SysText(first);
  const std::vector<std::string> lines = fuzzcheck::writtenLines(text, kTarget);
  require(lines.size() == 11, "eleven lines");
  const int64_t minutes = first.minutesLeft;
  require(lines[8] == std::to_string(first.kept.timeLeftInSeconds ? minutes * 60 : minutes),
          "line 9 is the time remaining");
  for (size_t i = 0; i < lines.size(); ++i)
    require(i == 8 || lines[i] == first.kept.lines[i], "a kept line goes back as read");

  quorel::CallerSession second;
  quorel::readDoor32SysLines(quorel::splitLines(text), second);
  require(second.kept.timeLeftInSeconds == first.kept.timeLeftInSeconds, "the same time unit");
  second.minutesRemaining = second.minutesLeft;
  require(quorel::door32SysText(second) == text, "a second round changes nothing");
  return 0;
}
