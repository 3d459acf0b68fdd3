#include "door/output/ansi_colour.h"

namespace quorel {

namespace {

constexpr const char* kForeground[16] = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;",  // black, blue, green, cyan
    "[0;31;", "[0;35;", "[0;33;", "[0;37;",  // red, magenta, brown, light grey
    "[1;30;", "[1;34;", "[1;32;", "[1;36;",  // their bright twins
    "[1;31;", "[1;35;", "[1;33;", "[1;37;",
};

constexpr const char* kBackground[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};

}  // namespace

ColourParts ansiColour(int16_t fg, int16_t bg, bool colourAllowed) {
  if (!colourAllowed) return {"\x1b[1;37;", "40m"};
  const char* fgPart = (fg >= 0 && fg <= 15) ? kForeground[fg] : kForeground[15];
  const char* bgPart = (bg >= 0 && bg <= 7) ? kBackground[bg] : kBackground[0];
  return {std::string("\x1b") + fgPart, bgPart};
}

std::string colourSequence(int16_t fg, int16_t bg, bool blink, bool colourAllowed) {
  const ColourParts parts = ansiColour(fg, bg, colourAllowed);
  std::string seq = parts.both();
  if (!blink) return seq;
  // Positions 13 and 3 (counting from 1) are the intensity digit of the
  // second and of the first copy of the sequence.
  if (fg > 7) {
    seq += parts.both();
    seq[12] = '5';
  } else {
    seq[2] = '5';
  }
  return seq;
}

}  // namespace quorel
