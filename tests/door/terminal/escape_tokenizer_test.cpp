// The escape tokenizer: which bytes make a sequence, in each mode, and the
// same events however the bytes are split between calls.
#include "door/terminal/escape_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quorel {
namespace {

using Mode = EscapeTokenizer::Mode;

// The events written out: T(text) C(control) c(control inside a sequence)
// E(byte after ESC) S(introducer params final) K(console key) X(what was
// cut, and the byte).  Bytes outside 0x21-0x7E are written <hex>.
struct Log : EscapeSink {
  std::string out;
  // The log text shows a sequence's bytes but not its numbers, so copies are kept for the test of
  // parameters.
  std::vector<EscapeSequence> sequences;

  static std::string shown(std::string_view bytes) {
    std::string s;
    for (const char c : bytes) {
      const auto b = static_cast<uint8_t>(c);
      // A space is written as <20> too, because blanks separate the parts of an S event.
      if (b > 0x20 && b < 0x7F) {
        s += c;
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02x>", b);
        s += hex;
      }
    }
    return s;
  }
  static std::string byte(uint8_t b) { return shown(std::string(1, static_cast<char>(b))); }

  void text(std::string_view run) {
    // Runs are joined: where a call ends is no event.
    if (out.size() >= 1 && out.back() == ')' && lastWasText) {
      // Opens the last event again: T(a) loses its bracket and becomes T(ab). lastWasText is
      // needed since every event ends in a bracket, and C(<0d>) must not be extended.
      out.pop_back();
      out += shown(run) + ")";
    } else {
      out += "T(" + shown(run) + ")";
    }
    lastWasText = true;
  }
  // inside is null for a control outside a sequence, written C, and points to the unfinished
  // sequence when a control acts within one, written c.
  void control(uint8_t b, const EscapeSequence* inside) {
    add(std::string(inside ? "c(" : "C(") + byte(b) + ")");
  }
  void escape(uint8_t b) { add("E(" + byte(b) + ")"); }
  void sequence(const EscapeSequence& seq) {
    add(std::string("S(") + seq.introducer + " " + shown(seq.kept()) + " " + seq.final + ")");
    sequences.push_back(seq);
  }
  void consoleKey(uint8_t b) { add("K(" + byte(b) + ")"); }
  // Reports what was abandoned and which byte did it. That byte is not used up but read afresh, so
  // ESC and Enter give X(esc <0d>)C(<0d>).
  void cut(Held held, uint8_t b) {
    const char* what = held == Held::kEscape ? "esc" : held == Held::kSequence ? "seq" : "console";
    add(std::string("X(") + what + " " + byte(b) + ")");
  }
  // Every event but text goes through here, so that text after it starts a new T.
  void add(const std::string& event) {
    out += event;
    lastWasText = false;
  }
  bool lastWasText = false;
};

std::string tokens(Mode mode, bool console, std::string_view bytes, size_t split) {
  EscapeTokenizer tokenizer(mode, console);
  Log log;
  // Both halves share the tokenizer and the log, so a sequence begun in the first must be finished
  // in the second. split may equal the size, which feeds an empty rest; beyond it substr would
  // throw.
  tokenizer.feed(bytes.substr(0, split), log);
  tokenizer.feed(bytes.substr(split), log);
  return log.out;
}

const struct {
  const char* name;
  // The mode changes the rules: ESC O P is one key in kInput but E(O)T(P) in kOutput, and a
  // control cuts a sequence in kInput but acts inside it in kOutput.
  Mode mode;
  bool console;
  // A literal is broken after \x7f where a b follows, because a hex escape takes in every hex
  // digit it can and b is one.
  std::string bytes;
  const char* events;
} kCases[] = {
    {"text with 8-bit bytes and DEL", Mode::kInput, false,
     "a\x80\xff\x7f"
     "b",
     "T(a<80><ff><7f>b)"},
    {"controls between text", Mode::kOutput, false, "a\r\nb", "T(a)C(<0d>)C(<0a>)T(b)"},
    {"CSI with parameters", Mode::kInput, false, "\x1b[1;5A", "S([ 1;5 A)"},
    {"private marker", Mode::kOutput, false, "\x1b[?25h", "S([ ?25 h)"},
    {"intermediate", Mode::kOutput, false, "\x1b[2 q", "S([ 2<20> q)"},
    {"SS3 where keys are read", Mode::kInput, false, "\x1bOP", "S(O  P)"},
    {"SS3 with a modifier", Mode::kInput, false, "\x1bO5P", "S(O 5 P)"},
    {"ESC O on the screen is two bytes", Mode::kOutput, false, "\x1bOP", "E(O)T(P)"},
    {"ESC and a letter", Mode::kInput, false, "\x1bx", "E(x)"},
    {"ESC twice", Mode::kInput, false, "\x1b\x1b[A", "X(esc <1b>)S([  A)"},
    {"ESC and a control", Mode::kInput, false, "\x1b\r", "X(esc <0d>)C(<0d>)"},
    {"ESC and an 8-bit byte", Mode::kOutput, false, "\x1b\xe9z", "X(esc <e9>)T(<e9>z)"},
    {"a control cuts a key's sequence", Mode::kInput, false, "\x1b[1\r", "X(seq <0d>)C(<0d>)"},
    {"a control acts inside a screen's sequence", Mode::kOutput, false, "\x1b[1\n2H",
     "c(<0a>)S([ 12 H)"},
    {"DEL inside a screen's sequence", Mode::kOutput, false,
     "\x1b[\x7f"
     "m",
     "c(<7f>)S([  m)"},
    {"DEL cuts a key's sequence", Mode::kInput, false, "\x1b[\x7f", "X(seq <7f>)T(<7f>)"},
    {"an 8-bit byte cuts a sequence", Mode::kOutput, false, "\x1b[1\xe9", "X(seq <e9>)T(<e9>)"},
    {"ESC begins again inside a sequence", Mode::kOutput, false, "\x1b[12\x1b[3m",
     "X(seq <1b>)S([ 3 m)"},
    {"the Linux console's F1", Mode::kInput, true, "\x1b[[A", "K(A)"},
    {"ESC [ [ where the console is not read", Mode::kInput, false, "\x1b[[A", "S([  [)T(A)"},
    {"a console key cut short", Mode::kInput, true, "\x1b[[\r", "X(console <0d>)C(<0d>)"},
    {"ESC [ 1 [ is a sequence's end", Mode::kInput, true, "\x1b[1[A", "S([ 1 [)T(A)"},
    {"a lone ESC at the end is held", Mode::kInput, false, "ab\x1b", "T(ab)"},
};

TEST(EscapeTokenizer, EachCaseGivesItsEventsHoweverItIsSplit) {
  for (const auto& c : kCases) {
    // Up to and including the size: the six bytes of ESC [ 1 ; 5 A are tried at seven places, with
    // one half empty at either end.
    for (size_t split = 0; split <= c.bytes.size(); ++split)
      EXPECT_EQ(tokens(c.mode, c.console, c.bytes, split), c.events)
          << c.name << ", split at " << split;
  }
}

TEST(EscapeTokenizer, AHeldEscWaitsForTheNextCall) {
  EscapeTokenizer tokenizer(Mode::kInput);
  Log log;
  tokenizer.feed("\x1b", log);
  EXPECT_TRUE(tokenizer.holding());
  EXPECT_EQ(tokenizer.heldKind(), EscapeTokenizer::Held::kEscape);
  tokenizer.feed("[", log);
  EXPECT_EQ(tokenizer.heldKind(), EscapeTokenizer::Held::kSequence);
  tokenizer.feed("B", log);
  EXPECT_FALSE(tokenizer.holding());
  EXPECT_EQ(log.out, "S([  B)");

  // Forgotten, the ESC leaves the next byte as text.
  tokenizer.feed("\x1b", log);
  // reset drops the ESC without an event, so the log gains only the text; the S in front is from
  // before.
  tokenizer.reset();
  tokenizer.feed("[B", log);
  EXPECT_EQ(log.out, "S([  B)T([B)");
}

TEST(EscapeTokenizer, ParametersAreNumbersWithTheirMarkerAndBounds) {
  const auto only = [](std::string_view bytes) {
    EscapeTokenizer tokenizer(Mode::kOutput);
    Log log;
    tokenizer.feed(bytes, log);
    EXPECT_EQ(log.sequences.size(), 1u) << bytes;
    // The check above does not end the lambda, so an empty list is met with a default sequence
    // instead of an index out of range.
    return log.sequences.empty() ? EscapeSequence{} : log.sequences[0];
  };

  const EscapeSequence place = only("\x1b[24;80R");
  EXPECT_EQ(place.argCount, 2);
  EXPECT_EQ(place.arg(0, 1), 24);
  EXPECT_EQ(place.arg(1, 1), 80);
  EXPECT_EQ(place.arg(2, 7), 7);  // missing: the fallback
  EXPECT_EQ(place.marker, 0);
  EXPECT_FALSE(place.intermediate);

  const EscapeSequence empty = only("\x1b[;5H");
  EXPECT_EQ(empty.argCount, 2);
  EXPECT_EQ(empty.arg(0, 1), 1);  // an empty number is the fallback too

  const EscapeSequence mode = only("\x1b[>4;1m");
  EXPECT_EQ(mode.marker, '>');
  EXPECT_EQ(mode.arg(0, 0), 4);

  EXPECT_EQ(only("\x1b[38:5:1m").argCount, 1);  // ':' separates nothing
  EXPECT_EQ(only("\x1b[123456m").arg(0, 0), EscapeSequence::kMaxValue);

  // Forty numbers: sixteen kept, the last taking the rest; the first 32
  // bytes kept, and the whole length counted.
  std::string many = "\x1b[";
  for (int i = 0; i < 40; ++i) many += "1;";
  const EscapeSequence overlong = only(many + "m");
  EXPECT_EQ(overlong.argCount, EscapeSequence::kMaxArgs);
  EXPECT_EQ(overlong.args[0], 1);
  // Numbers 16 to 40 run into this last argument, 25 digits that take it to the limit.
  EXPECT_EQ(overlong.args[EscapeSequence::kMaxArgs - 1], EscapeSequence::kMaxValue);
  // Forty times "1;" is 80 bytes; ESC, the [ and the final m are not counted.
  EXPECT_EQ(overlong.length, 80u);
  EXPECT_EQ(overlong.kept(), many.substr(2, EscapeSequence::kKept));
}

}  // namespace
}  // namespace quorel
