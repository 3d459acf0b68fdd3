// The caller on a serial device the door opens itself (UART mode).
//
// Port n is /dev/ttyS<n-1>, or the device that the environment variable
// COM<n> names (COM1=/dev/ttyUSB0).  While open the device is raw, with
// RTS/CTS and XON/XOFF flow control and the modem's DCD watched (CLOCAL
// off); its speed, character size, parity and stop bits stay as the board
// set them.  The carrier is DCD; a device without modem lines (a
// pseudo-terminal) has carrier while its other end is open.  The descriptor
// stays non-blocking: with CLOCAL off and no DCD some drivers would hold a
// read or the open itself.
#pragma once

#include <string>

#include "door/line/descriptor_link.h"
#include "door/os/environment_lookup.h"

namespace quorel {

// The device of port `comPort` (1, 2 ...): COM<n> when set and not empty,
// else /dev/ttyS<n-1>; empty for a port below 1.
std::string serialDevicePath(int comPort, const EnvironmentLookup& environment);

class SerialLink final : public DescriptorLink {
 public:
  explicit SerialLink(int comPort, const EnvironmentLookup& environment = processEnvironment(),
                      std::chrono::milliseconds stallLimit = kDefaultStallLimit);
  ~SerialLink() override;

  // Opens the device.  A device that cannot be opened, or is no terminal,
  // throws RunError (kPermissionDenied when access is refused, else
  // kDeviceUnavailable) naming it and the port; the open never waits for
  // DCD.  Returns 0: no FOSSIL driver answers in this mode.
  int16_t COMOPEN() override;
  // Puts the device's modes back and closes it.
  void COMCLOSE() override;
  // Raises or drops DTR; nothing on a device without modem lines.  What was
  // sent goes out first: a drop hangs the caller up.
  void COMDTR(bool up) override;

  const std::string& device() const { return device_; }

 protected:
  bool carrierDetected() override;

 private:
  int comPort_;
  std::string device_;
  int fd_ = -1;
};

}  // namespace quorel
