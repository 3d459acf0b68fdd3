#include "door/line/serial_link.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "door/os/errors.h"

namespace quorel {

namespace {

// Bytes in and out unchanged, as cfmakeraw has them, but with the flow
// control and the carrier a modem line needs.  The character format is left
// as the board set it, like the speed: a port opened with data bits, parity
// and speed 0 keeps the line's own.
void makeRaw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IUCLC | IXANY | IMAXBEL);
  t.c_iflag |= IXON | IXOFF;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CRTSCTS | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);  // DCD counts: its drop hangs the line up
  // The board may have moved the flow-control characters; a modem uses
  // these two.
  t.c_cc[VSTART] = 0x11;  // XON, Ctrl-Q
  t.c_cc[VSTOP] = 0x13;   // XOFF, Ctrl-S
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

std::string portName(int comPort) {
  return "COM" + std::to_string(comPort);
}

}  // namespace

std::string serialDevicePath(int comPort, const EnvironmentLookup& environment) {
  if (comPort < 1) return {};
  const char* named = environment ? environment(portName(comPort).c_str()) : nullptr;
  if (named != nullptr && *named != '\0') return named;
  return "/dev/ttyS" + std::to_string(comPort - 1);
}

SerialLink::SerialLink(int comPort, const EnvironmentLookup& environment,
                       std::chrono::milliseconds stallLimit)
    : DescriptorLink(stallLimit),
      comPort_(comPort),
      device_(serialDevicePath(comPort, environment)) {}

SerialLink::~SerialLink() {
  COMCLOSE();
}

int16_t SerialLink::COMOPEN() {
  if (fd_ >= 0) return 0;
  if (device_.empty()) {
    throw RunError(kDeviceUnavailable, 0, "there is no serial port " + portName(comPort_));
  }
  // O_NONBLOCK: a port whose modem has no carrier would otherwise hold the
  // open until DCD came up.
  const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    throw RunError(
        err == EACCES || err == EPERM ? kPermissionDenied : kDeviceUnavailable, 0,
        "cannot open " + device_ + " for " + portName(comPort_) + ": " + std::strerror(err));
  }
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) {
    const int err = errno;
    ::close(fd);
    throw RunError(kDeviceUnavailable, 0,
                   "cannot use " + device_ + " for " + portName(comPort_) +
                       ", it is not a serial device: " + std::strerror(err));
  }
  fd_ = fd;
  attach(fd_, fd_, true, makeRaw);
  return 0;
}

void SerialLink::COMCLOSE() {
  if (fd_ < 0) return;
  detach();
  ::close(fd_);
  fd_ = -1;
}

void SerialLink::COMDTR(bool up) {
  if (fd_ < 0) return;
  flush();
  int dtr = TIOCM_DTR;
  ::ioctl(fd_, up ? TIOCMBIS : TIOCMBIC, &dtr);
}

bool SerialLink::carrierDetected() {
  int lines = 0;
  if (::ioctl(fd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_CAR) != 0;
  // No modem lines (a pseudo-terminal): the carrier is there while the
  // other end is open, which poll() and read() tell.  Any other failure is
  // a device that has gone (a USB adapter pulled out).
  return errno == ENOTTY || errno == EINVAL;
}

}  // namespace quorel
