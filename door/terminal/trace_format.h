// The sysop's trace of a visit, one event a line:
//
//   1799342578.123456 out 1b5b324a48656c6c6f
//
// the door clock's time in seconds and microseconds (the board's local
// time), the event's kind, and its bytes in hexadecimal (none: the line ends
// after the kind).  Hexadecimal keeps every byte as it was, so `vexlot trace`
// can show it and a test can read it back; readableBytes() is the form a
// person reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorel {

enum class TraceKind : uint8_t {
  kStart,     // the trace opened: the program's command tail
  kLine,      // how the caller's line goes from here: "cp437", "utf8", "utf8h", " telnet" after
  kOut,       // bytes to the caller, as they go on the wire
  kIn,        // bytes from the caller, as they came off the wire
  kKey,       // a key the input loop decided on: its byte, or none for a function key
  kProbe,     // what the caller's terminal answered the probe's questions
  kDropLine,  // a line of the drop file, as read
};

std::string_view traceKindName(TraceKind kind);

struct TraceEvent {
  int64_t microseconds = 0;  // since the epoch of the board's local time
  TraceKind kind = TraceKind::kStart;
  std::string bytes;
  friend bool operator==(const TraceEvent&, const TraceEvent&) = default;
};

// Appends the event's line, its line end included.
void appendTraceLine(std::string& out, int64_t microseconds, TraceKind kind,
                     std::string_view bytes);

// The event of one line (its line end taken off or not); none when the line
// is not one.
std::optional<TraceEvent> parseTraceLine(std::string_view line);

// How a line's wire bytes are to be read, from its kLine events.
struct TraceWire {
  bool utf8 = false;    // glyphs go as UTF-8 ("utf8" or "utf8h")
  bool telnet = false;  // 255 begins a telnet command
};
TraceWire traceWireOf(std::string_view lineEvent);

// The bytes as a person reads them, in UTF-8: code page 437's glyphs (or, on
// a UTF-8 wire, the characters as sent), each control byte and escape
// sequence by name and set off by blanks: "ESC[2J Hello CR LF", "<0F>".
std::string readableBytes(std::string_view bytes, TraceWire wire = {});

}  // namespace quorel
