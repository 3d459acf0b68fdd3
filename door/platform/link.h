// The caller's line.  Three kinds sit behind this interface: the BBS's own
// driver on standard input and output, a serial device, and none at all for
// local play; tests use a fake that records every byte.
#pragma once

#include <string_view>

namespace quorel {

class Link {
 public:
  virtual ~Link() = default;
  // Hands the bytes to the line in one piece.
  virtual void COMSEND(std::string_view bytes) = 0;
};

// Local play: nobody is on the line.
class NoLink final : public Link {
 public:
  void COMSEND(std::string_view) override {}
};

}  // namespace quorel
