// Arbitrary bytes through the escape tokenizer in each of its modes.
// Checks: every byte comes out once, in its order, as text, a control, a
// held byte, the byte after ESC, a final or a console key; a sequence's
// kept bytes are those held after its introducer, and its numbers stay in
// bounds; and the bytes fed one at a time, or split in two at any point,
// give the same events as all of them fed at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/terminal/escape_tokenizer.h"

namespace {

using quorel::EscapeSequence;
using quorel::EscapeSink;
using quorel::EscapeTokenizer;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "escape_tokenizer_fuzz: %s\n", what);
  std::abort();
}

// The events as one string, text runs joined; and the bytes they consumed.
struct Recorder : EscapeSink {
  std::string events;
  std::string consumed;
  std::string sinceIntroducer;  // held bytes after ESC and its introducer
  bool textLast = false;

  void add(char kind, std::string_view bytes) {
    textLast = false;
    events += kind;
    events += bytes;
    events += '\0';
  }
  void text(std::string_view run) {
    require(!run.empty(), "an empty text run");
    for (const char c : run) {
      const auto b = static_cast<uint8_t>(c);
      require(b >= 0x20 && b != 0x1B, "a control or ESC in a text run");
    }
    if (!textLast) events += 'T';
    events += run;
    textLast = true;
    consumed += run;
  }
  void control(uint8_t b, const EscapeSequence* inside) {
    require(b < 0x20 || (inside && b == 0x7F), "a control that is none");
    add(inside ? 'c' : 'C', std::string(1, static_cast<char>(b)));
    consumed += static_cast<char>(b);
  }
  void escape(uint8_t b) {
    add('E', std::string(1, static_cast<char>(b)));
    consumed += static_cast<char>(b);
    sinceIntroducer.clear();
  }
  void sequence(const EscapeSequence& seq) {
    require(seq.argCount >= 0 && seq.argCount <= EscapeSequence::kMaxArgs, "too many numbers");
    for (int i = 0; i < seq.argCount; ++i)
      require(seq.args[i] >= 0 && seq.args[i] <= EscapeSequence::kMaxValue,
              "a number out of bounds");
    // sinceIntroducer holds ESC, the introducer and the parameters.
    require(sinceIntroducer.size() >= 2, "a sequence without its start");
    const std::string params = sinceIntroducer.substr(2);
    require(params.size() == seq.length, "the length is not what was held");
    require(params.substr(0, EscapeSequence::kKept) == seq.kept(), "the kept bytes differ");
    add('S', std::string(1, seq.introducer) + std::string(seq.kept()) + seq.final);
    consumed += seq.final;
    sinceIntroducer.clear();
  }
  void consoleKey(uint8_t b) {
    add('K', std::string(1, static_cast<char>(b)));
    consumed += static_cast<char>(b);
    sinceIntroducer.clear();
  }
  void cut(Held held, uint8_t b) {
    add('X', std::string{static_cast<char>('0' + static_cast<int>(held)), static_cast<char>(b)});
    sinceIntroducer.clear();
  }
  void held(uint8_t b) {
    if (b == 0x1B) sinceIntroducer.clear();
    sinceIntroducer += static_cast<char>(b);
    add('H', std::string(1, static_cast<char>(b)));
    consumed += static_cast<char>(b);
  }
};

Recorder run(EscapeTokenizer::Mode mode, bool console, std::string_view bytes, size_t split) {
  EscapeTokenizer tokenizer(mode, console);
  Recorder r;
  tokenizer.feed(bytes.substr(0, split), r);
  tokenizer.feed(bytes.substr(split), r);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const auto mode : {EscapeTokenizer::Mode::kInput, EscapeTokenizer::Mode::kOutput}) {
    for (const bool console : {false, true}) {
      const Recorder whole = run(mode, console, input, size);
      require(whole.consumed == input, "a byte lost, doubled or moved");

      EscapeTokenizer tokenizer(mode, console);
      Recorder bytewise;
      for (const char c : input) tokenizer.feed(std::string_view(&c, 1), bytewise);
      require(bytewise.events == whole.events, "bytes fed one at a time changed the events");

      // Every split of a short input; a few of a long one.
      const size_t step = size <= 256 ? 1 : size / 64;
      for (size_t split = 1; split < size; split += step)
        require(run(mode, console, input, split).events == whole.events,
                "a split changed the events");
    }
  }
  return 0;
}
