// The caller on standard input and output: the board's own driver ("/FD",
// FOSSIL mode).
//
// Linux boards (Synchronet, ENiGMA½, WWIV, Mystic) run a native door with
// the caller on a pseudo-terminal as its standard input and output, and
// hand it over in whatever state they keep it: WWIV's is cooked, with ISTRIP
// on and its control characters moved.  While the line is open a terminal
// on the input is fully raw, as cfmakeraw sets it (no echo, no line editing,
// no signal or flow-control keys, no CR/LF translation either way, no 8th
// bit stripped), and it goes back as it was found on every way out (see
// DescriptorLink).  A pipe or a socket is used as it is.
//
// The descriptors are the board's: they are never closed, and the output is
// non-blocking only while the line is open.  A pseudo-terminal has no modem
// lines, so DTR is not there to drop.
#pragma once

#include <unistd.h>

#include <string>

#include "door/line/descriptor_link.h"

namespace quorel {

// What keeps `fd` from being a caller's serial line a board left open in the
// door (DOOR32.SYS comm type 1), in words for the sysop ("is not open", "is
// not a terminal"); empty when it is an open terminal.
std::string terminalHandleProblem(int fd);

// What keeps standard input and output from carrying a caller, in words for
// the sysop ("standard input is /dev/null, not a terminal"); empty when each
// is an open terminal, pipe or socket.  A board passes its caller on one of
// those; a character device that is no terminal or a plain file never is.
std::string standardIoProblem(int inFd = STDIN_FILENO, int outFd = STDOUT_FILENO);

class StdioLink final : public DescriptorLink {
 public:
  explicit StdioLink(int inFd = STDIN_FILENO, int outFd = STDOUT_FILENO,
                     std::chrono::milliseconds stallLimit = kDefaultStallLimit);
  ~StdioLink() override;

  // kFossilSignature when the input can be read and the output written;
  // otherwise 0, and the line stays closed.
  int16_t COMOPEN() override;
  void COMCLOSE() override;
  void COMDTR(bool) override {}

 private:
  int boardIn_;
  int boardOut_;
};

}  // namespace quorel
