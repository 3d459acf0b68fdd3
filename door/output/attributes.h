// Text-mode attributes from colour numbers and back.  A foreground of 16 or
// more carries the blink bit.
#pragma once

#include <cstdint>

namespace quorel {

constexpr int16_t MAKEATTR(int16_t fg, int16_t bg) {
  return static_cast<int16_t>(bg * 16 + (fg & 15) + ((fg & 16) ? 128 : 0));
}

struct ColourPair {
  int16_t fg;
  int16_t bg;
  friend constexpr bool operator==(const ColourPair&, const ColourPair&) = default;
};

constexpr ColourPair SPLITATTR(int16_t attr) {
  return {static_cast<int16_t>((attr & 15) + ((attr & 128) ? 16 : 0)),
          static_cast<int16_t>((attr / 16) & 7)};
}

}  // namespace quorel
