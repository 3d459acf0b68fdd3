#include "door/terminal/key_decoder.h"

#include <cstdint>
#include <utility>

#include "door/terminal/cp437.h"

namespace quorel {

namespace {

// The PC keyboard's scan codes of the extended keys the door knows.
constexpr char kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
               kF9 = 67, kF10 = 68;
constexpr char kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
               kPgDn = 81, kInsert = 82, kDelete = 83;
constexpr char kAltX = 45, kAltN = 49;

// Keys named by the last byte of a CSI (ESC [) or SS3 (ESC O) sequence.
// Modifiers ride in the parameters (ESC [1;5A is Ctrl-Up) and are dropped.
struct FinalKey {
  char final;
  char scan;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', kUp},     // CSI in normal cursor mode, SS3 in application mode
    {'B', kDown},   //
    {'C', kRight},  //
    {'D', kLeft},   //
    {'H', kHome},   // xterm; tmux and screen send ESC [1~
    {'F', kEnd},    //
    {'P', kF1},     // SS3 P to S: xterm's F1 to F4; CSI 1;2P with a modifier
    {'Q', kF2},     //
    {'R', kF3},     //
    {'S', kF4},     //
};

// Keys of the form ESC [ number ~, by the number.
struct NumberKey {
  int number;
  char scan;
};
constexpr NumberKey kTildeKeys[] = {
    {1, kHome},    // tmux, screen, the Linux console
    {2, kInsert},  //
    {3, kDelete},  //
    {4, kEnd},     // tmux, screen, the Linux console
    {5, kPgUp},    //
    {6, kPgDn},    //
    {7, kHome},    // rxvt
    {8, kEnd},     // rxvt
    {11, kF1},     // rxvt and old xterm; newer ones send SS3 P to S
    {12, kF2},     //
    {13, kF3},     //
    {14, kF4},     //
    {15, kF5},     // 16 is skipped, as on the VT220
    {17, kF6},     //
    {18, kF7},     //
    {19, kF8},     //
    {20, kF9},     //
    {21, kF10},    // 23 and 24 are F11 and F12, which the door has no use for
};

// The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
constexpr char kConsoleFunctionKeys[] = {kF1, kF2, kF3, kF4, kF5};

// No key sends more parameter bytes than this ("1;5" and the like); a longer
// sequence is kept count of only to be swallowed.
constexpr size_t kMaxParams = 16;

std::string extended(char scan) {
  return std::string{'\0', scan};
}

}  // namespace

// What the tokenizer found, as keys.  Bytes outside sequences are keys, or
// the bytes of a character typed in UTF-8.
struct KeyDecoder::Sink : EscapeSink {
  KeyDecoder& d;
  explicit Sink(KeyDecoder& decoder) : d(decoder) {}

  void text(std::string_view run) {
    if (std::exchange(d.swallowNext_, false)) run.remove_prefix(1);
    for (const char c : run) d.takeUtf8(static_cast<unsigned char>(c));
  }
  void control(uint8_t byte, const EscapeSequence*) {
    if (std::exchange(d.swallowNext_, false)) return;
    d.takeUtf8(byte);
  }
  void held(uint8_t byte) {
    if (byte != 0x1B) return;
    // An ESC cuts short a character being typed, and ends what a CR began.
    d.continuations_ = 0;
    d.afterCr_ = false;
  }
  void escape(uint8_t byte) {
    if (byte == 'x' || byte == 'X') {
      d.emit(extended(kAltX));  // the meta key sends ESC before the letter
    } else if (byte == 'n' || byte == 'N') {
      d.emit(extended(kAltN));
    }
    // Any other Alt key has no meaning to the door and is swallowed.
  }
  void cut(Held held, uint8_t byte) {
    if (held != Held::kEscape) return;  // a sequence cut short is dropped
    if (byte == 0x1B) {
      // Escape pressed twice: the first one is complete, the second waits.
      d.emit("\x1b");
    } else {
      d.swallowNext_ = true;  // Alt and a control or an 8-bit byte
    }
  }
  void consoleKey(uint8_t byte) {
    if (byte >= 'A' && byte <= 'E') d.emit(extended(kConsoleFunctionKeys[byte - 'A']));
  }
  void sequence(const EscapeSequence& seq) { d.finishSequence(seq); }
};

void KeyDecoder::feed(std::string_view bytes, Time now) {
  if (bytes.empty()) return;
  if (holding() && now >= heldSince_ + escapeWait_) decideHeld();
  Sink sink(*this);
  tokenizer_.feed(bytes, sink);
  heldSince_ = now;
}

std::string KeyDecoder::next(Time now) {
  if (keys_.empty() && holding() && now >= heldSince_ + escapeWait_) decideHeld();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<KeyDecoder::Time> KeyDecoder::deadline() const {
  if (!holding()) return std::nullopt;
  return heldSince_ + escapeWait_;
}

void KeyDecoder::decideHeld() {
  // Only an ESC with nothing after it is a key; the start of a sequence or
  // of a character that never finished is dropped.
  if (tokenizer_.holding() && tokenizer_.heldKind() == EscapeTokenizer::Held::kEscape) emit("\x1b");
  tokenizer_.reset();
  continuations_ = 0;
}

void KeyDecoder::takeUtf8(unsigned char byte) {
  if (continuations_ == 0) {
    takeInGround(byte);
    return;
  }
  if ((byte & 0xC0) != 0x80) {
    // The character was cut short; the byte starts something new.
    continuations_ = 0;
    takeInGround(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--continuations_ > 0) return;
  if (codePoint_ < smallest_) return;  // an overlong form
  // The glyphs of codes below 128 are those of control codes and of DEL
  // (a smiling face is code 1, a house 127): typed, they would arrive as
  // Ctrl-A or Backspace.  They are dropped with the characters the code
  // page lacks.
  if (const auto code = unicodeToCp437(codePoint_); code && *code >= 0x80) {
    emit(std::string(1, static_cast<char>(*code)));
  }
}

void KeyDecoder::takeInGround(unsigned char byte) {
  const bool afterCr = afterCr_;
  afterCr_ = false;
  if (byte == '\r') {
    emit("\r");
    afterCr_ = true;
  } else if (byte == '\n') {
    if (!afterCr) emit("\r");  // after a CR it is the rest of the same Enter
  } else if (byte == 0x7F || byte == 0x08) {
    emit("\b");  // terminals send DEL for Backspace, some send Ctrl-H
  } else if (byte == 0) {
    // Ctrl-Space: a lone character 0 would read as half an extended key.
  } else if (byte < 0x80) {
    emit(std::string(1, static_cast<char>(byte)));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1F;
    continuations_ = 1;
    smallest_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0F;
    continuations_ = 2;
    smallest_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07;
    continuations_ = 3;
    smallest_ = 0x10000;
  }
  // Else a continuation byte without its start, or a byte UTF-8 never uses:
  // dropped.
}

void KeyDecoder::finishSequence(const EscapeSequence& seq) {
  // Private markers (ESC [? ...) and intermediates mark a terminal's report
  // or a mode, never a key.
  if (seq.length > kMaxParams) return;
  const char final = seq.final;
  const char introducer = seq.introducer;
  int first = 0;
  bool hasFirst = false;
  bool inFirst = true;
  for (const char c : seq.kept()) {
    if (c == ';' || c == ':') {
      inFirst = false;
    } else if (c >= '0' && c <= '9') {
      if (inFirst && first < 1000) first = first * 10 + (c - '0');
      hasFirst = hasFirst || inFirst;
    } else {
      return;
    }
  }

  if (final == '~') {
    if (introducer != '[') return;
    for (const auto& k : kTildeKeys) {
      if (k.number == first) emit(extended(k.scan));
    }
    return;
  }
  for (const auto& k : kFinalKeys) {
    if (k.final != final) continue;
    // CSI P to S carry F1 to F4 only with a first parameter of 1 (ESC
    // [1;5P); a cursor position report (ESC [24;80R) is no key.
    const bool function = final >= 'P' && final <= 'S';
    if (function && introducer == '[' && hasFirst && first != 1) return;
    emit(extended(k.scan));
    return;
  }
}

}  // namespace quorel
