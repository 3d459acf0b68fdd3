// Arbitrary text through the colour-markup expander.  The first three bytes
// choose the call's foreground, background, blink and colour switch (the
// colours may be out of range or negative); the rest is the text.  Checks:
// the visible text is the input with characters taken out (never added or
// reordered), it holds an escape only if the input did, and the coloured
// text with its colour sequences taken out is the visible text; and both
// are byte for byte what the step-by-step expander it replaced makes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/output/markup.h"
#include "tests/door/output/markup_reference.h"

namespace {

// The old expander is quadratic: past this it would slow the fuzzing down
// more than longer texts find.
constexpr size_t kLongestCompared = 1024;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "markup_fuzz: %s\n", what);
  std::abort();
}

bool isSubsequence(const std::string& part, const std::string& whole) {
  size_t at = 0;
  for (const char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

// Takes out every ESC [ digits-and-semicolons m.
std::string withoutColourSequences(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
        ++end;
      }
      if (end < text.size() && text[end] == 'm') {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  const auto fg = static_cast<int16_t>(static_cast<int8_t>(data[0]));
  const auto bg = static_cast<int16_t>(static_cast<int8_t>(data[1]));
  const bool blink = (data[2] & 1) != 0;
  const bool colourAllowed = (data[2] & 2) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);

  const quorel::MarkupText out = quorel::expandMarkup(text, fg, bg, blink, colourAllowed);

  require(isSubsequence(out.plain, text), "the visible text is not the input less some characters");
  const bool inputHasEscape = text.find('\x1b') != std::string::npos;
  require(inputHasEscape || out.plain.find('\x1b') == std::string::npos,
          "an escape in the visible text that the input did not have");
  // An escape of the input's own could run into an inserted sequence, so the
  // last check holds only for text without one.
  if (!inputHasEscape) {
    require(withoutColourSequences(out.coloured) == out.plain,
            "the coloured text is not the visible text plus colour sequences");
  }
  if (text.size() <= kLongestCompared) {
    const quorel::MarkupText was =
        quorel::testing::referenceExpandMarkup(text, fg, bg, blink, colourAllowed);
    require(out.coloured == was.coloured, "the coloured text differs from the old expander's");
    require(out.plain == was.plain, "the visible text differs from the old expander's");
  }
  return 0;
}
