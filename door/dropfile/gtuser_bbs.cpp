#include "door/dropfile/gtuser_bbs.h"

#include <algorithm>
#include <array>
#include <string>

#include "door/dropfile/door_sys.h"
#include "door/dropfile/drop_lines.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

// The blanks that part the line's words.  Each is searched from the
// character after the one before, the seventh from the second character
// after the sixth: a blank right after the sixth does not end the date.  A
// blank that is not there counts as the end of the line: its word runs to
// the end and the words after it are empty.
std::array<size_t, 9> partingBlanks(std::string_view line) {
  std::array<size_t, 9> at{};
  size_t from = 0;
  for (size_t i = 0; i < at.size(); ++i) {
    if (i == 6) ++from;
    const size_t blank = from < line.size() ? line.find(' ', from) : std::string_view::npos;
    at[i] = blank == std::string_view::npos ? line.size() : blank;
    from = std::min(at[i] + 1, line.size());
  }
  return at;
}

// The word between blank `after` and blank `before` (0-based indices).
std::string_view word(std::string_view line, size_t after, size_t before) {
  if (after >= line.size() || before <= after) return {};
  return trimBlanks(line.substr(after + 1, before - after - 1));
}

}  // namespace

int16_t gtuserSecurityOf(char code) {
  if (code >= '0' && code <= '9') return static_cast<int16_t>(110 - code);
  if (code >= 'A' && code <= 'Z') return static_cast<int16_t>(117 - code);
  if (code >= 'a' && code <= 'z') return static_cast<int16_t>(123 - code);
  return 63;
}

void readGtuserLine(std::string_view rawLine, LocalTime now, CallerSession& session) {
  session.dropKind = DropKind::kGtuserBbs;
  const std::string_view line = trimBlanks(rawLine);
  const std::array<size_t, 9> b = partingBlanks(line);

  session.securityLevel = gtuserSecurityOf(line.empty() ? '\0' : line[0]);
  session.firstName = word(line, b[0], b[1]);
  const std::string_view last = word(line, b[1], b[2]);
  session.lastName = last == ";" ? std::string(" ") : std::string(last);
  session.userName = session.firstName + " " + session.lastName;
  session.isSysop.set(line.find(" SY ") != std::string_view::npos);

  const std::string_view speed = word(line, b[3], b[4]);
  const size_t comma = speed.find(',');
  if (comma != std::string_view::npos) {
    const std::string_view locked = speed.substr(0, comma);
    const std::string_view connect = speed.substr(comma + 1);
    session.lockedSpeed = locked.substr(std::min(locked.find_first_not_of(' '), locked.size()));
    session.connectSpeed = connect.substr(0, connect.find_last_not_of(' ') + 1);
  } else {
    session.connectSpeed = speed;
  }
  if (speed.find("LOCAL") != std::string_view::npos) session.connectSpeed = "LOCAL";
  if (word(line, b[4], b[5]) == "ANSI") session.colorMode.value = -1;
  session.lastDateOn = word(line, b[5], b[6]);
  const double leftA = numericValue(word(line, b[6], b[7]));
  const double limitB = numericValue(word(line, b[7], b[8]));
  session.logonTime = line.substr(line.size() > 5 ? line.size() - 5 : 0);
  session.logonMinute = logonMinuteOf(session.logonTime);

  int minutesSinceLogon = static_cast<int>(secondOfDay(now) / 60) - session.logonMinute;
  if (minutesSinceLogon < 0) minutesSinceLogon += 1440;
  session.minutesLeft = nearestInt16(std::min(leftA, limitB) - minutesSinceLogon);
  session.localDisplay.value = -1;
}

}  // namespace quorel
