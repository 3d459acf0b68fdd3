#include "door/dropfile/door32_sys.h"

#include <array>
#include <charconv>
#include <cmath>

#include "door/dropfile/drop_lines.h"
#include "door/dropfile/write_forms.h"
#include "door/os/errors.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

// What each line is, for a detail that says which one is missing.
constexpr std::array<std::string_view, kDoor32SysLines> kLineNames = {
    "the comm type",    "the comm handle", "the baud rate",   "the BBS id",
    "the user record",  "the real name",   "the alias",       "the security level",
    "the minutes left", "the emulation",   "the node number",
};

// Lines 1 and 2 name a line and a descriptor: only plain digits, with a
// minus for -1, say which.  "2.5" or "2 telnet" is no comm type at all.
std::optional<int32_t> wholeNumberOf(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != end) return std::nullopt;
  return value;
}

}  // namespace

void readDoor32SysLines(const std::vector<std::string>& lines, CallerSession& session) {
  session.dropKind = DropKind::kDoor32Sys;
  KeptForWriteBack& kept = session.kept;
  kept.lines = keepLines(lines, kDoor32SysLines);
  kept.linesRead = lines.size();
  const auto line = [&](size_t number) { return lineAt(kept.lines, number); };

  const std::optional<int32_t> commType = wholeNumberOf(line(1));
  session.commType =
      commType && *commType >= 0 && *commType <= 2 ? static_cast<int16_t>(*commType) : int16_t{-1};
  session.commHandle = wholeNumberOf(line(2)).value_or(-1);
  setDoor32CommType(session, session.commType);
  session.userRecord = int16Of(line(5));
  session.isSysop.set(session.userRecord == 1);
  session.userName = line(6);
  session.alias = line(7);
  session.securityLevel = int32Of(line(8));

  kept.timeLeftInSeconds = upperAscii(line(4)).starts_with("WWIV");
  session.minutesLeft = kept.timeLeftInSeconds
                            ? nearestInt16(std::floor(numericValue(line(9)) / 60))
                            : int16Of(line(9));

  // Avatar and Max Graphics are ANSI to a door that sends only ANSI; RIP
  // boards take ANSI too.
  const int16_t emulation = int16Of(line(10));
  session.ansiMode.set(emulation >= 1);
  session.colorMode.set(emulation >= 1);
  session.ripMode.set(emulation == 3);
  session.graphicsText = emulation == 3 ? "RIP" : emulation >= 1 ? "GR" : "NG";
  session.nodeNumber = int16Of(line(11));
}

void setDoor32CommType(CallerSession& session, int16_t commType) {
  session.commType = commType;
  // Comm type 0 is a local call, as COM0: is in DOOR.SYS.
  session.connectSpeed =
      commType == 0 ? std::string("LOCAL") : std::string(lineAt(session.kept.lines, 3));
  session.lockedSpeed = session.connectSpeed;
  // A remote call has a port as far as the game is concerned (it rings the
  // caller's bell, not the sysop's); the file names none, only a handle.
  session.comPort = commType == 1 || commType == 2 ? int16_t{1} : int16_t{0};
}

void readDoor32SysFile(const std::vector<std::string>& lines, LocalTime now,
                       CallerSession& session) {
  readDoor32SysLines(lines, session);
  setUnsaidFields(session, now);
}

std::string door32SysText(const CallerSession& session) {
  std::vector<std::string> lines = keepLines(session.kept.lines, kDoor32SysLines, /*asRead=*/true);
  const int64_t minutes = session.minutesRemaining;
  lines[8] = numberForm(session.kept.timeLeftInSeconds ? minutes * 60 : minutes);
  return crLfText(lines);
}

std::optional<Door32Problem> door32SysProblem(const CallerSession& session, bool standardIo,
                                              std::string_view path) {
  const size_t count = session.kept.linesRead;
  if (count < kDoor32SysLines) {
    const int missing = static_cast<int>(count) + 1;
    return Door32Problem{kInputPastEnd, lineOfFile(static_cast<size_t>(missing), path) +
                                            " is missing (" + std::string(kLineNames[missing - 1]) +
                                            "): the file has " + std::to_string(count) +
                                            " of DOOR32.SYS's 11 lines"};
  }
  // On standard I/O the board has already put the caller on the door's
  // input and output; lines 1 and 2 are not needed.
  if (standardIo) return std::nullopt;

  const std::vector<std::string>& kept = session.kept.lines;
  const std::string_view commType = lineAt(kept, 1);
  if (session.commType < 0) {
    // Text where a number belongs, or a number that names no kind of line.
    const int16_t number = wholeNumberOf(commType) ? kDeviceUnavailable : kTypeMismatch;
    return Door32Problem{number, lineOfFile(1, path) + " is \"" + shownLine(commType) +
                                     "\", which is not a comm type (0 local, 1 serial, 2 telnet)"};
  }
  // A local call uses no handle, whatever line 2 says.
  if (session.commType == 0) return std::nullopt;

  const std::string_view handle = lineAt(kept, 2);
  if (!wholeNumberOf(handle))
    return Door32Problem{kTypeMismatch, lineOfFile(2, path) + " is \"" + shownLine(handle) +
                                            "\", which is not a comm handle (a descriptor number)"};
  if (session.commHandle < 0)
    return Door32Problem{kDeviceUnavailable,
                         lineOfFile(2, path) + " is \"" + shownLine(handle) +
                             "\": the board passed no handle; start the door with /FD to talk on "
                             "standard I/O"};
  return std::nullopt;
}

}  // namespace quorel
