#include "door/output/markup.h"

#include <array>
#include <string_view>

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

constexpr std::string_view kReset = "\x1b[0m";

// How many of each code character a text holds, by colour 9 to 15.
using CodeCounts = std::array<size_t, 7>;

CodeCounts countCodes(const std::string& text) {
  CodeCounts counts{};
  for (const char c : text) {
    const int16_t colour = markupColour(c);
    if (colour >= 0) ++counts[static_cast<size_t>(colour - 9)];
  }
  return counts;
}

}  // namespace

// One pass.  A code character's span closes at the next one of the same
// kind, so of each kind the first pairs with the second, the third with the
// fourth and so on, and only an odd last one is text; spans of different
// kinds may nest or even cross.  Each opening and closing character becomes
// its colour sequences in place, and a prefix is the one or two bytes just
// written before an opening one.
MarkupText expandMarkup(const std::string& text, int16_t fg, int16_t bg, bool blink,
                        bool colourAllowed) {
  const CodeCounts total = countCodes(text);
  CodeCounts seen{};
  const std::string callColour = colourSequence(fg, bg, blink, colourAllowed);

  MarkupText out;
  out.coloured = callColour;
  out.coloured.reserve(callColour.size() + text.size());
  out.plain.reserve(text.size());
  for (const char c : text) {
    int16_t colour = markupColour(c);
    const size_t kind = static_cast<size_t>(colour - 9);
    const bool closes = colour >= 0 && seen[kind] % 2 == 1;
    const bool opens = colour >= 0 && !closes && seen[kind] + 1 < total[kind];
    if (colour >= 0) ++seen[kind];
    if (closes) {
      out.coloured += kReset;
      out.coloured += callColour;
      continue;
    }
    if (!opens) {
      out.coloured += c;
      out.plain += c;
      continue;
    }
    // The coloured text always starts with the call's colour sequence, which
    // ends in "m": there are two bytes before any opening character, and a
    // prefix is never part of a sequence.
    const std::string& s = out.coloured;
    const char last = s[s.size() - 1];
    const char secondLast = s[s.size() - 2];
    bool spanBlinks = false;
    size_t drop = 0;
    if ((secondLast == '%' && last == '*') || (secondLast == '*' && last == '%')) {
      colour -= 8, spanBlinks = true, drop = 2;
    } else if (last == '*') {
      colour -= 8, drop = 1;
    } else if (last == '%') {
      spanBlinks = true, drop = 1;
    }
    out.coloured.resize(out.coloured.size() - drop);
    out.plain.resize(out.plain.size() - drop);
    out.coloured += kReset;
    out.coloured += colourSequence(colour, bg, spanBlinks, colourAllowed);
  }
  return out;
}

}  // namespace quorel
