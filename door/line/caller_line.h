// The caller's line as the door talks on it: the real line underneath (the
// board's standard I/O, a serial device, a socket, a test's fake), with the
// translations a line may need on the way: telnet on a board's socket,
// UTF-8 for a caller whose terminal takes it, and the stand-ins for the
// glyphs a RIP terminal swallows.  With none, every call passes straight
// through and costs nothing per byte.
#pragma once

#include <string>

#include "door/line/link.h"
#include "door/os/clock.h"
#include "door/os/trace_sink.h"
#include "door/terminal/caller_encoding.h"
#include "door/terminal/rip_glyphs.h"
#include "door/terminal/telnet.h"
#include "door/terminal/utf8_line.h"

namespace quorel {

class CallerLine final : public Link {
 public:
  // The line underneath; none: every call is a NoLink's.
  void wrap(Link& line) { line_ = &line; }
  bool wraps() const { return line_ != &none_; }

  // Telnet on the line (a board's socket, unless /RAW).
  void setTelnet(bool on) {
    telnet_ = on;
    traceLine();
  }
  bool telnet() const { return telnet_; }
  // What the caller's terminal takes; code page 437 until the probe or the
  // command line says otherwise.
  void setEncoding(CallerEncoding encoding);
  CallerEncoding encoding() const { return output_.encoding(); }
  // The caller's terminal answered the RIP question: codes 14 and 15 go as
  // glyphs it draws (the local screen keeps the real ones).
  void setRipTerminal(bool on) { rip_ = on; }
  bool ripTerminal() const { return rip_; }
  // The sysop's trace: the bytes as they go on the wire and come off it,
  // outside the translations.  None: off.
  void attachTrace(TraceSink* trace, Clock& clock) {
    trace_ = trace;
    traceClock_ = &clock;
  }

  int16_t COMOPEN() override { return line_->COMOPEN(); }
  void COMCLOSE() override { line_->COMCLOSE(); }
  void COMPURGE() override;
  bool COMREADY() override;
  uint8_t COMREAD() override;
  bool COMNOCARR() override { return line_->COMNOCARR(); }
  void COMDTR(bool up) override { line_->COMDTR(up); }
  void COMSEND(std::string_view bytes) override;
  bool flush() override {
    if (trace_ != nullptr) trace_->flush();
    return line_->flush();
  }
  int pollFd() const override { return line_->pollFd(); }
  bool carrierEvent() override { return line_->carrierEvent(); }

 private:
  // Telnet or UTF-8 on the line: each byte in and out goes through a filter.
  bool filters() const;
  // Takes what the line underneath has received through the input filters
  // into `keys_`.
  void takeIncoming();
  void traceWire(TraceKind kind, std::string_view bytes) {
    if (trace_ != nullptr) trace_->record(traceClock_->now(), kind, bytes);
  }
  // How the wire's bytes are to be read from here on.
  void traceLine();

  NoLink none_;
  Link* line_ = &none_;
  bool telnet_ = false;
  bool rip_ = false;
  TraceSink* trace_ = nullptr;
  Clock* traceClock_ = nullptr;
  TelnetInput telnetIn_;
  Utf8Input utf8In_;
  Utf8Output output_;
  std::string keys_;  // received and translated, not read yet
  size_t nextKey_ = 0;
  std::string sendBuffer_;  // reused for each translated send
  std::string ripBuffer_;   // reused for the RIP terminal's glyphs, before the rest
  std::string raw_;         // reused for bytes taken from the line underneath
  std::string filtered_;    // reused between the two input filters
};

}  // namespace quorel
