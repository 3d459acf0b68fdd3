// The caller's keys: bytes from the caller's line in, keys out, on a clock
// passed in.
#include "door/terminal/caller_keys.h"

#include "door/os/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorel {
namespace {

using std::chrono::milliseconds;

const LocalTime t0 = makeLocalTime(2026, 12, 22, 14, 30, 0);
const milliseconds kWait = CallerKeys::kEscapeWait;

// Keys written as text: a function key is "{F}", a byte is itself.
std::string drain(CallerKeys& keys, LocalTime now) {
  std::string out;
  while (const auto key = keys.next(now)) {
    if (key->function) {
      out += "{F}";
    } else {
      out += static_cast<char>(key->byte);
    }
  }
  return out;
}

void feed(CallerKeys& keys, const std::string& bytes, LocalTime now) {
  for (const char c : bytes) keys.take(static_cast<uint8_t>(c), now);
}

// What terminals send for one key; each must come out as one function key.
const struct {
  const char* name;
  std::string bytes;
} kOneKey[] = {
    {"Up", "\x1b[A"},
    {"Down", "\x1b[B"},
    {"Right", "\x1b[C"},
    {"Left", "\x1b[D"},
    {"Up, application cursor keys", "\x1bOA"},
    {"Left, application cursor keys", "\x1bOD"},
    {"Home, xterm", "\x1b[H"},
    {"End, xterm", "\x1b[F"},
    {"Home, tmux and screen", "\x1b[1~"},
    {"End, tmux and screen", "\x1b[4~"},
    {"F1, xterm", "\x1bOP"},
    {"F4, xterm", "\x1bOS"},
    {"F1, rxvt", "\x1b[11~"},
    {"F1, the Linux console", "\x1b[[A"},
    {"F12", "\x1b[24~"},
    {"Ctrl-Up", "\x1b[1;5A"},
    {"Ctrl-Delete", "\x1b[3;5~"},
    {"Shift-F1 in SS3 form", "\x1bO2P"},
    {"Shift-Tab", "\x1b[Z"},
    {"a cursor position report", "\x1b[24;80R"},
    {"a device attributes report", "\x1b[?1;2c"},
    {"Alt-x, as a meta key sends it", "\x1bx"},
    {"a lone Escape", "\x1b"},
};

TEST(CallerKeys, EachKeyOfATerminalIsOneFunctionKey) {
  for (const auto& c : kOneKey) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("in one read");
      CallerKeys keys;
      feed(keys, c.bytes, t0);
      const std::string now = drain(keys, t0);
      EXPECT_EQ(now + drain(keys, t0 + kWait), "{F}");
      feed(keys, "z", t0 + 2 * kWait);
      EXPECT_EQ(drain(keys, t0 + 2 * kWait), "z") << "nothing of the key is left";
    }
    {
      SCOPED_TRACE("a byte at a time, each within the wait");
      CallerKeys keys;
      std::string out;
      LocalTime at = t0;
      for (const char byte : c.bytes) {
        feed(keys, std::string(1, byte), at);
        out += drain(keys, at);
        at += kWait - milliseconds(1);
      }
      EXPECT_EQ(out + drain(keys, at + kWait), "{F}");
    }
  }
}

TEST(CallerKeys, EveryOtherByteComesThroughAsItIs) {
  // Code page 437 text, Enter in every form, NUL, both backspaces, and 0x9B
  // (a cent sign here, not an 8-bit CSI) are the input loop's to read.
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != 0x1B) bytes += static_cast<char>(b);
  CallerKeys keys;
  feed(keys, bytes, t0);
  EXPECT_EQ(drain(keys, t0), bytes);
  EXPECT_FALSE(keys.deadline());
}

TEST(CallerKeys, WaitsAndCutOffSequences) {
  struct Step {
    int ms;  // after t0
    std::string bytes;
    std::string keys;  // what comes out at that moment
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a lone Escape is decided at the end of the wait, not before",
       {{0, "\x1b", ""}, {49, "", ""}, {50, "", "{F}"}}},
      {"the rest after the wait: Escape, then typed text", {{0, "\x1b", ""}, {60, "[A", "{F}[A"}}},
      {"the wait runs from the last byte",
       {{0, "\x1b", ""}, {40, "[", ""}, {80, "1", ""}, {120, "~", "{F}"}}},
      {"a sequence cut off by the wait is one key; what comes later is typed",
       {{0, "\x1b[1;", ""}, {50, "", "{F}"}, {200, "5A", "5A"}}},
      {"Escape twice: the first is whole at once", {{0, "\x1b\x1b", "{F}"}, {50, "", "{F}"}}},
      {"Escape, then Enter", {{0, "\x1b\r", "{F}\r"}}},
      {"Escape, then a byte of 128 and up", {{0, "\x1b\x82", "{F}\x82"}}},
      {"a sequence cut off by Enter", {{0, "\x1b[1;\r", "{F}\r"}}},
      {"a sequence cut off by a backspace", {{0, "\x1b[\x7f", "{F}\x7f"}}},
      {"a sequence cut off by the next key", {{0, "\x1b[1\x1b[B", "{F}{F}"}}},
      {"a sequence cut off by a byte of 128 and up", {{0, "\x1bO\xB0", "{F}\xB0"}}},
      {"the Linux console's form cut off", {{0, "\x1b[[", ""}, {50, "", "{F}"}}},
      {"keys back to back, with text between", {{0, "a\x1b[A\x1b[Bb\x1bOPc", "a{F}{F}b{F}c"}}},
      {"the reported fault: three arrows, then a word",
       {{0, "\x1b[A\x1b[D\x1b[C", "{F}{F}{F}"}, {500, "abc\r", "abc\r"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallerKeys keys;
    for (const auto& step : c.steps) {
      SCOPED_TRACE(step.ms);
      const LocalTime at = t0 + milliseconds(step.ms);
      feed(keys, step.bytes, at);
      EXPECT_EQ(drain(keys, at), step.keys);
    }
  }
}

TEST(CallerKeys, TheDeadlineIsWhenTheHeldKeyIsDecided) {
  CallerKeys keys;
  EXPECT_FALSE(keys.deadline()) << "nothing held";
  feed(keys, "\x1b", t0);
  EXPECT_EQ(keys.deadline(), t0 + kWait);
  feed(keys, "[1", t0 + milliseconds(20));
  EXPECT_EQ(keys.deadline(), t0 + milliseconds(20) + kWait) << "moved by each byte";
  feed(keys, "\r", t0 + milliseconds(30));
  ASSERT_TRUE(keys.deadline());
  EXPECT_LE(*keys.deadline(), t0 + milliseconds(30)) << "keys are ready: no sleeping";
  EXPECT_EQ(drain(keys, t0 + milliseconds(30)), "{F}\r");
  EXPECT_FALSE(keys.deadline());
}

TEST(CallerKeys, ClearDropsHeldAndReadyKeys) {
  CallerKeys keys;
  feed(keys, "x\x1b[1;", t0);
  keys.clear();
  EXPECT_FALSE(keys.deadline());
  feed(keys, "5A", t0 + milliseconds(10));
  EXPECT_EQ(drain(keys, t0 + milliseconds(10)), "5A") << "no sequence left to finish";
}

}  // namespace
}  // namespace quorel
