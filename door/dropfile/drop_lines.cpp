#include "door/dropfile/drop_lines.h"

#include <cstdio>

#include "door/dropfile/door_sys.h"
#include "door/os/clock.h"
#include "door/text/text_values.h"
#include "door/text/time_text.h"

namespace quorel {

std::vector<std::string> keepLines(const std::vector<std::string>& lines, size_t count,
                                   bool asRead) {
  std::vector<std::string> kept(count);
  for (size_t i = 0; i < count && i < lines.size(); ++i)
    kept[i] = asRead ? lines[i] : std::string(trimBlanks(lines[i]));
  return kept;
}

std::string_view lineAt(const std::vector<std::string>& kept, size_t number) {
  return number >= 1 && number <= kept.size() ? std::string_view(kept[number - 1])
                                              : std::string_view{};
}

int16_t int16Of(std::string_view line) {
  return nearestInt16(numericValue(line));
}

int32_t int32Of(std::string_view line) {
  return nearestInt32(numericValue(line));
}

std::string shownLine(std::string_view line) {
  std::string text(line.substr(0, 40));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return text;
}

std::string lineOfFile(size_t number, std::string_view path) {
  return "line " + std::to_string(number) + " of " + std::string(path);
}

void setUnsaidFields(CallerSession& session, LocalTime now) {
  session.localDisplay.value = -1;
  session.logonTime = timeOfDayText(now);
  session.logonMinute = logonMinuteOf(session.logonTime);
  session.timesOn = 1;
  session.lastDateOn = "01-01-80";
}

std::string crLfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string dateTextMMDDYYDashed(const CivilDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%02u-%02d", date.month, date.day, date.year % 100);
  return text;
}

}  // namespace quorel
