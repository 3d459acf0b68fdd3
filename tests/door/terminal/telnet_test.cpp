// Telnet on a board's socket: the caller's data out from among the
// commands, and 255 doubled on the way out.
#include "door/terminal/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorel {
namespace {

using namespace std::string_literals;

// The commands, by the names a telnet trace shows.
const std::string IAC = "\xff";
const std::string SB = IAC + "\xfa";
const std::string SE = IAC + "\xf0";
const std::string WILL = IAC + "\xfb";
const std::string WONT = IAC + "\xfc";
const std::string DO = IAC + "\xfd";
const std::string DONT = IAC + "\xfe";
const std::string ECHO = "\x01";
const std::string SGA = "\x03";
const std::string TTYPE = "\x18";
const std::string NAWS = "\x1f";

std::string filtered(std::string_view in) {
  TelnetInput input;
  std::string out;
  input.feed(in, out);
  return out;
}

// The same bytes in three reads, cut at `first` and `second`.
std::string filteredInThree(std::string_view in, size_t first, size_t second) {
  TelnetInput input;
  std::string out;
  input.feed(in.substr(0, first), out);
  input.feed(in.substr(first, second - first), out);
  input.feed(in.substr(second), out);
  return out;
}

std::string filteredByteByByte(std::string_view in) {
  TelnetInput input;
  std::string out;
  for (size_t at = 0; at < in.size(); ++at) input.feed(in.substr(at, 1), out);
  return out;
}

const struct {
  const char* name;
  std::string in;
  std::string data;
} kStreams[] = {
    {"nothing", "", ""},
    {"plain text", "hello, world", "hello, world"},
    {"NUL, ESC and 8-bit bytes", "a\0b\x1b[A\xb0\xfe"s, "a\0b\x1b[A\xb0\xfe"s},
    {"IAC IAC in the middle of text", "ab" + IAC + IAC + "cd",
     "ab\xff"
     "cd"},
    {"two 255s in a row", IAC + IAC + IAC + IAC, "\xff\xff"},
    {"IAC IAC at both ends", IAC + IAC + "x" + IAC + IAC, "\xffx\xff"},
    {"a window size", "a" + SB + NAWS + "\x00\x50\x00\x18"s + SE + "b", "ab"},
    {"a window 255 wide", SB + NAWS + "\x00"s + IAC + IAC + "\x00\x18"s + SE + "x", "x"},
    {"a window 255 high, the 255 just before IAC SE",
     SB + NAWS + "\x00\x50\x00"s + IAC + IAC + SE + "x", "x"},
    {"a window 65535 by 65535", SB + NAWS + IAC + IAC + IAC + IAC + IAC + IAC + IAC + IAC + SE, ""},
    {"a terminal type", SB + TTYPE + "\x00"s + "ANSI" + SE + "y", "y"},
    {"an empty subnegotiation", "a" + SB + SE + "b", "ab"},
    {"two subnegotiations back to back",
     SB + NAWS + "\x00\x50\x00\x18"s + SE + SB + TTYPE + "\x00"s + "VT100" + SE + "z", "z"},
    {"CR and LF inside a subnegotiation", SB + TTYPE + "\x00\r\n"s + SE + "q", "q"},
    {"a client's answers to the board", WILL + TTYPE + WILL + NAWS + DO + ECHO + DO + SGA + "go",
     "go"},
    {"every verb among text",
     "a" + WILL + ECHO + "b" + WONT + "\x22" + "c" + DO + SGA + "d" + DONT + NAWS + "e", "abcde"},
    {"an option byte 255 is no IAC", WILL + IAC + "a", "a"},
    {"an option byte CR or NUL is no data", DO + "\r" + DONT + "\x00"s + "a", "a"},
    {"NOP, DM, BRK, IP, AO, AYT, EC, EL, GA and EOR",
     "a" + IAC + "\xf1" + IAC + "\xf2" + IAC + "\xf3" + IAC + "\xf4" + IAC + "\xf5" + IAC + "\xf6" +
         IAC + "\xf7" + IAC + "\xf8" + IAC + "\xf9" + IAC + "\xef" + "b",
     "ab"},
    {"SE with no subnegotiation open", "a" + SE + "b", "ab"},
    {"IAC and a byte that is no command", "a" + IAC + "Ab" + IAC + "\x00"s + "c" + IAC + "\r\n",
     "abc\n"},
    {"IAC and a command inside a subnegotiation ends it",
     SB + NAWS + "\x00\x50" + WILL + ECHO + "a", "a"},
    {"IAC and a non-command inside a subnegotiation ends it", SB + TTYPE + IAC + "Zb", "b"},
    // Line ends are the key reading's: CR NUL and CR LF go on as they came.
    {"CR NUL stays CR NUL", "a\r\0b"s, "a\r\0b"s},
    {"CR LF stays CR LF", "a\r\nb", "a\r\nb"},
    {"a bare CR at the end", "ok\r", "ok\r"},
    {"CR CR NUL", "\r\r\0"s, "\r\r\0"s},
    {"a NUL not after CR stays", "\0a\0"s, "\0a\0"s},
    {"CR, then IAC IAC and NUL", "\r" + IAC + IAC + "\x00"s, "\r\xff\0"s},
    {"CR, then a command", "\r" + WILL + ECHO + "a", "\ra"},
    {"a command between CR and LF", "\r" + IAC + "\xf1" + "\n", "\r\n"},
    {"CR as the last byte of a subnegotiation is no data", SB + TTYPE + "\r" + SE + "\0"s, "\0"s},
};

TEST(TelnetInputTest, TakesTheDataFromAmongTheCommands) {
  for (const auto& c : kStreams) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filtered(c.in), c.data);
  }
}

// A read may end anywhere: inside a command, between CR and NUL, between
// the two 255s of a doubled one.
TEST(TelnetInputTest, AnySplitIntoReadsGivesTheSameData) {
  for (const auto& c : kStreams) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filteredByteByByte(c.in), c.data);
    for (size_t first = 0; first <= c.in.size(); ++first) {
      for (size_t second = first; second <= c.in.size(); ++second) {
        ASSERT_EQ(filteredInThree(c.in, first, second), c.data)
            << "reads cut at " << first << " and " << second;
      }
    }
  }
}

TEST(TelnetInputTest, AppendsToWhatIsAlreadyThere) {
  TelnetInput input;
  std::string out = "keys";
  input.feed("\r" + IAC, out);
  input.feed("\xf1\x00"s + "x", out);
  EXPECT_EQ(out, "keys\r\0x"s);
}

TEST(TelnetInputTest, ALongSubnegotiationUnderTheLimitIsDroppedWhole) {
  const std::string longName(TelnetInput::kMaxSubnegotiation - 8, 'T');
  const std::string in = SB + TTYPE + "\x00"s + longName + SE + "after";
  EXPECT_EQ(filtered(in), "after");
  EXPECT_EQ(filteredByteByByte(in), "after");
}

// A client that opens a subnegotiation and never closes it would otherwise
// leave the caller typing into nothing for the rest of the call.
TEST(TelnetInputTest, ASubnegotiationThatNeverEndsGivesTheLineBack) {
  const std::string in =
      SB + std::string(TelnetInput::kMaxSubnegotiation, 'z') + "hello" + IAC + IAC + "\r\0"s;
  const std::string data = "hello\xff\r\0"s;
  EXPECT_EQ(filtered(in), data);
  EXPECT_EQ(filteredByteByByte(in), data);
  for (size_t cut = 0; cut <= in.size(); ++cut) {
    ASSERT_EQ(filteredInThree(in, cut, cut), data) << "cut at " << cut;
  }

  // Nor does a stream of doubled 255s keep it open.
  std::string doubled = SB + NAWS;
  for (uint32_t n = 0; n < TelnetInput::kMaxSubnegotiation; ++n) doubled += IAC + IAC;
  const std::string out = filtered(doubled + "ok");
  EXPECT_TRUE(out.ends_with("ok")) << out.size() << " bytes";
  EXPECT_EQ(out.find_first_not_of('\xff'), out.size() - 2);
}

TEST(TelnetDataTest, DoublesEvery255AndChangesNothingElse) {
  const struct {
    std::string data;
    std::string sent;
  } kCases[] = {
      {"", ""},
      {"hello", "hello"},
      {"\xff", "\xff\xff"},
      {"a\xff\xff"
       "b",
       "a\xff\xff\xff\xff"
       "b"},
      {"\xff"
       "x\xff",
       "\xff\xff"
       "x\xff\xff"},
      {"\r\0\r\n\x1b[0m\xfe\xfa\xf0"s, "\r\0\r\n\x1b[0m\xfe\xfa\xf0"s},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.data));
    std::string out = "before";
    appendTelnetData(c.data, out);
    EXPECT_EQ(out, "before" + c.sent);
  }
}

TEST(TelnetLineTest, EveryByteGoesOutAndComesBack) {
  std::string everyByte;
  for (int code = 0; code < 256; ++code) everyByte += static_cast<char>(code);
  everyByte += everyByte;
  std::string sent;
  appendTelnetData(everyByte, sent);
  EXPECT_EQ(sent.size(), everyByte.size() + 2);
  EXPECT_EQ(filtered(sent), everyByte);
  EXPECT_EQ(filteredByteByByte(sent), everyByte);
}

}  // namespace
}  // namespace quorel
