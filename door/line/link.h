// The caller's line.  Three kinds sit behind this interface: the BBS's own
// driver on standard input and output ("/FD"), a serial device, and none at
// all for local play; tests use a fake that records every byte.
//
// A line notices a lost carrier by itself (end of input, a hang-up, an I/O
// error, a broken pipe, SIGHUP or SIGTERM) and keeps it: COMNOCARR() answers
// from then on, and carrierEvent() says so once, so that the door can react
// between two of its steps.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorel {

// What COMOPEN leaves in portStatus when the line is usable through the
// BBS's driver.
inline constexpr int16_t kFossilSignature = 0x1954;

class Link {
 public:
  virtual ~Link() = default;
  // Opens the line; returns the driver's answer for portStatus.
  virtual int16_t COMOPEN() = 0;
  virtual void COMCLOSE() = 0;
  // Discards what has been received and not read yet.
  virtual void COMPURGE() = 0;
  // A received byte is waiting.
  virtual bool COMREADY() = 0;
  // The next received byte; 0 at once when nothing is waiting. Never waits.
  virtual uint8_t COMREAD() = 0;
  // The carrier is gone.
  virtual bool COMNOCARR() = 0;
  // Drops (false) or raises (true) the modem's DTR line.
  virtual void COMDTR(bool up) = 0;
  // Hands the bytes to the line, after those of the sends before.  A line
  // may hold them to send a burst at once: they are on their way once
  // flush() has been called, or when the line is closed.
  virtual void COMSEND(std::string_view bytes) = 0;
  // Sends what COMSEND holds; the door calls it before it waits, so that
  // nothing it wrote is held back while the caller watches.  False when the
  // sending found the carrier lost: the wait that follows must not sleep
  // through it.  A line that sends every piece at once holds nothing.
  virtual bool flush() { return true; }

  // The descriptor to wait on for input, or -1.
  virtual int pollFd() const { return -1; }
  // True once, the first time it is asked after the line noticed its carrier
  // was lost.
  virtual bool carrierEvent() {
    if (!lossNoticed_ || lossReported_) return false;
    lossReported_ = true;
    return true;
  }

 protected:
  void noticeCarrierLoss() { lossNoticed_ = true; }
  bool carrierLossNoticed() const { return lossNoticed_; }

 private:
  bool lossNoticed_ = false;
  bool lossReported_ = false;
};

// Local play: nobody is on the line, and nothing can be lost.
class NoLink final : public Link {
 public:
  int16_t COMOPEN() override { return 0; }
  void COMCLOSE() override {}
  void COMPURGE() override {}
  bool COMREADY() override { return false; }
  uint8_t COMREAD() override { return 0; }
  bool COMNOCARR() override { return false; }
  void COMDTR(bool) override {}
  void COMSEND(std::string_view) override {}
};

}  // namespace quorel
