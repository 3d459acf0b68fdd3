// The sysop's keys: the bytes terminals send, in DOS key strings.
#include "door/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorel {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<std::string>;

const KeyDecoder::Time t0 = KeyDecoder::Time{} + std::chrono::hours(5);
const milliseconds kWait = KeyDecoder::kEscapeWait;

// A DOS key string from a literal that may hold character 0: k("\0H") is Up.
template <size_t N>
std::string k(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// Every key complete at `now`.
Keys drain(KeyDecoder& d, KeyDecoder::Time now) {
  Keys keys;
  for (std::string key = d.next(now); !key.empty(); key = d.next(now)) keys.push_back(key);
  return keys;
}

// The keys of `bytes` arriving together, with those decided once the wait
// for the rest of a sequence is over.
Keys decode(const std::string& bytes) {
  KeyDecoder d;
  d.feed(bytes, t0);
  Keys keys = drain(d, t0);
  for (const auto& key : drain(d, t0 + kWait)) keys.push_back(key);
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

// What each terminal sends for the keys the door knows.
const Case kTerminalKeys[] = {
    {"xterm: Up", "\x1b[A", {k("\0H")}},
    {"xterm: Down", "\x1b[B", {k("\0P")}},
    {"xterm: Right", "\x1b[C", {k("\0M")}},
    {"xterm: Left", "\x1b[D", {k("\0K")}},
    {"xterm: Home", "\x1b[H", {k("\0G")}},
    {"xterm: End", "\x1b[F", {k("\0O")}},
    {"xterm: Insert", "\x1b[2~", {k("\0R")}},
    {"xterm: Delete", "\x1b[3~", {k("\0S")}},
    {"xterm: PgUp", "\x1b[5~", {k("\0I")}},
    {"xterm: PgDn", "\x1b[6~", {k("\0Q")}},
    {"xterm: F1", "\x1bOP", {k("\0;")}},
    {"xterm: F2", "\x1bOQ", {k("\0<")}},
    {"xterm: F3", "\x1bOR", {k("\0=")}},
    {"xterm: F4", "\x1bOS", {k("\0>")}},
    {"xterm: F5", "\x1b[15~", {k("\0?")}},
    {"xterm: F6", "\x1b[17~", {k("\0@")}},
    {"xterm: F7", "\x1b[18~", {k("\0A")}},
    {"xterm: F8", "\x1b[19~", {k("\0B")}},
    {"xterm: F9", "\x1b[20~", {k("\0C")}},
    {"xterm: F10", "\x1b[21~", {k("\0D")}},
    {"xterm, application cursor keys: Up", "\x1bOA", {k("\0H")}},
    {"xterm, application cursor keys: Down", "\x1bOB", {k("\0P")}},
    {"xterm, application cursor keys: Right", "\x1bOC", {k("\0M")}},
    {"xterm, application cursor keys: Left", "\x1bOD", {k("\0K")}},
    {"xterm, application cursor keys: Home", "\x1bOH", {k("\0G")}},
    {"xterm, application cursor keys: End", "\x1bOF", {k("\0O")}},
    {"xterm: Ctrl-Up is Up", "\x1b[1;5A", {k("\0H")}},
    {"xterm: Shift-Left is Left", "\x1b[1;2D", {k("\0K")}},
    {"xterm: Shift-Home is Home", "\x1b[1;2H", {k("\0G")}},
    {"xterm: Ctrl-End is End", "\x1b[1;5F", {k("\0O")}},
    {"xterm: Shift-F1 is F1", "\x1b[1;2P", {k("\0;")}},
    {"xterm: Ctrl-F4 is F4", "\x1b[1;5S", {k("\0>")}},
    {"xterm: Shift-F5 is F5", "\x1b[15;2~", {k("\0?")}},
    {"xterm: Ctrl-F10 is F10", "\x1b[21;5~", {k("\0D")}},
    {"xterm: Alt-PgDn is PgDn", "\x1b[6;3~", {k("\0Q")}},
    {"xterm: Ctrl-Delete is Delete", "\x1b[3;5~", {k("\0S")}},
    {"tmux and screen: Home", "\x1b[1~", {k("\0G")}},
    {"tmux and screen: End", "\x1b[4~", {k("\0O")}},
    {"rxvt: Home", "\x1b[7~", {k("\0G")}},
    {"rxvt: End", "\x1b[8~", {k("\0O")}},
    {"rxvt: F1", "\x1b[11~", {k("\0;")}},
    {"rxvt: F2", "\x1b[12~", {k("\0<")}},
    {"rxvt: F3", "\x1b[13~", {k("\0=")}},
    {"rxvt: F4", "\x1b[14~", {k("\0>")}},
    {"Linux console: F1", "\x1b[[A", {k("\0;")}},
    {"Linux console: F2", "\x1b[[B", {k("\0<")}},
    {"Linux console: F3", "\x1b[[C", {k("\0=")}},
    {"Linux console: F4", "\x1b[[D", {k("\0>")}},
    {"Linux console: F5", "\x1b[[E", {k("\0?")}},
    {"Linux console: F6", "\x1b[17~", {k("\0@")}},
    {"meta sends escape: Alt-X", "\x1bx", {k("\0-")}},
    {"meta sends escape: Alt-Shift-X", "\x1bX", {k("\0-")}},
    {"meta sends escape: Alt-N", "\x1bn", {k("\0001")}},
    {"meta sends escape: Alt-Shift-N", "\x1bN", {k("\0001")}},
    {"meta sends escape: Alt-Up is Escape, then Up", "\x1b\x1b[A", {"\x1b", k("\0H")}},
    {"any: Escape", "\x1b", {"\x1b"}},
    {"any: Escape twice", "\x1b\x1b", {"\x1b", "\x1b"}},
    {"any: letters and a blank", "aZ 9", {"a", "Z", " ", "9"}},
    {"any: Tab", "\t", {"\t"}},
    {"any: Ctrl-A", "\x01", {"\x01"}},
    {"xterm, tmux, Linux console: Backspace (DEL)", "\x7f", {"\b"}},
    {"some terminals: Backspace (Ctrl-H)", "\x08", {"\b"}},
    {"raw mode: Enter (CR)", "\r", {"\r"}},
    {"Ctrl-J, or a line with LF endings: Enter (LF)", "\n", {"\r"}},
    {"telnet-style: Enter (CR LF) is one Enter", "\r\n", {"\r"}},
    {"Enter twice (CR CR)", "\r\r", {"\r", "\r"}},
    {"Enter twice (LF LF)", "\n\n", {"\r", "\r"}},
    {"Enter twice (CR LF LF)", "\r\n\n", {"\r", "\r"}},
    {"Enter twice (LF CR)", "\n\r", {"\r", "\r"}},
    {"Enter after a key (CR x LF)", "\rx\n", {"\r", "x", "\r"}},
};

// Characters typed on a UTF-8 terminal.
const Case kTypedCharacters[] = {
    {"e acute", "\xC3\xA9", {"\x82"}},
    {"capital E acute", "\xC3\x89", {"\x90"}},
    {"sharp s", "\xC3\x9F", {"\xE1"}},
    {"pound sign", "\xC2\xA3", {"\x9C"}},
    {"one half", "\xC2\xBD", {"\xAB"}},
    {"no-break space, the last code", "\xC2\xA0", {"\xFF"}},
    {"alpha", "\xCE\xB1", {"\xE0"}},
    {"light shade, three bytes", "\xE2\x96\x91", {"\xB0"}},
    {"among ASCII",
     "a\xC3\xBC"
     "b",
     {"a", "\x81", "b"}},
    {"euro sign: not in the code page", "\xE2\x82\xAC", {}},
    {"emoji, four bytes: not in the code page", "\xF0\x9F\x98\x80", {}},
    {"smiling face: the glyph of Ctrl-A, not typed as it", "\xE2\x98\xBA", {}},
    {"house: the glyph of DEL, not a Backspace", "\xE2\x8C\x82", {}},
    {"e acute in three bytes (overlong)", "\xE0\x83\xA9", {}},
    {"slash in two bytes (overlong)", "\xC0\xAF", {}},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", {}},
    {"a continuation byte without its start", "\xA9z", {"z"}},
    {"a byte UTF-8 never uses", "\xFFz", {"z"}},
    {"a character cut short by a letter", "\xC3z", {"z"}},
    {"a character cut short by an arrow", "\xE2\x96\x1b[A", {k("\0H")}},
};

TEST(KeyDecoderTest, DecodesWhatEachTerminalSends) {
  for (const auto& c : kTerminalKeys) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

TEST(KeyDecoderTest, TypedCharactersBecomeTheirCodePage437Codes) {
  for (const auto& c : kTypedCharacters) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

// A terminal over ssh, or a read that comes too soon, splits the bytes of
// one key; every cut must give the same keys, and so must bytes that come
// one at a time within the wait.
TEST(KeyDecoderTest, BytesSplitBetweenReadsGiveTheSameKeys) {
  std::vector<const Case*> all;
  for (const auto& c : kTerminalKeys) all.push_back(&c);
  for (const auto& c : kTypedCharacters) all.push_back(&c);
  for (const Case* c : all) {
    SCOPED_TRACE(c->name);
    for (size_t cut = 1; cut < c->bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      KeyDecoder d;
      d.feed(c->bytes.substr(0, cut), t0);
      Keys keys = drain(d, t0 + milliseconds(5));
      d.feed(c->bytes.substr(cut), t0 + milliseconds(5));
      for (const auto& key : drain(d, t0 + milliseconds(5) + kWait)) keys.push_back(key);
      EXPECT_EQ(keys, c->keys);
    }
    KeyDecoder d;
    Keys keys;
    auto at = t0;
    for (const char byte : c->bytes) {
      d.feed(std::string(1, byte), at);
      for (const auto& key : drain(d, at)) keys.push_back(key);
      at += kWait - milliseconds(1);
    }
    for (const auto& key : drain(d, at + kWait)) keys.push_back(key);
    EXPECT_EQ(keys, c->keys) << "one byte at a time";
  }
}

// Sequences the door has no key for, or that are reports and modes of the
// terminal: swallowed whole, so that the "z" typed after them is all there is.
TEST(KeyDecoderTest, SequencesWithoutADosKeyAreSwallowedWhole) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"xterm: F11", "\x1b[23~"},
      {"xterm: Shift-F12", "\x1b[24;2~"},
      {"xterm: Shift-Tab", "\x1b[Z"},
      {"xterm: keypad 5", "\x1b[E"},
      {"xterm, application cursor keys: keypad 5", "\x1bOE"},
      {"Linux console: keypad 5", "\x1b[G"},
      {"Linux console: no such key", "\x1b[[Z"},
      {"rxvt: Shift-Up", "\x1b[a"},
      {"meta sends escape: Alt-Q", "\x1bq"},
      {"meta sends escape: Alt-Enter", "\x1b\r"},
      {"meta sends escape: Alt-Backspace", "\x1b\x7f"},
      {"xterm: a cursor position report", "\x1b[24;80R"},
      {"xterm: a device attributes report", "\x1b[?1;2c"},
      {"xterm: an SGR mouse report", "\x1b[<0;10;5M"},
      {"xterm: focus in", "\x1b[I"},
      {"xterm: start of a bracketed paste", "\x1b[200~"},
      {"an intermediate byte", "\x1b[1 A"},
      {"a tilde after SS3", "\x1bO2~"},
      {"a tilde without a number", "\x1b[~"},
      {"a parameter list longer than any key's", "\x1b[" + std::string(300, '1') + "A"},
      {"Ctrl-Space (NUL)", std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes + "z"), Keys{"z"});
  }
}

// A byte that cannot continue a sequence ends it: the sequence is dropped,
// the byte counts.
TEST(KeyDecoderTest, ASequenceCutShortDropsOnlyItsOwnBytes) {
  const Case cases[] = {
      {"by Enter", "\x1b[1\r", {"\r"}},
      {"by another sequence", "\x1b[1;5\x1b[B", {k("\0P")}},
      {"by Escape", "\x1bO\x1b", {"\x1b"}},
      {"the Linux console's, by Enter", "\x1b[[\r", {"\r"}},
      {"by a typed character", "\x1b[\xC3\xA9", {"\x82"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

// When bytes came decides between the Escape key and the start of a
// sequence.
TEST(KeyDecoderTest, AnEscapeIsTheEscapeKeyOnlyWhenNothingFollowsInTime) {
  struct Feed {
    milliseconds at;
    std::string bytes;
  };
  const struct {
    const char* name;
    std::vector<Feed> feeds;
    milliseconds lookAt;
    Keys keys;
  } cases[] = {
      {"Escape, not yet decided", {{milliseconds(0), "\x1b"}}, kWait - milliseconds(1), {}},
      {"Escape, once the wait is over", {{milliseconds(0), "\x1b"}}, kWait, {"\x1b"}},
      {"the rest of Up just within the wait",
       {{milliseconds(0), "\x1b"}, {kWait - milliseconds(1), "[A"}},
       kWait * 3,
       {k("\0H")}},
      {"Escape, then [ and A typed after the wait",
       {{milliseconds(0), "\x1b"}, {kWait, "[A"}},
       kWait * 3,
       {"\x1b", "[", "A"}},
      {"Escape, then x typed after the wait: not Alt-X",
       {{milliseconds(0), "\x1b"}, {kWait * 2, "x"}},
       kWait * 3,
       {"\x1b", "x"}},
      {"the wait counts from the last byte",
       {{milliseconds(0), "\x1b["},
        {kWait - milliseconds(1), "1;5"},
        {kWait * 2 - milliseconds(2), "A"}},
       kWait * 3,
       {k("\0H")}},
      {"a sequence that stops half-way is dropped",
       {{milliseconds(0), "\x1b[1;5"}, {kWait * 2, "z"}},
       kWait * 3,
       {"z"}},
      {"a character that stops half-way is dropped",
       {{milliseconds(0), "\xC3"}, {kWait * 2, "\xA9z"}},
       kWait * 3,
       {"z"}},
      {"keys before an Escape do not wait for it",
       {{milliseconds(0), "ab\x1b"}},
       milliseconds(0),
       {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    Keys keys;
    for (const auto& f : c.feeds) {
      d.feed(f.bytes, t0 + f.at);
      for (const auto& key : drain(d, t0 + f.at)) keys.push_back(key);
    }
    for (const auto& key : drain(d, t0 + c.lookAt)) keys.push_back(key);
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(KeyDecoderTest, TheDeadlineIsWhenHeldBytesAreDecided) {
  KeyDecoder d;
  EXPECT_EQ(d.deadline(), std::nullopt) << "nothing held";
  d.feed("a", t0);
  EXPECT_EQ(d.deadline(), std::nullopt) << "a whole key holds nothing back";
  d.feed("\x1b", t0 + milliseconds(3));
  EXPECT_EQ(d.deadline(), t0 + milliseconds(3) + kWait);
  d.feed("[", t0 + milliseconds(10));
  EXPECT_EQ(d.deadline(), t0 + milliseconds(10) + kWait) << "pushed back by each byte";
  d.feed("A", t0 + milliseconds(11));
  EXPECT_EQ(d.deadline(), std::nullopt);

  KeyDecoder quick(milliseconds(10));
  quick.feed("\x1b", t0);
  EXPECT_EQ(quick.deadline(), t0 + milliseconds(10));
  EXPECT_EQ(quick.next(t0 + milliseconds(10)), "\x1b") << "a wait of its own";
  EXPECT_EQ(quick.deadline(), std::nullopt);
}

}  // namespace
}  // namespace quorel
