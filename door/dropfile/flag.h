// A 16-bit flag that keeps the value its own convention gives "yes".
//
// Some of the door's flags say yes with -1 (ansiMode, colorMode,
// localDisplay, the printer, page-bell and alarm flags), others with 1
// (localMode, carrierLost, isSysop, fossilMode, ripMode).  The drop-file
// writers and the door's own tests look at the exact value, so a flag is
// never a bool: it holds whatever was stored, and says yes only to its own
// yes-value.
#pragma once

#include <cstdint>

namespace quorel {

template <int16_t Yes>
struct Flag {
  static constexpr int16_t kYes = Yes;
  int16_t value = 0;

  constexpr bool isYes() const { return value == Yes; }
  constexpr void set(bool yes) { value = yes ? Yes : int16_t{0}; }
  friend constexpr bool operator==(const Flag&, const Flag&) = default;
};

using TrueFlag = Flag<-1>;  // yes is -1, BASIC's true
using OneFlag = Flag<1>;    // yes is 1

}  // namespace quorel
