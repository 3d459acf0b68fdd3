// Where an escape sequence begins and ends, for every reader of terminal
// bytes: the local screen's ANSI driver, the UTF-8 translation of the door's
// output, the caller's and the sysop's key decoders and the probe's reading
// of a terminal's answers.  Each of them decides what a sequence means; this
// decides only which bytes make it.
//
// Bytes go in as they come, in as many calls as they arrive in: a sequence
// split across calls is held and taken whole.  What comes out goes to a sink
// (derive from EscapeSink and hide the calls you want):
//
//  - text(run): bytes outside any sequence other than C0 controls and ESC,
//    a run at a time (DEL and 128-255 are text).
//  - control(byte, inside): a C0 control; `inside` is the sequence it came
//    in the middle of when the controls act inside one (output), else null.
//  - escape(byte): ESC and one byte of 0x20-0x7E that opens no sequence.
//  - sequence(seq): a whole CSI (ESC [) or, where SS3 is read, ESC O, with
//    its parameter bytes and its final byte.
//  - consoleKey(byte): ESC [ [ and one byte of 0x20-0x7E, the Linux
//    console's F1 to F5, where that form is read.
//  - cut(held, byte): what was held is abandoned at `byte`, which then
//    counts on its own (an ESC starts a new sequence).
//  - held(byte): each byte taken into a sequence not yet whole, ESC first.
//
// Two readers differ in what breaks a sequence.  Keys (kInput): ESC O opens
// SS3, and a control or DEL cuts a sequence short.  The screen (kOutput):
// ESC O is a two-byte escape, and a control inside a sequence acts and the
// sequence reads on, as a terminal does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorel {

struct EscapeSequence {
  static constexpr size_t kKept = 32;     // parameter bytes kept as they came
  static constexpr int kMaxArgs = 16;     // numbers kept; the last takes the rest
  static constexpr int kMaxValue = 9999;  // a number stops growing here

  char introducer = '[';  // '[' for CSI, 'O' for SS3
  char final = 0;
  // The parameter and intermediate bytes (0x20-0x3F) as they came: the first
  // kKept of them, and how many came in all.
  char raw[kKept] = {};
  size_t length = 0;
  // The numbers, split at ';' (':' is read as nothing); those past
  // argCount are left from earlier sequences, except the first.
  int args[kMaxArgs] = {};
  int argCount = 0;
  char marker = 0;            // the first of "<=>?" among the parameters
  bool intermediate = false;  // a byte 0x20-0x2F came before the final

  std::string_view kept() const { return {raw, std::min(length, kKept)}; }
  // The number at `index`, or `fallback` where it is missing or 0.
  int arg(int index, int fallback) const {
    return index < argCount && args[index] != 0 ? args[index] : fallback;
  }
};

// The calls a sink may hide; each does nothing here.
struct EscapeSink {
  enum class Held : uint8_t { kEscape, kSequence, kConsole };
  void text(std::string_view) {}
  void control(uint8_t, const EscapeSequence*) {}
  void escape(uint8_t) {}
  void sequence(const EscapeSequence&) {}
  void consoleKey(uint8_t) {}
  void cut(Held, uint8_t) {}
  void held(uint8_t) {}
};

class EscapeTokenizer {
 public:
  enum class Mode : uint8_t { kInput, kOutput };
  using Held = EscapeSink::Held;

  explicit EscapeTokenizer(Mode mode, bool consoleKeys = false)
      : input_(mode == Mode::kInput), consoleKeys_(consoleKeys) {}

  // Hands `sink` the events of `bytes`; a sink does not call back into the
  // tokenizer that feeds it.
  template <class Sink>
  void feed(std::string_view bytes, Sink& sink);

  // Something is held: an ESC, or a sequence not yet whole.
  bool holding() const { return state_ != State::kGround; }
  Held heldKind() const {
    return state_ == State::kEscape    ? Held::kEscape
           : state_ == State::kConsole ? Held::kConsole
                                       : Held::kSequence;
  }
  // Forgets what is held.
  void reset() { state_ = State::kGround; }

 private:
  enum class State : uint8_t { kGround, kEscape, kSequence, kConsole };

  static constexpr uint8_t kEsc = 0x1B;
  static constexpr bool isParameter(uint8_t b) { return b >= 0x20 && b <= 0x3F; }
  static constexpr bool isFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

  // Only what a sequence reads before it writes is cleared: a door's
  // output is thick with sequences.
  void open(char introducer) {
    seq_.introducer = introducer;
    seq_.length = 0;
    seq_.args[0] = 0;
    seq_.argCount = 0;
    seq_.marker = 0;
    seq_.intermediate = false;
  }
  void takeParameter(uint8_t b);

  bool input_;
  bool consoleKeys_;
  State state_ = State::kGround;
  EscapeSequence seq_;
};

inline void EscapeTokenizer::takeParameter(uint8_t b) {
  if (seq_.length < EscapeSequence::kKept) seq_.raw[seq_.length] = static_cast<char>(b);
  ++seq_.length;
  if (b <= '9' && b >= '0') {
    if (seq_.argCount == 0) seq_.argCount = 1;
    int& v = seq_.args[seq_.argCount - 1];
    v = std::min(EscapeSequence::kMaxValue, v * 10 + (b - '0'));
  } else if (b == ';') {
    if (seq_.argCount == 0) seq_.argCount = 1;
    if (seq_.argCount < EscapeSequence::kMaxArgs) seq_.args[seq_.argCount++] = 0;
  } else if (b >= 0x3C) {
    if (seq_.marker == 0) seq_.marker = static_cast<char>(b);
  } else if (b <= 0x2F) {
    seq_.intermediate = true;
  }
}

template <class Sink>
void EscapeTokenizer::feed(std::string_view bytes, Sink& sink) {
  const size_t n = bytes.size();
  size_t at = 0;
  // In a register across the sink's calls; no sink looks at the tokenizer
  // while it is fed.
  State st = state_;
  while (at < n) {
    const auto b = static_cast<uint8_t>(bytes[at]);
    switch (st) {
      case State::kGround: {
        if (b >= 0x20) {
          size_t end = at + 1;
          while (end < n && static_cast<uint8_t>(bytes[end]) >= 0x20) ++end;
          sink.text(std::string_view(bytes.data() + at, end - at));
          at = end;
          continue;
        }
        if (b == kEsc) {
          st = State::kEscape;
          sink.held(b);
        } else {
          sink.control(b, nullptr);
        }
        break;
      }

      case State::kEscape:
        if (b == '[' || (input_ && b == 'O')) {
          open(static_cast<char>(b));
          st = State::kSequence;
          sink.held(b);
        } else if (b == kEsc) {
          sink.cut(Held::kEscape, b);
          sink.held(b);
        } else if (b >= 0x20 && b <= 0x7E) {
          st = State::kGround;
          sink.escape(b);
        } else {
          st = State::kGround;
          sink.cut(Held::kEscape, b);
          continue;  // the byte again, on its own
        }
        break;

      case State::kSequence:
        if (isParameter(b)) {
          // The parameters a run at a time, as text is.
          size_t end = at;
          do {
            takeParameter(static_cast<uint8_t>(bytes[end]));
            sink.held(static_cast<uint8_t>(bytes[end]));
          } while (++end < n && isParameter(static_cast<uint8_t>(bytes[end])));
          at = end;
          continue;
        } else if (isFinal(b)) {
          if (consoleKeys_ && b == '[' && seq_.introducer == '[' && seq_.length == 0) {
            st = State::kConsole;
            sink.held(b);
          } else {
            st = State::kGround;
            seq_.final = static_cast<char>(b);
            sink.sequence(seq_);
          }
        } else if (!input_ && (b < 0x20 || b == 0x7F) && b != kEsc) {
          sink.control(b, &seq_);  // DEL as well: a terminal ignores it there
        } else {
          st = State::kGround;
          sink.cut(Held::kSequence, b);
          continue;
        }
        break;

      case State::kConsole:
        st = State::kGround;
        if (b >= 0x20 && b <= 0x7E) {
          sink.consoleKey(b);
        } else {
          sink.cut(Held::kConsole, b);
          continue;
        }
        break;
    }
    ++at;
  }
  state_ = st;
}

}  // namespace quorel
