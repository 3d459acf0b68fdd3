// The markup expander as it was before it became one pass: it rebuilt the
// whole text for every span it found, quadratic in the text's length, but
// each step is easy to check by hand.  The tests and the fuzz target hold
// the fast expander to its output byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "door/output/ansi_colour.h"
#include "door/output/markup.h"

namespace quorel::testing {

// The text being expanded, with a mark on each byte that the caller sees;
// inserted colour sequences are unmarked.
struct MarkedText {
  std::string bytes;
  std::vector<bool> visible;

  void append(const std::string& seq) {
    bytes += seq;
    visible.insert(visible.end(), seq.size(), false);
  }
  void append(const MarkedText& from, size_t begin, size_t end) {
    bytes.append(from.bytes, begin, end - begin);
    visible.insert(visible.end(), from.visible.begin() + static_cast<std::ptrdiff_t>(begin),
                   from.visible.begin() + static_cast<std::ptrdiff_t>(end));
  }
};

inline MarkupText referenceExpandMarkup(const std::string& text, int16_t fg, int16_t bg, bool blink,
                                        bool colourAllowed) {
  const std::string reset = "\x1b[0m";
  MarkedText t;
  t.append(colourSequence(fg, bg, blink, colourAllowed));
  t.bytes += text;
  t.visible.insert(t.visible.end(), text.size(), true);

  size_t pos = 0;
  while (pos < t.bytes.size()) {
    const char code = t.bytes[pos];
    int16_t colour = markupColour(code);
    const size_t close = colour < 0 ? std::string::npos : t.bytes.find(code, pos + 1);
    if (close == std::string::npos) {
      ++pos;
      continue;
    }
    const size_t open = pos;
    bool spanBlinks = false;
    size_t drop = 0;
    const auto before = [&](size_t back) { return t.bytes[open - back]; };
    if (open >= 2 &&
        ((before(2) == '%' && before(1) == '*') || (before(2) == '*' && before(1) == '%'))) {
      colour -= 8, spanBlinks = true, drop = 2;
    } else if (open >= 1 && before(1) == '*') {
      colour -= 8, drop = 1;
    } else if (open >= 1 && before(1) == '%') {
      spanBlinks = true, drop = 1;
    }

    MarkedText next;
    next.append(t, 0, open - drop);
    next.append(reset);
    next.append(colourSequence(colour, bg, spanBlinks, colourAllowed));
    next.append(t, open + 1, close);
    next.append(reset);
    next.append(colourSequence(fg, bg, blink, colourAllowed));
    next.append(t, close + 1, t.bytes.size());
    t = std::move(next);
    // Scanning goes on just after where the span opened, which now lies in
    // the inserted sequences, so spans inside this one are found too.
    pos = open + 1;
  }

  MarkupText out;
  out.coloured = std::move(t.bytes);
  for (size_t i = 0; i < out.coloured.size(); ++i) {
    if (t.visible[i]) out.plain += out.coloured[i];
  }
  return out;
}

}  // namespace quorel::testing
