#include "game/tools/trace_command.h"

#include <cstdio>

#include "door/os/clock.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/os/standard_error.h"
#include "door/terminal/trace_format.h"

namespace vexlot {

namespace {

// Where a failure to read happened, for the error's text.
constexpr int16_t kTraceReadLocation = 2601;

constexpr const char* kUsage = "usage: vexlot trace FILE";

// "2027-01-03 17:22:58.123456"
std::string timeText(int64_t microseconds) {
  const quorel::LocalTime at{std::chrono::microseconds{microseconds}};
  const quorel::CivilDate date = quorel::dateOf(at);
  const int32_t second = quorel::secondOfDay(at);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%06lld", date.year, date.month,
                date.day, second / 3600, second / 60 % 60, second % 60,
                static_cast<long long>(microseconds % 1000000));
  return text;
}

}  // namespace

std::string readableTrace(std::string_view text, std::vector<size_t>& badLines) {
  std::string out;
  quorel::TraceWire wire;
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    const std::optional<quorel::TraceEvent> event = quorel::parseTraceLine(line);
    if (!event) {
      badLines.push_back(number);
      continue;
    }
    // Whatever the file holds, nothing of it reaches the sysop's terminal
    // as a control.
    std::string shown;
    switch (event->kind) {
      case quorel::TraceKind::kStart:
        // A new visit: its line starts in code page 437 without telnet.
        wire = {};
        shown = quorel::readableBytes(event->bytes);
        break;
      case quorel::TraceKind::kLine:
        wire = quorel::traceWireOf(event->bytes);
        shown = quorel::readableBytes(event->bytes);
        break;
      case quorel::TraceKind::kOut:
      case quorel::TraceKind::kIn:
        shown = quorel::readableBytes(event->bytes, wire);
        break;
      case quorel::TraceKind::kKey:
        // A blank alone would not show.
        shown = event->bytes.empty()  ? "(a function key)"
                : event->bytes == " " ? "SP"
                                      : quorel::readableBytes(event->bytes);
        break;
      case quorel::TraceKind::kProbe:
      case quorel::TraceKind::kDropLine:
        // Both have been through the line's translations, or never on it.
        shown = quorel::readableBytes(event->bytes);
        break;
    }
    out += timeText(event->microseconds) + "  ";
    out += quorel::traceKindName(event->kind);
    if (!shown.empty()) {
      out.append(7 - quorel::traceKindName(event->kind).size(), ' ');
      out += shown;
    }
    out += '\n';
  }
  return out;
}

int runTraceCommand(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty()) {
    quorel::writeStandardError(args.empty() ? "vexlot trace: no FILE"
                                            : "vexlot trace: one FILE only");
    quorel::writeStandardError(kUsage);
    return 2;
  }
  std::string text;
  try {
    text = quorel::readWholeFile(args[0], kTraceReadLocation);
  } catch (const quorel::RunError& error) {
    // The detail names the file and what went wrong with it.
    quorel::writeStandardError("vexlot trace: " + (error.detail().empty()
                                                       ? args[0] + ": " + error.what()
                                                       : error.detail()));
    return 1;
  }
  std::vector<size_t> bad;
  const std::string shown = readableTrace(text, bad);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
  if (bad.empty()) return 0;
  quorel::writeStandardError("vexlot trace: " + args[0] + ": " + std::to_string(bad.size()) +
                             " line(s) are no event of a trace, the first line " +
                             std::to_string(bad.front()));
  return 1;
}

}  // namespace vexlot
