// The caller's line in UTF-8: the door's code-page-437 bytes out as UTF-8,
// and the caller's UTF-8 in as code-page-437 keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/terminal/caller_encoding.h"
#include "door/terminal/escape_tokenizer.h"

namespace quorel {

// The door's bytes as the caller's terminal must get them.  Every byte the
// DOS screen shows as a glyph goes out as the UTF-8 of its glyph; the
// controls the console obeys (BEL, BS, TAB, LF, CR, and NUL, which a
// terminal ignores) and ESC with the whole sequence it starts pass as they
// are.  A sequence may be split across two calls.
//
// Where the console driver and a VT-style terminal would part over a broken
// sequence, the terminal is brought along: the driver ends a sequence at a
// byte of 128-255 or at a control after ESC and shows it, so a CAN (which
// cancels a terminal's sequence) goes before it; the driver shows a glyph
// control met inside a CSI and goes on with the CSI, so the terminal gets
// CAN, the glyph and the CSI begun again.  What goes out in either UTF-8
// form is always well-formed UTF-8, and never holds the byte 255.
class Utf8Output {
 public:
  Utf8Output();

  void setEncoding(CallerEncoding encoding);
  CallerEncoding encoding() const { return encoding_; }
  // Appends the translation of `cp437` to `out` (as they are for kCp437).
  void append(std::string_view cp437, std::string& out);

 private:
  struct Sink;

  void appendUtf8(std::string_view cp437, std::string& out);
  void appendGlyph(uint8_t ch, std::string& out) const {
    out.append(forms_[ch].data(), static_cast<uint8_t>(forms_[ch][3]));
  }

  CallerEncoding encoding_ = CallerEncoding::kCp437;
  // Its kept parameter bytes begin a CSI again; a longer one is not.
  EscapeTokenizer tokenizer_{EscapeTokenizer::Mode::kOutput};
  // Each code's glyph as UTF-8: up to three bytes, and the length last.
  std::array<std::array<char, 4>, 256> forms_{};
};

// The caller's UTF-8 as keys: a sequence becomes the code-page-437 code of
// its character when that is one of codes 128-255, and is dropped otherwise
// (a glyph of the control codes is never typed as a control); ASCII passes
// as it is.  Bytes that are not UTF-8 (a stray continuation, an overlong
// form, a surrogate, a sequence cut short by the next lead byte or by
// ASCII) are dropped; a sequence is never given out in part.  Fed as the
// bytes arrive.
class Utf8Input {
 public:
  void feed(std::string_view in, std::string& out);

 private:
  void finishSequence(std::string& out) const;

  char32_t partial_ = 0;
  uint8_t needed_ = 0;  // continuation bytes still to come
  uint8_t length_ = 0;  // bytes of the sequence being read
};

}  // namespace quorel
