// The markup expander: what it makes of the rules' odd corners, and the same
// bytes as the step-by-step expander it replaced on every kind of text.
#include "door/output/markup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/door/output/markup_reference.h"

namespace quorel {
namespace {

const std::string E = "\x1b";
// Sent at both ends of each span, before the colour that follows, so that brightness or blink of
// the previous colour does not linger.
const std::string R = E + "[0m";

// The arguments of expandMarkup apart from the text, kept together so that one text can be tried
// under several of them.
struct Call {
  int16_t fg, bg;
  bool blink, colourAllowed;
};

// Calls that reach every branch of the colour sequences: in and out of
// range, dark and bright, blinking, and colour off.
const Call kCalls[] = {
    {7, 0, false, true},  {14, 1, true, true},  {4, 7, true, true},
    {-1, 8, false, true}, {16, -3, true, true}, {12, 0, true, false},
};

std::string describe(const std::string& text, const Call& call) {
  std::string shown;
  for (const char c : text) {
    // Without the cast a byte above 127 could be negative where char is signed and would print as
    // a negative number. The number shown after the backslash and x is decimal: byte 27 appears as
    // \x27.
    const auto code = static_cast<unsigned char>(c);
    shown += code >= 32 && code < 127 ? std::string(1, c) : "\\x" + std::to_string(code);
  }
  return "\"" + shown + "\" fg " + std::to_string(call.fg) + " bg " + std::to_string(call.bg) +
         (call.blink ? " blink" : "") + (call.colourAllowed ? "" : " no colour");
}

// A failed ASSERT leaves only this function, not the test that called it. The tests with many
// texts therefore look at HasFatalFailure themselves, so that one difference does not bring
// thousands of messages.
void expectSameAsReference(const std::string& text, const Call& call) {
  const MarkupText fast = expandMarkup(text, call.fg, call.bg, call.blink, call.colourAllowed);
  const MarkupText slow =
      testing::referenceExpandMarkup(text, call.fg, call.bg, call.blink, call.colourAllowed);
  ASSERT_EQ(fast.coloured, slow.coloured) << describe(text, call);
  ASSERT_EQ(fast.plain, slow.plain) << describe(text, call);
}

TEST(Markup, TheRulesOddCorners) {
  struct Case {
    const char* name;
    std::string text;
    std::string coloured;  // after the call's colour, light grey on black
    std::string plain;
  };
  const std::string grey = E + "[0;37;40m";
  // What follows the text of a span: the reset and then the colour of the call, which is the same
  // even when the span closes inside another one.
  const std::string back = R + grey;
  const Case cases[] = {
      {"a span of each code character", "~a~`b`@c@^d^|e|{f{}g}",
       R + E + "[1;34;40ma" + back + R + E + "[1;32;40mb" + back + R + E + "[1;36;40mc" + back + R +
           E + "[1;31;40md" + back + R + E + "[1;35;40me" + back + R + E + "[1;33;40mf" + back + R +
           E + "[1;37;40mg" + back,
       "abcdefg"},
      {"spans of two kinds cross: each closes at its own twin", "~a@b~c@",
       R + E + "[1;34;40ma" + R + E + "[1;36;40mb" + back + "c" + back, "abc"},
      {"of three alike the last is text", "~a~b~", R + E + "[1;34;40ma" + back + "b~", "ab~"},
      {"an empty span still sends its colours", "~~", R + E + "[1;34;40m" + back, ""},
      {"only the two bytes before the opening one are a prefix", "%%*~a~",
       "%" + R + E + "[5;34;40ma" + back, "%a"},
      {"a star before a star is text", "**~a~", "*" + R + E + "[0;34;40ma" + back, "*a"},
      {"a prefix before a closing character is text", "~a*~", R + E + "[1;34;40ma*" + back, "a*"},
      {"a prefix before an unpaired character is text", "*~", "*~", "*~"},
      {"a prefix inside a span belongs to the inner one", "~*@a@~",
       R + E + "[1;34;40m" + R + E + "[0;36;40ma" + back + back, "a"},
      {"a closing sequence is never taken for a prefix's twin", "%~~*@a@",
       R + E + "[1;34;40m" + E + "[5;34;40m" + back + R + E + "[0;36;40ma" + back, "a"},
      {"a bright span blinks by sending its colour twice", "%}a}",
       R + E + "[1;37;40m" + E + "[5;37;40ma" + back, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkupText out = expandMarkup(c.text, 7, 0, false, true);
    EXPECT_EQ(out.coloured, grey + c.coloured);
    EXPECT_EQ(out.plain, c.plain);
    // The reference is held to the same handwritten bytes, so the comparisons further down do not
    // rest on two expanders that merely share a mistake in these cases.
    const MarkupText was = testing::referenceExpandMarkup(c.text, 7, 0, false, true);
    EXPECT_EQ(was.coloured, grey + c.coloured) << "the reference agrees";
  }
}

// The blink rule still goes by the colour asked for: a dark one blinks by
// its first digit.
TEST(Markup, WithoutColourEverySequenceIsBrightWhite) {
  // The call asks for dark red on green, but without colour both give way to white on black. Since
  // 4 is dark, one sequence starting with 5 is enough to blink; the span itself does not blink, so
  // it gets 1;37;40 although its star asked for a dark colour.
  const MarkupText out = expandMarkup("*~a~b", 4, 2, true, false);
  const std::string blinking = E + "[5;37;40m";
  EXPECT_EQ(out.coloured, blinking + R + E + "[1;37;40ma" + R + blinking + "b");
  EXPECT_EQ(out.plain, "ab");
}

TEST(Markup, SameAsTheReferenceOnTheGamesTexts) {
  const std::string texts[] = {
      " Press (%}ENTER}) to Continue ",
      "  J}A}C}K}P}O}T  ",
      "Nobody*} on }01-01-2026",
      "`Jackpot Paid`*} -} $1,000,000",
      "Rhonda Reels *}on} 11-03-2025 *}with} $3,100,000",
      "}P}lay or }Q}uit",
      "*@Pays a Minimum @$100",
      "@Turns Per Day =@25",
      "~Returning To~ Test BBS",
      "You Have^ 3^ Make-Up Game(s) Available!",
      "~J~^K^`R`",
      "50% off ^",
      "",
  };
  for (const std::string& text : texts)
    for (const Call& call : kCalls) expectSameAsReference(text, call);
}

// Every text of up to six characters over the code characters, both
// prefixes and a letter: every way spans can open, close, nest and cross.
TEST(Markup, SameAsTheReferenceOnEveryShortText) {
  // Five characters give 5 texts of one character, 25 of two and so on up to 15,625 of six, 19,531
  // with the empty one. Another character here would multiply the longest level several times
  // over.
  const std::string alphabet = "~@*%x";
  std::vector<std::string> level = {""};
  for (int length = 0; length <= 6; ++length) {
    std::vector<std::string> longer;
    for (const std::string& text : level) {
      // One call blinks in a bright colour on a coloured background, the other has colour switched
      // off, so both forms of the sequences meet each text.
      for (const Call& call : {kCalls[1], kCalls[5]}) expectSameAsReference(text, call);
      if (::testing::Test::HasFatalFailure()) return;
      for (const char c : alphabet) longer.push_back(text + c);
    }
    level = std::move(longer);
  }
}

TEST(Markup, SameAsTheReferenceOnLongRuns) {
  std::vector<std::string> texts;
  for (const char code : std::string("~`@^|{}")) {
    // An odd number of equal characters leaves the last without a twin, an even number pairs them
    // all as empty spans: 999 and 1000 try both at length.
    for (const size_t n : {1, 2, 3, 999, 1000}) texts.emplace_back(n, code);
    std::string prefixed;
    // The prefixes alternate between a star and the pair of percent sign and star, so dark spans
    // and dark blinking ones follow each other directly.
    for (int i = 0; i < 300; ++i) prefixed += std::string(i % 2 ? "%*" : "*") + code + "ab" + code;
    texts.push_back(prefixed);
  }
  std::string nested;
  // The twin of each character comes seven places later, behind the other six, so spans keep
  // opening before earlier ones have closed.
  for (int i = 0; i < 200; ++i) nested += "~`@^|{}";
  texts.push_back(nested);
  // Prefix characters with no code character after them, which have to come through as plain text.
  texts.emplace_back(2000, '%');
  for (const std::string& text : texts)
    for (const Call& call : {kCalls[0], kCalls[2]}) expectSameAsReference(text, call);
}

// Random bytes, most of them markup, a fixed seed so a failure repeats.
TEST(Markup, SameAsTheReferenceOnRandomText) {
  const std::string markup = "~`@^|{}*%";
  // The standard fixes the numbers this generator gives for a seed, so the texts are the same with
  // each library.
  std::mt19937 random(14);
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 700, '\0');
    for (char& c : text) {
      const unsigned pick = random() % 4;
      // About a quarter of the bytes can be anything, including 0 and escape; the others come from
      // the seven code characters and the two prefixes.
      c = pick == 0 ? static_cast<char>(random() % 256) : markup[random() % markup.size()];
    }
    // Going round the six calls gives each of them 50 of the 300 texts.
    expectSameAsReference(text, kCalls[round % std::size(kCalls)]);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quorel
