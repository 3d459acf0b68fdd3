// The trace's lines: every event read back as it was written, and its bytes
// shown as the sysop reads them.
#include "door/terminal/trace_format.h"

#include <gtest/gtest.h>

#include <string>

namespace quorel {
namespace {

using namespace std::string_literals;

TEST(TraceFormat, EveryEventReadsBackAsItWasWritten) {
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  const TraceEvent events[] = {
      {1798381800000000, TraceKind::kStart, "node1.cfg /FD"},
      {1798381800000001, TraceKind::kLine, "utf8 telnet"},
      {1798381800123456, TraceKind::kOut, every},
      {1798381800999999, TraceKind::kIn, "\xff\xfb\x01\r\n\0"s},
      {1798381801000000, TraceKind::kKey, ""},  // a function key
      {1798381801000000, TraceKind::kKey, "\r"},
      {0, TraceKind::kProbe, "\x1b[12;40R"},
      {42, TraceKind::kDropLine, "Jane q Caller"},
  };
  std::string file;
  for (const TraceEvent& e : events) appendTraceLine(file, e.microseconds, e.kind, e.bytes);
  size_t at = 0;
  for (const TraceEvent& e : events) {
    const size_t end = file.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(parseTraceLine(file.substr(at, end + 1 - at)), e) << file.substr(at, end - at);
    at = end + 1;
  }
  EXPECT_EQ(at, file.size()) << "one line an event";
}

TEST(TraceFormat, ALineIsTimeKindAndHexBytes) {
  std::string line;
  appendTraceLine(line, 1798381800000042, TraceKind::kOut, "\x1b[2J");
  EXPECT_EQ(line, "1798381800.000042 out 1b5b324a\n");
  line.clear();
  appendTraceLine(line, 1798381800000042, TraceKind::kKey, "");
  EXPECT_EQ(line, "1798381800.000042 key\n");
}

TEST(TraceFormat, WhatIsNoEventIsRefused) {
  for (const char* bad :
       {"", "1798381800.000042", "1798381800 out 41", "1798381800.42 out 41",
        "1798381800.000042 outs 41", "1798381800.000042 out 4", "1798381800.000042 out 4g",
        "x798381800.000042 out 41", "1798381800.000042 out 41 42"}) {
    EXPECT_FALSE(parseTraceLine(bad).has_value()) << bad;
  }
}

TEST(TraceFormat, BytesAreShownAsGlyphsAndNamedControls) {
  struct Case {
    std::string bytes;
    TraceWire wire;
    const char* shown;
  };
  const Case cases[] = {
      {"\x1b[2J\x1b[1;1HHello, world\r\n", {}, "ESC[2J ESC[1;1H Hello, world CR LF"},
      {"\x1b[0;1;33mBet?", {}, "ESC[0;1;33m Bet?"},
      {"\x0f\x01", {}, "<0F> <01>"},
      {"\b \b\a\t", {}, "BS   BS BEL TAB"},
      {"\xdb\xb0 \xc4\xbf", {}, "█░ ─┐"},
      {"\xff", {}, "\u00a0"},
      // A UTF-8 caller's wire: the characters as they went; a byte that is
      // no character by its code.
      {"\xe2\x96\x88\xc3\xa9", {.utf8 = true}, "█é"},
      {"\xdb!", {.utf8 = true}, "<DB> !"},
      {"\xe2\x96", {.utf8 = true}, "<E2> <96>"},
      {"\xc2\x9b"
       "2J",
       {.utf8 = true},
       "<C2> <9B> 2J"},  // a C1 CSI reaches no terminal
      // Telnet's commands on a board's socket, and its doubled 255.
      {"\xff\xfb\x01"
       "A\xff\xff",
       {.telnet = true},
       "IAC<FB><01> A IAC<FF>"},
      // Keys' sequences, a lone Escape, one cut off.
      {"\x1bOA\x1b[A", {}, "ESCOA ESC[A"},
      {"x\x1b", {}, "x ESC"},
      {"\x1b[12;4", {}, "ESC[12;4"},
      {"\x1b[1\r", {}, "ESC[1 CR"},
      {"\x7f\0"s, {}, "DEL NUL"},
  };
  for (const Case& c : cases) EXPECT_EQ(readableBytes(c.bytes, c.wire), c.shown) << c.shown;
}

TEST(TraceFormat, TheLineEventTellsTheWire) {
  EXPECT_FALSE(traceWireOf("cp437").utf8);
  EXPECT_TRUE(traceWireOf("utf8h").utf8);
  EXPECT_TRUE(traceWireOf("utf8 telnet").telnet);
  EXPECT_FALSE(traceWireOf("cp437").telnet);
}

}  // namespace
}  // namespace quorel
