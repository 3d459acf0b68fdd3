#include "door/lifecycle/error_log.h"

#include <cstdio>

#include "door/os/files.h"

namespace quorel {

namespace {

// "12-22-2026 AT 14:30:05": the date as month, day and four-digit year, the
// time as hours, minutes and seconds.
std::string dateAndTime(LocalTime at) {
  const CivilDate date = dateOf(at);
  const int32_t second = secondOfDay(at);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04d AT %02d:%02d:%02d", date.month, date.day,
                date.year, second / 3600, second / 60 % 60, second % 60);
  return buf;
}

}  // namespace

std::string logNumber(int16_t number) {
  return (number >= 0 ? " " : "") + std::to_string(number) + " ";
}

std::string handledErrorEntry(int16_t number, int16_t location, LocalTime at) {
  return "Quorel: ERROR # " + logNumber(number) + " AT LINE " + logNumber(location) + " ON " +
         dateAndTime(at);
}

std::string fatalErrorEntry(int16_t number, int16_t location, LocalTime at) {
  return "Quorel: ERROR # " + logNumber(number) + " in Line" + logNumber(location) + " ON " +
         dateAndTime(at);
}

std::string noteEntry(std::string_view text, LocalTime at) {
  return std::string(text) + " ON " + dateAndTime(at);
}

void appendErrorLog(std::string_view entry, int16_t location) {
  std::string line(entry);
  line += "\r\n";
  appendToFile(kErrorLogName, line, location);
}

}  // namespace quorel
