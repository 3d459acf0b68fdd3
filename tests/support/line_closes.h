// Every way the door gives a line back, for the tests that the board gets
// its descriptor as it was found whichever way the line ends: each case
// closes an open line its way (the destructor's is left to the test).
#pragma once

#include <functional>

#include "door/line/link.h"

namespace quorel::testing {

enum class LineClose {
  kComClose,           // COMCLOSE
  kDestructor,         // nothing here: the test drops the link
  kAfterASecondOpen,   // COMOPEN again, then COMCLOSE
  kAfterALineRefresh,  // COMCLOSE, COMOPEN (the line refresh), COMCLOSE
  kAfterDroppingDtr,   // the door's hang-up, then COMCLOSE
};

struct LineCloseCase {
  const char* name;
  LineClose how;
};

// Closes the open `link` as `how` says; `stillOpen` is checked wherever the
// line is open again or still open on the way.
inline void closeLine(Link& link, LineClose how, const std::function<void()>& stillOpen = {}) {
  const auto check = [&stillOpen] {
    if (stillOpen) stillOpen();
  };
  switch (how) {
    case LineClose::kComClose:
      link.COMCLOSE();
      break;
    case LineClose::kDestructor:
      break;
    case LineClose::kAfterASecondOpen:
      link.COMOPEN();
      link.COMCLOSE();
      break;
    case LineClose::kAfterALineRefresh:
      link.COMCLOSE();
      link.COMOPEN();
      check();
      link.COMCLOSE();
      break;
    case LineClose::kAfterDroppingDtr:
      link.COMDTR(false);
      check();
      link.COMCLOSE();
      break;
  }
}

}  // namespace quorel::testing
