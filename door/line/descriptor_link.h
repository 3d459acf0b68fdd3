// What the real kinds of the caller's line have in common: the caller on
// file descriptors, whether the board hands them over on standard input and
// output (StdioLink) or as a connected socket (SocketLink), or the door opens
// a serial device (SerialLink).
//
//  - Reads never wait.  The door's wait is its look at the line: given the
//    waiter's record (answerLooksFrom), the first look after a wait takes
//    what the wait saw, and reads only when it saw something.  A read that
//    came back short has emptied the line, so COMREADY finds nothing after
//    it until the next wait, which is the next look at the kernel; a flush
//    (the door is about to wait or pause), a purge, an open and a close
//    forget both.  Any other look (COMNOCARR's, a purge's) polls with a
//    zero time-out first.
//  - Sends are collected into bursts: COMSEND holds the bytes, and they go
//    out in one write when the door flushes before it waits and when the
//    line is closed, however long the burst.  Only a terminal's output also
//    goes out as soon as a pseudo-terminal's read is full (4 KB), short of
//    the character its last bytes begin: a board on the other side of one
//    (ENiGMA½) decodes each read on its own, and one write of more would be
//    read in two pieces cut anywhere.  The output is made
//    non-blocking once, when the line opens, and put back when it closes.
//  - A TCP socket's output has Nagle's algorithm off (TCP_NODELAY) while the
//    line is open, so that a burst never waits for the caller's delayed
//    acknowledgement of the one before; the board's setting goes back as
//    found when the line closes.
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
#include <optional>
#include <string>
#include <string_view>

#include "door/line/link.h"
#include "door/os/input_waiter.h"

struct termios;

namespace quorel {

class DescriptorLink : public Link {
 public:
  // How long a send waits for a line that takes nothing before it counts
  // the carrier as lost.
  static constexpr std::chrono::milliseconds kDefaultStallLimit{30000};
  // What a pseudo-terminal hands on in one read, and so what COMSEND holds
  // at most before it writes to a terminal.
  static constexpr size_t kTerminalBurst = 4096;
  // The most COMSEND holds for any other line: far more than any screen.
  static constexpr size_t kLongestBurst = 256 * 1024;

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

  // The looks after a wait take what it saw in `record` (the real waiter's)
  // rather than polling again; none: every look polls.
  void answerLooksFrom(const WaitRecord* record) { waited_.follow(record); }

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
  // `shortReadAnswers`: a read that came back short since the last wait
  // answers for the look (the pass's looks, COMREADY).
  void fill(bool shortReadAnswers);
  // What a look at the input finds now: the last wait's answer when it has
  // one, else a poll with a zero time-out; nothing when nothing has come.
  std::optional<short> look(bool shortReadAnswers);
  // The next look asks the kernel.
  void forgetLooks();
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
  WaitAnswers waited_;
  bool drained_ = false;  // read or purged empty since the last wait
  std::string burst_;     // what COMSEND holds
  size_t burstLimit_ = kLongestBurst;
};

}  // namespace quorel
