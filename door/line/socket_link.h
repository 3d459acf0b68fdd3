// The caller on a TCP socket the board has left open in the door (DOOR32.SYS
// comm type 2 and its handle: Mystic, Talisman, Synchronet's socket doors).
//
// The socket is the board's: the door never closes it, and it is
// non-blocking only while the line is open (see DescriptorLink).  The peer
// closing or resetting the connection is a lost carrier, found by the same
// look as a terminal's hang-up; SIGHUP and SIGTERM still are one.  Dropping
// DTR, the door's hang-up, shuts the connection down.
#pragma once

#include <string>

#include "door/line/descriptor_link.h"

namespace quorel {

// What keeps `fd` from being the caller's socket, in words for the sysop
// ("is not open", "is a regular file, not a socket", "is a datagram socket",
// "is not connected"); empty when it is a connected stream socket.
std::string socketHandleProblem(int fd);

class SocketLink final : public DescriptorLink {
 public:
  explicit SocketLink(int fd, std::chrono::milliseconds stallLimit = kDefaultStallLimit);
  ~SocketLink() override;

  // kFossilSignature when `fd` is a connected stream socket; otherwise 0,
  // and the line stays closed.  Opened again after the connection was reset
  // (it has no peer then), the line opens with its carrier lost.
  int16_t COMOPEN() override;
  void COMCLOSE() override;
  // Down (false): the connection is shut down both ways, as a modem hangs
  // up when DTR drops.
  void COMDTR(bool up) override;

 private:
  int fd_;
  bool opened_ = false;  // has been open: connected then
};

}  // namespace quorel
