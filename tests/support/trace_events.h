// A trace sink that keeps the events, for tests of what the door traces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/os/trace_sink.h"
#include "door/terminal/trace_format.h"

namespace quorel::testing {

class TraceEvents final : public TraceSink {
 public:
  void record(LocalTime at, TraceKind kind, std::string_view bytes) override {
    events.push_back({at.time_since_epoch().count(), kind, std::string(bytes)});
  }
  // The bytes of every event of `kind`, one after the other.
  std::string joined(TraceKind kind) const {
    std::string all;
    for (const TraceEvent& e : events)
      if (e.kind == kind) all += e.bytes;
    return all;
  }
  std::vector<TraceEvent> of(TraceKind kind) const {
    std::vector<TraceEvent> some;
    for (const TraceEvent& e : events)
      if (e.kind == kind) some.push_back(e);
    return some;
  }

  std::vector<TraceEvent> events;
};

}  // namespace quorel::testing
