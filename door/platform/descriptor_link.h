// What the real kinds of the caller's line have in common: the caller on
// file descriptors, whether the board hands them over on standard input and
// output (StdioLink) or as a connected socket (SocketLink), or the door opens
// a serial device (SerialLink).
//
//  - Reads never wait: a look with poll() and a zero time-out, then one
//    read() of what is there into a small buffer.
//  - Sends are collected into bursts: COMSEND holds the bytes, and they go
//    out in one write when the door flushes before it waits, when the
//    buffer is full, and when the line is closed.  The output is made
//    non-blocking once, when the line opens, and put back when it closes.
//  - Sends always finish or give up: a partial write goes on from where it
//    stopped, and a line that takes nothing for the stall limit (30 s) is a
//    lost carrier rather than a door hung in write() for ever.
//  - The carrier is lost, for good, on end of input, an I/O error, a reset
//    connection or a hang-up on the input (EIO, ECONNRESET, POLLHUP,
//    POLLERR, POLLRDHUP), a failed write (EPIPE, ECONNRESET, EIO), a modem's
//    DCD going down, and SIGHUP or SIGTERM once installHangupSignals() has
//    made those a hang-up.  Bytes that came in before the end are read
//    first; bytes sent before it are still tried, but a line known to be
//    gone is never waited on.
//  - A terminal's modes and the output's flags are changed only while the
//    line is open and are put back exactly as found: on close, in the
//    destructor, and before the process ends on a signal (see
//    signal_restore.h).  Held bytes go out before, in the line's own modes.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "door/platform/link.h"

struct termios;

namespace quorel {

class DescriptorLink : public Link {
 public:
  // How long a send waits for a line that takes nothing before it counts
  // the carrier as lost.
  static constexpr std::chrono::milliseconds kDefaultStallLimit{30000};
  // The most COMSEND holds before it writes: a few screenfuls of text, and
  // no more than a pseudo-terminal takes in one write.
  static constexpr size_t kBurstSize = 4096;

  ~DescriptorLink() override;
  DescriptorLink(const DescriptorLink&) = delete;
  DescriptorLink& operator=(const DescriptorLink&) = delete;

  void COMPURGE() override;
  bool COMREADY() override;
  uint8_t COMREAD() override;
  // False while the line is not open, as a port that was never opened has
  // no carrier to lose; a loss noticed before a close is reported again
  // after the next open.
  bool COMNOCARR() override;
  void COMSEND(std::string_view bytes) override;
  bool flush() override;
  int pollFd() const override;

 protected:
  explicit DescriptorLink(std::chrono::milliseconds stallLimit);

  // Starts using the descriptors.  `outNonBlocking`: `outFd` is the door's
  // own and already non-blocking; otherwise it is the board's, made
  // non-blocking until detach() and its flags kept to be put back.  When
  // `makeRaw` is given and `inFd` is a terminal, its modes are changed by
  // `makeRaw` and the ones found are kept to be put back.
  void attach(int inFd, int outFd, bool outNonBlocking, void (*makeRaw)(termios&));
  // Sends what is held, then stops using the descriptors, which stay open:
  // the terminal's modes, the output's flags and the signal handlers go
  // back as they were.
  void detach();
  bool attached() const { return inFd_ >= 0; }

  // The modem's carrier line (DCD), for a line that has one.
  virtual bool carrierDetected() { return true; }

 private:
  struct Kept;

  // Notices a hang-up signal or a dropped DCD; true once the carrier is lost.
  bool carrierGone();
  // Reads what has arrived when the buffer is empty, never waiting.
  void fill();
  // Writes what a full burst holds but for its last character; false once
  // the carrier is lost.
  bool sendFullBurst();
  // Writes all of `bytes` under the stall limit; false once the carrier is
  // lost.
  bool sendAll(std::string_view bytes);

  std::chrono::milliseconds stallLimit_;
  std::unique_ptr<Kept> kept_;
  int inFd_ = -1;
  int outFd_ = -1;
  bool inIsTerminal_ = false;
  std::array<uint8_t, 4096> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
  std::array<char, kBurstSize> burst_{};  // what COMSEND holds
  size_t held_ = 0;
};

}  // namespace quorel
