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

// Goes out as it is in the text: printable ASCII and the acting controls.
constexpr bool passesAsItIs(uint8_t ch) {
  return (ch >= 0x20 && ch < 0x7F) || actsAsControl(ch);
}

}  // namespace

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
  if (encoding != encoding_) state_ = State::kText;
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
  for (size_t at = 0; at < cp437.size(); ++at) {
    const auto ch = static_cast<uint8_t>(cp437[at]);
    switch (state_) {
      case State::kText: {
        // Most of what a door writes is plain text: take it a run at a time.
        size_t run = at;
        while (run < cp437.size() && passesAsItIs(static_cast<uint8_t>(cp437[run]))) ++run;
        if (run > at) {
          out.append(cp437.data() + at, run - at);
          at = run - 1;
        } else if (ch == kEsc) {
          out += kEsc;
          state_ = State::kEscape;
        } else {
          appendGlyph(ch, out);
        }
        break;
      }
      case State::kEscape:
        if (ch == '[') {
          out += '[';
          state_ = State::kCsi;
          csiLength_ = 0;
        } else if (ch == kEsc) {
          out += kEsc;  // the driver starts again at the second one, as a terminal does
        } else if (ch >= 0x20 && ch < 0x7F) {
          out += static_cast<char>(ch);
          state_ = State::kText;
        } else {
          // The driver drops the escape and shows (or obeys) the byte.
          out += kCan;
          state_ = State::kText;
          if (passesAsItIs(ch)) {
            out += static_cast<char>(ch);
          } else {
            appendGlyph(ch, out);
          }
        }
        break;
      case State::kCsi:
        if (ch >= 0x40 && ch <= 0x7E) {
          out += static_cast<char>(ch);
          state_ = State::kText;
        } else if (ch >= 0x20 && ch <= 0x3F) {
          out += static_cast<char>(ch);
          if (csiLength_ < kCsiKept) {
            csi_[csiLength_++] = static_cast<char>(ch);
          } else {
            csiLength_ = kCsiKept + 1;
          }
        } else if (ch == kEsc) {
          out += kEsc;
          state_ = State::kEscape;
        } else if (actsAsControl(ch) || ch == 0x7F) {
          out += static_cast<char>(ch);  // both obey it (or both ignore DEL) and read on
        } else if (ch >= 0x80) {
          // The driver ends the sequence here and shows the byte.
          out += kCan;
          appendGlyph(ch, out);
          state_ = State::kText;
        } else if (csiLength_ <= kCsiKept) {
          // The driver shows a glyph control and reads on.
          out += kCan;
          appendGlyph(ch, out);
          out += kEsc;
          out += '[';
          out.append(csi_.data(), csiLength_);
        }
        // Past what is kept, the glyph is left out: one cell missing is
        // better than the rest of the sequence shown as text.
        break;
    }
  }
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
