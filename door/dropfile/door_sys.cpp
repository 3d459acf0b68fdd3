#include "door/dropfile/door_sys.h"

#include <algorithm>
#include <array>

#include "door/dropfile/drop_lines.h"
#include "door/dropfile/write_forms.h"
#include "door/text/text_values.h"
#include "door/text/time_text.h"

namespace quorel {

namespace {

using CS = CallerSession;

enum class Use {
  kPort,            // the port text, and the port
  kSpeed,           // kept, and the first connect speed
  kKept,            // kept text
  kKept16,          // kept number of a 16-bit field
  kKept32,          // kept number of a 32-bit field
  kText,            // a text field
  kInt16,           // a number field
  kInt32,           //
  kYes,             // a -1 flag, "Y" or "N"
  kDate,            // the last call, MM/DD/YY read as MM-DD-YY
  kMinutes,         // minutes left in, minutes remaining out
  kGraphics,        // the graphics text, and colour
  kUserRecord,      // the record number, and whether it is the sysop's
  kErrorCorrected,  // "Y" or "N", a 1 flag
  kLogonTime,       // HH:MM, and its minute of the day
};

struct LineUse {
  Use use;
  std::string CS::*text = nullptr;
  int16_t CS::*int16 = nullptr;
  int32_t CS::*int32 = nullptr;
  TrueFlag CS::*flag = nullptr;
};

// Line n of the file is row n - 1.
constexpr std::array<LineUse, kDoorSysLines> kLines = {{
    {.use = Use::kPort},                                // 1  COM1: (COM0: local)
    {.use = Use::kSpeed},                               // 2  the caller's speed
    {.use = Use::kKept16},                              // 3  data bits
    {.use = Use::kInt16, .int16 = &CS::nodeNumber},     // 4
    {.use = Use::kText, .text = &CS::lockedSpeed},      // 5
    {.use = Use::kYes, .flag = &CS::localDisplay},      // 6
    {.use = Use::kYes, .flag = &CS::printerOn},         // 7
    {.use = Use::kYes, .flag = &CS::pageBell},          // 8
    {.use = Use::kYes, .flag = &CS::callerAlarm},       // 9
    {.use = Use::kText, .text = &CS::userName},         // 10
    {.use = Use::kText, .text = &CS::city},             // 11
    {.use = Use::kText, .text = &CS::homePhone},        // 12
    {.use = Use::kText, .text = &CS::dataPhone},        // 13
    {.use = Use::kText, .text = &CS::password},         // 14
    {.use = Use::kInt32, .int32 = &CS::securityLevel},  // 15
    {.use = Use::kInt16, .int16 = &CS::timesOn},        // 16
    {.use = Use::kDate},                                // 17
    {.use = Use::kKept},                                // 18 seconds left
    {.use = Use::kMinutes},                             // 19
    {.use = Use::kGraphics},                            // 20 GR, NG, RIP ...
    {.use = Use::kInt16, .int16 = &CS::pageLength},     // 21
    {.use = Use::kText, .text = &CS::expertMode},       // 22
    {.use = Use::kKept},                                // 23 conferences
    {.use = Use::kKept},                                // 24 conference last in
    {.use = Use::kText, .text = &CS::expirationDate},   // 25
    {.use = Use::kUserRecord},                          // 26
    {.use = Use::kText, .text = &CS::protocol},         // 27
    {.use = Use::kInt32, .int32 = &CS::uploads},        // 28
    {.use = Use::kInt32, .int32 = &CS::downloads},      // 29
    {.use = Use::kKept32},                              // 30 kilobytes today
    {.use = Use::kKept32},                              // 31 kilobytes a day
    {.use = Use::kText, .text = &CS::birthDate},        // 32 the short form ends here
    {.use = Use::kKept},                                // 33 main directory
    {.use = Use::kKept},                                // 34 general directory
    {.use = Use::kKept},                                // 35 sysop's name
    {.use = Use::kText, .text = &CS::alias},            // 36
    {.use = Use::kKept},                                // 37 next event
    {.use = Use::kErrorCorrected},                      // 38
    {.use = Use::kKept},                                // 39 ANSI in NG mode
    {.use = Use::kKept},                                // 40 record locking
    {.use = Use::kKept16},                              // 41 default colour
    {.use = Use::kKept16},                              // 42 time credits
    {.use = Use::kKept},                                // 43 last new-files scan
    {.use = Use::kLogonTime},                           // 44
    {.use = Use::kKept},                                // 45 last call's time
    {.use = Use::kKept16},                              // 46 files a day
    {.use = Use::kKept32},                              // 47 files today
    {.use = Use::kInt32, .int32 = &CS::uploadK},        // 48
    {.use = Use::kInt32, .int32 = &CS::downloadK},      // 49
    {.use = Use::kText, .text = &CS::comment},          // 50
    {.use = Use::kKept16},                              // 51 doors opened
    {.use = Use::kKept16},                              // 52 messages left
}};

// What each line of the short form is, for a detail that says which one is
// missing.
constexpr std::array<std::string_view, kDoorSysShortLines> kLineNames = {
    "the port",           "the caller's speed",   "the data bits",        "the node number",
    "the locked speed",   "the local screen",     "the printer",          "the page bell",
    "the caller alarm",   "the user's name",      "the city",             "the home phone",
    "the data phone",     "the password",         "the security level",   "the times on",
    "the last call",      "the seconds left",     "the minutes left",     "the graphics",
    "the page length",    "the expert mode",      "the conferences",      "the conference last in",
    "the expiry date",    "the user record",      "the protocol",         "the uploads",
    "the downloads",      "the kilobytes today",  "the kilobytes a day",
};

// The lines the door cannot do without and every board writes as a whole
// number: what the caller may do and for how long.
constexpr size_t kNumberLines[] = {15, 19};

// A whole number, a minus before it allowed, blanks around it.
bool isWholeNumber(std::string_view line) {
  line = trimBlanks(line);
  if (line.starts_with('-')) line.remove_prefix(1);
  return !line.empty() && std::all_of(line.begin(), line.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view part(std::string_view text, size_t from, size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string_view{};
}

std::string_view lastTwo(std::string_view text) {
  return text.substr(text.size() > 2 ? text.size() - 2 : 0);
}

}  // namespace

int16_t portOfText(std::string_view portText) {
  const int16_t port = nearestInt16(numericValue(part(portText, 3, std::string_view::npos)));
  return port >= 1 && port <= 15 ? port : int16_t{0};
}

bool namesAPort(std::string_view portText) {
  const std::string_view number = part(portText, 3, std::string_view::npos);
  size_t digits = 0;
  int32_t value = 0;
  for (; digits < number.size() && number[digits] >= '0' && number[digits] <= '9'; ++digits) {
    value = value * 10 + (number[digits] - '0');
    if (value > 32767) return false;
  }
  // Only a colon may follow, as most boards write it.
  const std::string_view rest = number.substr(digits);
  return digits > 0 && (rest.empty() || rest == ":");
}

int16_t logonMinuteOf(std::string_view logonTime) {
  const double hours = numericValue(part(logonTime, 0, 2));
  const double minutes = numericValue(lastTwo(logonTime));
  return nearestInt16(hours * 60 + minutes);
}

std::optional<RunError> doorSysProblem(const std::vector<std::string>& lines,
                                       std::string_view path) {
  const size_t count = lines.size();
  if (count < kDoorSysShortLines)
    return RunError(kInputPastEnd, kDoorSysReadTag,
                    lineOfFile(count + 1, path) + " is missing (" +
                        std::string(kLineNames[count]) + "): the file has " +
                        std::to_string(count) + " lines, DOOR.SYS at least 31");
  for (const size_t number : kNumberLines) {
    const std::string_view line = lines[number - 1];
    if (!isWholeNumber(line))
      return RunError(kTypeMismatch, kDoorSysReadTag,
                      lineOfFile(number, path) + " is \"" + shownLine(line) +
                          "\", which is not a number (" + std::string(kLineNames[number - 1]) +
                          ")");
  }
  return std::nullopt;
}

void readDoorSysLines(const std::vector<std::string>& lines, CallerSession& session) {
  std::vector<std::string>& kept = session.kept.lines;
  kept.assign(kDoorSysLines, {});
  for (size_t i = 0; i < kept.size() && i < lines.size(); ++i) kept[i] = trimBlanks(lines[i]);

  bool localPort = false;
  for (size_t i = 0; i < kLines.size(); ++i) {
    const LineUse& row = kLines[i];
    const std::string& line = kept[i];
    switch (row.use) {
      case Use::kPort:
        session.comPortText = line;
        session.comPort = portOfText(line);
        localPort = session.comPort == 0;
        break;
      case Use::kSpeed:
        session.connectSpeed = line;
        break;
      case Use::kKept:
      case Use::kKept16:
      case Use::kKept32:
        break;
      case Use::kText:
        session.*row.text = line;
        break;
      case Use::kInt16:
        session.*row.int16 = nearestInt16(numericValue(line));
        break;
      case Use::kInt32:
        session.*row.int32 = nearestInt32(numericValue(line));
        break;
      case Use::kYes:
        (session.*row.flag).set(line == "Y");
        break;
      case Use::kDate:
        // 12/31/93 becomes 12-31-93, whatever the separators were.
        session.lastDateOn = std::string(part(line, 0, 2)) + "-" + std::string(part(line, 3, 2)) +
                             "-" + std::string(lastTwo(line));
        break;
      case Use::kMinutes:
        session.minutesLeft = nearestInt16(numericValue(line));
        break;
      case Use::kGraphics:
        session.graphicsText = upperAscii(line);
        session.colorMode.set(session.graphicsText == "GR" || session.graphicsText == "RIP");
        break;
      case Use::kUserRecord:
        session.userRecord = nearestInt16(numericValue(line));
        session.isSysop.set(session.userRecord == 1);
        break;
      case Use::kErrorCorrected:
        session.errorCorrected = line == "Y" ? 1 : 0;
        break;
      case Use::kLogonTime:
        session.logonTime = line;
        if (!line.empty()) session.logonMinute = logonMinuteOf(line);
        break;
    }
  }
  // A port of 0 or past 15 is the board's way of saying the call is local.
  if (localPort) session.connectSpeed = "LOCAL";
  session.dropKind = DropKind::kDoorSys;
}

std::string doorSysText(const CallerSession& session) {
  const std::vector<std::string>& kept = session.kept.lines;
  const auto keptLine = [&](size_t number) -> std::string_view {
    return number - 1 < kept.size() ? std::string_view(kept[number - 1]) : std::string_view{};
  };
  size_t count = kDoorSysLines;
  if (keptLine(33).empty()) {
    count = 32;
  } else if (keptLine(34).empty()) {
    count = 33;
  }

  std::string text;
  for (size_t number = 1; number <= count; ++number) {
    const LineUse& row = kLines[number - 1];
    const std::string_view asRead = keptLine(number);
    switch (row.use) {
      case Use::kPort:
        text += session.comPortText;
        break;
      case Use::kSpeed:
      case Use::kKept:
      // The door never changes the last call; the board's own form (its
      // separators, a "Never.") goes back as it came.
      case Use::kDate:
        text += asRead;
        break;
      case Use::kKept16:
      case Use::kKept32:
        text += keptNumberForm(asRead);
        break;
      case Use::kText:
        text += session.*row.text;
        break;
      case Use::kInt16:
        text += fieldNumberForm(session.*row.int16, asRead);
        break;
      case Use::kInt32:
        text += fieldNumberForm(session.*row.int32, asRead);
        break;
      case Use::kYes:
        text += yesNoForm((session.*row.flag).isYes());
        break;
      case Use::kMinutes:
        text += numberForm(session.minutesRemaining);
        break;
      case Use::kGraphics:
        text += session.graphicsText;
        break;
      case Use::kUserRecord:
        text += fieldNumberForm(session.userRecord, asRead);
        break;
      case Use::kErrorCorrected:
        text += yesNoForm(session.errorCorrected == 1);
        break;
      case Use::kLogonTime:
        text += session.logonTime;
        break;
    }
    text += "\r\n";
  }
  return text;
}

void readDoorSysFile(const std::vector<std::string>& lines, LocalTime now, CallerSession& session) {
  readDoorSysLines(lines, session);
  if (session.logonTime.empty()) {
    session.logonTime = timeOfDayText(now);
    session.logonMinute = logonMinuteOf(session.logonTime);
  }
}

}  // namespace quorel
