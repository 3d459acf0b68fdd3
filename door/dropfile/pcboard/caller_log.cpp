#include "door/dropfile/pcboard/caller_log.h"

#include "door/dropfile/drop_lines.h"
#include "door/dropfile/write_forms.h"
#include "door/text/text_values.h"
#include "door/text/time_text.h"

namespace quorel {

namespace {

// 62 characters, cut or filled with blanks, and CR LF.
std::string entry(std::string_view text) {
  std::string line(text.substr(0, kCallerLogEntryLength - 2));
  line.resize(kCallerLogEntryLength - 2, ' ');
  return line + "\r\n";
}

}  // namespace

std::string callerLogPath(std::string_view path, int16_t nodeNumber) {
  return nodeNumber > 0 ? std::string(path) + numberForm(nodeNumber) : std::string(path);
}

std::string callerLogEntries(const CallerSession& s, LocalTime now) {
  const std::string when = dateTextMMDDYYDashed(dateOf(now)) + " (" + timeOfDayText(now) + ") (" +
                           numberForm(s.nodeNumber) + ")";
  return entry("      Logged off from (" + s.programName + ")") +
         entry("      Minutes Used:" + signSpaceForm(s.minutesUsed)) +
         entry(when + " " + std::string(trimBlanks(s.userName)) + " Off Normally") +
         entry(std::string(kCallerLogEntryLength - 2, '*'));
}

}  // namespace quorel
