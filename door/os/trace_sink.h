// Where the sysop's trace of a visit goes (door/terminal/trace_format.h):
// the door and its caller's line hold a pointer to one, null when no trace
// was asked for, so that a hook costs one test when it is off.  The real one
// is a file (trace_file.h); tests keep the events.
#pragma once

#include <string_view>

#include "door/os/clock.h"
#include "door/terminal/trace_format.h"

namespace quorel {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Never fails where the caller could see it: a trace that cannot be kept
  // stops by itself.
  virtual void record(LocalTime at, TraceKind kind, std::string_view bytes) = 0;
  // The door is about to wait: what is held goes where it is kept.
  virtual void flush() {}
};

}  // namespace quorel
