#include "door/terminal/utf8_line.h"

#include "door/terminal/cp437.h"

namespace quorel {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCan = 0x18;  // cancels a sequence a VT-style terminal is reading

// The codes the console acts on (bell, backspace, tab, line feed, carriage
// return) and NUL, which a terminal ignores: they go as they are, and act
// inside a sequence as well.
constexpr bool actsAsControl(uint8_t ch) {
  return ch == 0 || ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13;
}

}  // namespace

// Text and controls in the translation; ESC and each byte of a sequence
// pass as they come.
struct Utf8Output::Sink : EscapeSink {
  const Utf8Output& line;
  std::string& out;
  Sink(const Utf8Output& l, std::string& o) : line(l), out(o) {}

  void text(std::string_view run) {
    // Most of what a door writes is printable ASCII: a run at a time.
    for (size_t at = 0; at < run.size();) {
      size_t end = at;
      while (end < run.size() && static_cast<uint8_t>(run[end]) < 0x7F) ++end;
      out.append(run.data() + at, end - at);
      if (end < run.size()) line.appendGlyph(static_cast<uint8_t>(run[end++]), out);
      at = end;
    }
  }
  void control(uint8_t ch, const EscapeSequence* inside) {
    if (actsAsControl(ch) || (inside && ch == 0x7F)) {
      out += static_cast<char>(ch);  // inside a CSI both obey it (or both ignore DEL) and read on
    } else if (!inside) {
      line.appendGlyph(ch, out);
    } else if (inside->length <= EscapeSequence::kKept) {
      // The driver shows a glyph control and reads on.
      out += kCan;
      line.appendGlyph(ch, out);
      out += kEsc;
      out += '[';
      out += inside->kept();
    }
    // Past what is kept, the glyph is left out: one cell missing is
    // better than the rest of the sequence shown as text.
  }
  // ESC again: the driver starts again at the second one, as a terminal does.
  void held(uint8_t byte) { out += static_cast<char>(byte); }
  void escape(uint8_t byte) { out += static_cast<char>(byte); }
  void sequence(const EscapeSequence& seq) { out += seq.final; }
  // The driver drops the sequence and shows (or obeys) the byte.
  void cut(Held, uint8_t byte) {
    if (byte != kEsc) out += kCan;
  }
};

Utf8Output::Utf8Output() {
  for (int code = 0; code < 256; ++code) {
    std::string form;
    appendCp437AsUtf8(form, static_cast<uint8_t>(code));
    std::array<char, 4>& slot = forms_[code];
    form.copy(slot.data(), 3);
    slot[3] = static_cast<char>(form.size());
  }
}

void Utf8Output::setEncoding(CallerEncoding encoding) {
  // What was being read of a sequence belongs to the other form's stream.
  if (encoding != encoding_) tokenizer_.reset();
  encoding_ = encoding;
}

void Utf8Output::append(std::string_view cp437, std::string& out) {
  switch (encoding_) {
    case CallerEncoding::kCp437:
      out += cp437;
      return;
    case CallerEncoding::kUtf8HighHalf:
      // The board gives each code back to its code-page-437 caller, so the
      // bytes below 128 need no reading at all, sequences or not.
      for (size_t at = 0; at < cp437.size();) {
        size_t run = at;
        while (run < cp437.size() && static_cast<uint8_t>(cp437[run]) < 0x80) ++run;
        out.append(cp437.data() + at, run - at);
        if (run < cp437.size()) appendGlyph(static_cast<uint8_t>(cp437[run++]), out);
        at = run;
      }
      return;
    case CallerEncoding::kUtf8:
      appendUtf8(cp437, out);
      return;
  }
}

void Utf8Output::appendUtf8(std::string_view cp437, std::string& out) {
  out.reserve(out.size() + cp437.size() + cp437.size() / 2);
  Sink sink(*this, out);
  tokenizer_.feed(cp437, sink);
}

void Utf8Input::feed(std::string_view in, std::string& out) {
  for (const char c : in) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      needed_ = 0;  // a sequence cut short is dropped
      out += c;
    } else if (byte < 0xC0) {
      if (needed_ == 0) continue;  // a stray continuation
      partial_ = (partial_ << 6) | (byte & 0x3F);
      if (--needed_ == 0) finishSequence(out);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      partial_ = byte & 0x1F;
      needed_ = 1;
      length_ = 2;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      partial_ = byte & 0x0F;
      needed_ = 2;
      length_ = 3;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      partial_ = byte & 0x07;
      needed_ = 3;
      length_ = 4;
    } else {
      needed_ = 0;  // 0xC0, 0xC1 and 0xF5 up begin no sequence
    }
  }
}

void Utf8Input::finishSequence(std::string& out) const {
  // The least code point each length may carry: below it the form is
  // overlong, a second spelling that could slip past a check.
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t u = partial_;
  if (u < kLeast[length_] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return;
  const auto code = unicodeToCp437(u);
  if (code && *code >= 0x80) out += static_cast<char>(*code);
}

std::string_view encodingLabel(CallerEncoding encoding) {
  switch (encoding) {
    case CallerEncoding::kCp437:
      return "CP437";
    case CallerEncoding::kUtf8:
      return "UTF-8";
    case CallerEncoding::kUtf8HighHalf:
      return "UTF8H";
  }
  return "CP437";
}

}  // namespace quorel
