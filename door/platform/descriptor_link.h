// What the two real kinds of the caller's line have in common: the caller on
// file descriptors, whether the board hands them over on standard input and
// output (StdioLink) or the door opens a serial device (SerialLink).
//
//  - Reads never wait: a look with poll() and a zero time-out, then one
//    read() of what is there into a small buffer.
//  - Sends always finish or give up: a partial write goes on from where it
//    stopped, and a line that takes nothing for the stall limit (30 s) is a
//    lost carrier rather than a door hung in write() for ever.
//  - The carrier is lost, for good, on end of input, an I/O error or a
//    hang-up on the input (EIO, POLLHUP, POLLERR), a failed write (EPIPE,
//    EIO), a modem's DCD going down, and SIGHUP or SIGTERM once
//    installHangupSignals() has made those a hang-up.  Bytes that came in
//    before the end are read first.
//  - A terminal's modes are changed only while the line is open and are put
//    back exactly as found: on close, in the destructor, and before the
//    process ends on a signal (see signal_restore.h).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <sys/types.h>

#include "door/platform/link.h"

struct termios;

namespace quorel {

class DescriptorLink : public Link {
 public:
  // How long a send waits for a line that takes nothing before it counts
  // the carrier as lost.
  static constexpr std::chrono::milliseconds kDefaultStallLimit{30000};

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
  int pollFd() const override;

 protected:
  explicit DescriptorLink(std::chrono::milliseconds stallLimit);

  // Starts using the descriptors.  `outNonBlocking`: `outFd` is the door's
  // own and already non-blocking; otherwise it is shared with the board and
  // made non-blocking only for the length of each write.  When `makeRaw` is
  // given and `inFd` is a terminal, its modes are changed by `makeRaw` and
  // the ones found are kept to be put back.
  void attach(int inFd, int outFd, bool outNonBlocking, void (*makeRaw)(termios&));
  // Stops using the descriptors, which stay open: the terminal's modes and
  // the signal handlers go back as they were.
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
  ssize_t writeOnce(std::string_view bytes);

  std::chrono::milliseconds stallLimit_;
  std::unique_ptr<Kept> kept_;
  int inFd_ = -1;
  int outFd_ = -1;
  bool inIsTerminal_ = false;
  bool outShared_ = false;
  std::array<uint8_t, 4096> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace quorel
