#include "door/output/markup.h"

#include <vector>

#include "door/output/ansi_colour.h"

namespace quorel {

int16_t markupColour(char ch) {
  switch (ch) {
    case '~':
      return 9;
    case '`':
      return 10;
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    default:
      return -1;
  }
}

namespace {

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

const std::string kReset = "\x1b[0m";

}  // namespace

MarkupText expandMarkup(const std::string& text, int16_t fg, int16_t bg, bool blink,
                        bool colourAllowed) {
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
    next.append(kReset);
    next.append(colourSequence(colour, bg, spanBlinks, colourAllowed));
    next.append(t, open + 1, close);
    next.append(kReset);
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

}  // namespace quorel
