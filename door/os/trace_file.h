// The sysop's trace in a file: the events of one burst are held and
// appended in one write when the door is about to wait (as the caller's
// line sends its bytes), when they grow large, and at the end, so that what
// a board's fault left is in the file up to the door's last wait.  The file
// holds callers' names (their keys, the drop file), so it is made for its
// owner alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "door/os/descriptor.h"
#include "door/os/trace_sink.h"

namespace quorel {

class TraceFile final : public TraceSink {
 public:
  // Opens `path` to append to, made with mode 0600 when it is new; none,
  // and why in `why`, when it cannot be opened.
  static std::unique_ptr<TraceFile> open(const std::string& path, std::string& why);

  ~TraceFile() override { flush(); }
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  void record(LocalTime at, TraceKind kind, std::string_view bytes) override;
  // A write that fails ends the trace quietly: the visit goes on.
  void flush() override;
  bool stopped() const { return !fd_.isOpen(); }

 private:
  explicit TraceFile(Descriptor fd) : fd_(std::move(fd)) {}

  Descriptor fd_;
  std::string held_;  // the events since the last write
};

}  // namespace quorel
