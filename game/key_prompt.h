// The game's one-key prompts ("<Any Key>", "<More>", "Play (Y/N)"): the
// prompt in its colour at its place, then one key, which answers at once.
//
//   askOneKey(door, {.fg = 12, .row = 22});              // <Any Key> at 22, 35
//   askOneKey(door, {.text = "<More>", .fg = 9, .row = 23, .col = 37});
#pragma once

#include <cstdint>
#include <string_view>

namespace quorel {
class Door;
}

namespace vexlot {

// How long a one-key prompt waits before it counts as answered.
inline constexpr int32_t kKeyTimeout = 270;  // seconds

struct KeyPrompt {
  std::string_view text = "<Any Key>";  // empty: the key is read at the cursor
  int16_t fg = 7;
  int16_t row = 0;  // 0 keeps the door's row, as DISPTEXT does
  int16_t col = 35;
  int32_t timeout = kKeyTimeout;
};

// The key is in the door's inputLine; a time-out leaves "-1" there.
void askOneKey(quorel::Door& door, const KeyPrompt& prompt);

}  // namespace vexlot
