// The caller's line with its translations over a fake line.
#include "door/line/caller_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_link.h"
#include "support/trace_events.h"
#include "support/virtual_clock.h"

namespace quorel {
namespace {

using namespace std::string_literals;

class CallerLineTest : public ::testing::Test {
 protected:
  CallerLineTest() { line.wrap(fake); }

  // Every key waiting, as the input loop reads them: a look, then a byte.
  std::string readAll() {
    std::string keys;
    while (line.COMREADY()) keys += static_cast<char>(line.COMREAD());
    return keys;
  }
  std::string sentFor(std::string_view bytes) {
    fake.take();
    line.COMSEND(bytes);
    EXPECT_EQ(fake.sends(), 1) << "one send in, one send out";
    return fake.take();
  }

  FakeLink fake;
  CallerLine line;
};

TEST_F(CallerLineTest, WithoutTranslationEveryCallPassesStraightThrough) {
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  EXPECT_EQ(sentFor(every), every);

  fake.receive(every);
  EXPECT_EQ(line.COMREAD(), 0);
  EXPECT_EQ(line.COMREAD(), 1);
  // Nothing was taken off the line ahead of the reads.
  EXPECT_EQ(fake.COMREAD(), 2);
  std::string rest = readAll();
  EXPECT_EQ(rest, every.substr(3));
  EXPECT_EQ(line.COMREAD(), 0) << "nothing waiting";

  line.COMPURGE();
  EXPECT_EQ(fake.purges(), 1);
}

TEST_F(CallerLineTest, NoLineUnderneathIsNobodyOnTheLine) {
  CallerLine alone;
  alone.setTelnet(true);
  alone.setEncoding(CallerEncoding::kUtf8);
  EXPECT_FALSE(alone.wraps());
  alone.COMSEND("hello");
  EXPECT_FALSE(alone.COMREADY());
  EXPECT_EQ(alone.COMREAD(), 0);
  EXPECT_FALSE(alone.COMNOCARR());
}

TEST_F(CallerLineTest, TelnetAlone) {
  line.setTelnet(true);
  EXPECT_EQ(sentFor("a\xFF"
                    "b\xB0"),
            "a\xFF\xFF"
            "b\xB0");
  // IAC IAC is data, IAC WILL ECHO is not; CR NUL is left for the key
  // reading, the one place that makes Enter of a line end.
  fake.receive(
      "a\xFF\xFF"
      "b\xFF\xFB\x01"
      "c\r"s +
      '\0');
  EXPECT_EQ(readAll(),
            "a\xFF"
            "bc\r"s +
                '\0');
}

TEST_F(CallerLineTest, Utf8Alone) {
  line.setEncoding(CallerEncoding::kUtf8);
  EXPECT_EQ(sentFor("\x1b[1;33m\x01\xB0\xFF"), "\x1b[1;33m☺░\u00A0");
  fake.receive("caf\xC3\xA9 \xE2\x98\xBA\xFF!");
  EXPECT_EQ(readAll(), "caf\x82 !") << "a smile and a bare 255 are no keys";
}

TEST_F(CallerLineTest, ACharacterArrivingInTwoReadsIsOneKey) {
  line.setEncoding(CallerEncoding::kUtf8);
  fake.receive("x\xE2\x96");
  EXPECT_EQ(readAll(), "x");
  EXPECT_FALSE(line.COMREADY()) << "half a character is no key yet";
  fake.receive("\x91");
  EXPECT_EQ(readAll(), "\xB0");
}

// 255 is doubled after the translation, and neither UTF-8 form leaves one to
// double: code 255 goes as U+00A0.
TEST_F(CallerLineTest, TelnetAndUtf8Out) {
  line.setTelnet(true);
  line.setEncoding(CallerEncoding::kUtf8);
  EXPECT_EQ(sentFor("\xFF\x01\xDB"), "\u00A0☺█");
  line.setEncoding(CallerEncoding::kUtf8HighHalf);
  EXPECT_EQ(sentFor("\xFF\x01\xDB"), "\u00A0\x01█");
  line.setEncoding(CallerEncoding::kCp437);
  EXPECT_EQ(sentFor("\xFF\x01\xDB"), "\xFF\xFF\x01\xDB");
}

// Telnet comes off first, then UTF-8 is read: a command may fall between
// the bytes of a character, and a character may come out as 255.
TEST_F(CallerLineTest, TelnetAndUtf8InInThatOrder) {
  line.setTelnet(true);
  line.setEncoding(CallerEncoding::kUtf8);
  fake.receive("\xFF\xFB\x01\xC3\xFF\xF1\xA9");  // IAC WILL ECHO, e acute with IAC NOP inside
  EXPECT_EQ(readAll(), "\x82");
  fake.receive("\xC2\xA0x");  // U+00A0: code 255, which is no IAC here
  EXPECT_EQ(readAll(), "\xFFx");
  fake.receive("\xFF\xFFy");  // a data byte 255 is no UTF-8
  EXPECT_EQ(readAll(), "y");
}

// A RIP terminal swallows codes 14 and 15: the sun goes as '*' and the
// notes as the hooked f, in whatever else the line does; nothing else moves.
TEST_F(CallerLineTest, ARipTerminalGetsGlyphsItDrawsForTheOnesItSwallows) {
  const std::string door = "\x0F\x0F\x0F\x1b[1;36m\x0E\x01\x06\xFF\r\n";
  struct Case {
    const char* name;
    bool telnet;
    CallerEncoding encoding;
    std::string sent;
  };
  const Case cases[] = {
      {"code page 437", false, CallerEncoding::kCp437, "***\x1b[1;36m\x9F\x01\x06\xFF\r\n"},
      {"code page 437 on telnet", true, CallerEncoding::kCp437,
       "***\x1b[1;36m\x9F\x01\x06\xFF\xFF\r\n"},
      {"UTF-8", false, CallerEncoding::kUtf8, "***\x1b[1;36mƒ☺♠\u00A0\r\n"},
      {"the upper half as UTF-8", true, CallerEncoding::kUtf8HighHalf,
       "***\x1b[1;36mƒ\x01\x06\u00A0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerLine rip;
    rip.wrap(fake);
    rip.setTelnet(c.telnet);
    rip.setEncoding(c.encoding);
    rip.setRipTerminal(true);
    fake.take();
    rip.COMSEND(door);
    EXPECT_EQ(fake.take(), c.sent);
    // Its keys are read as before: a code-page-437 one as it is.
    if (c.encoding == CallerEncoding::kCp437 && !c.telnet) {
      fake.receive("\x0F\xB0x");
      std::string keys;
      while (rip.COMREADY()) keys += static_cast<char>(rip.COMREAD());
      EXPECT_EQ(keys, "\x0F\xB0x");
    }
  }
  // Any other terminal gets the codes themselves.
  EXPECT_EQ(sentFor("\x0E\x0F"), "\x0E\x0F");
}

TEST_F(CallerLineTest, PurgeDropsWhatWasTranslatedButNotRead) {
  line.setEncoding(CallerEncoding::kUtf8);
  fake.receive("ab\xC3\xA9");
  EXPECT_EQ(line.COMREAD(), 'a');
  line.COMPURGE();
  EXPECT_EQ(fake.purges(), 1);
  EXPECT_FALSE(line.COMREADY());
  // Half a character when the purge came: its rest is no key.
  fake.receive("\xE2\x96");
  EXPECT_FALSE(line.COMREADY());
  line.COMPURGE();
  fake.receive("\x91z");
  EXPECT_EQ(readAll(), "z");
}

TEST_F(CallerLineTest, KeysTranslatedBeforeTheTranslationStopsAreStillRead) {
  line.setEncoding(CallerEncoding::kUtf8);
  fake.receive("\xC3\xA9xy");
  EXPECT_EQ(line.COMREAD(), 0x82);
  line.setEncoding(CallerEncoding::kCp437);
  EXPECT_EQ(readAll(), "xy");
  fake.receive("\xB0");
  EXPECT_EQ(readAll(), "\xB0");
}

TEST_F(CallerLineTest, TheLineUnderneathAnswersTheRest) {
  line.setTelnet(true);
  line.setEncoding(CallerEncoding::kUtf8);
  EXPECT_EQ(line.COMOPEN(), kFossilSignature);
  line.COMDTR(false);
  EXPECT_EQ(fake.dtrChanges(), "0");
  line.COMSEND("held");
  EXPECT_EQ(fake.held(), "held");
  EXPECT_TRUE(line.flush());
  EXPECT_EQ(fake.held(), "");

  EXPECT_FALSE(line.carrierEvent());
  fake.dropCarrier();
  EXPECT_TRUE(line.COMNOCARR());
  EXPECT_TRUE(line.carrierEvent());
  EXPECT_FALSE(line.carrierEvent()) << "said once";
  line.COMCLOSE();
  EXPECT_EQ(fake.closes(), 1);
}

// The trace sees the wire: what goes out after the translations, what came
// in before them, each with the clock's time, and how the line was set.
TEST_F(CallerLineTest, TheTraceHasTheBytesAsTheyAreOnTheWire) {
  const LocalTime start = makeLocalTime(2026, 12, 22, 14, 30, 0);
  VirtualClock clock(start);
  testing::TraceEvents trace;
  line.attachTrace(&trace, clock);
  line.setTelnet(true);
  line.setEncoding(CallerEncoding::kUtf8);
  clock.advance(std::chrono::microseconds(17));
  EXPECT_EQ(sentFor("\xFF\x01\xDB"), "\u00A0☺█");
  fake.receive("\xFF\xFB\x01\xC3\xA9");
  EXPECT_EQ(readAll(), "\x82");
  line.setEncoding(CallerEncoding::kCp437);
  EXPECT_EQ(sentFor("\xFF"), "\xFF\xFF");
  line.setTelnet(false);
  fake.receive("ab");
  EXPECT_EQ(readAll(), "ab");

  const std::vector<TraceEvent> expected = {
      {start.time_since_epoch().count(), TraceKind::kLine, "cp437 telnet"},
      {start.time_since_epoch().count(), TraceKind::kLine, "utf8 telnet"},
      {(start + std::chrono::microseconds(17)).time_since_epoch().count(), TraceKind::kOut,
       "\u00A0☺█"},
      {(start + std::chrono::microseconds(17)).time_since_epoch().count(), TraceKind::kIn,
       "\xFF\xFB\x01\xC3\xA9"},
      {(start + std::chrono::microseconds(17)).time_since_epoch().count(), TraceKind::kLine,
       "cp437 telnet"},
      {(start + std::chrono::microseconds(17)).time_since_epoch().count(), TraceKind::kOut,
       "\xFF\xFF"},
      {(start + std::chrono::microseconds(17)).time_since_epoch().count(), TraceKind::kLine,
       "cp437"},
      {(start + std::chrono::microseconds(17)).time_since_epoch().count(), TraceKind::kIn, "a"},
      {(start + std::chrono::microseconds(17)).time_since_epoch().count(), TraceKind::kIn, "b"},
  };
  EXPECT_EQ(trace.events, expected);
}

}  // namespace
}  // namespace quorel
