// The caller's arrows, Home, End, function keys and Escape at the door's
// prompts: one key each, never typed, and nothing of them left for the next
// prompt.
#include <gtest/gtest.h>

#include <functional>

#include "support/door_fixture.h"

namespace quorel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::DoorFixture;
using testing::visible;

const struct {
  const char* name;
  std::string bytes;
} kKeys[] = {
    {"Up", "\x1b[A"},
    {"Down", "\x1b[B"},
    {"Right", "\x1b[C"},
    {"Left", "\x1b[D"},
    {"Up, application cursor keys", "\x1bOA"},
    {"Down, application cursor keys", "\x1bOB"},
    {"Right, application cursor keys", "\x1bOC"},
    {"Left, application cursor keys", "\x1bOD"},
    {"Home", "\x1b[H"},
    {"Home, tmux and screen", "\x1b[1~"},
    {"End", "\x1b[F"},
    {"End, tmux and screen", "\x1b[4~"},
    {"F1", "\x1bOP"},
    {"F2", "\x1bOQ"},
    {"F3", "\x1bOR"},
    {"F4", "\x1bOS"},
    {"F1, rxvt", "\x1b[11~"},
    {"F1, the Linux console", "\x1b[[A"},
    {"Escape", "\x1b"},
};

// How each key reaches the door: in one read, or its ESC first and the rest
// in a second read soon after.
enum class Arrival { kOneRead, kSplit };

void callerPresses(DoorFixture& f, double at, const std::string& key, Arrival arrival) {
  if (arrival == Arrival::kOneRead) {
    f.script.callerSends(std::chrono::duration<double>(at), key);
    return;
  }
  f.script.callerSends(std::chrono::duration<double>(at), key.substr(0, 1));
  f.script.callerSends(std::chrono::duration<double>(at + 0.02), key.substr(1));
}

// The bet prompt.
const Input kBet{.timeout = 270, .echoFg = 10, .promptRow = 17, .promptCol = 25, .echo = 1};

// "Play or Quit": one key, read where the question left the cursor.
void playOrQuit(Door& door) {
  door.GETINPUT({.maxLength = 1, .timeout = 270, .autoReturn = 1});
}

std::function<void(Door&)> getInput(Input how) {
  return [how](Door& door) { door.GETINPUT(how); };
}

TEST(CallerKeysAtPrompts, AKeyTypesNothingIntoTheBetField) {
  // "1", the key, "0" and Enter; then the next prompt, answered 2 s later.
  // Returns what the caller was sent for the bet.
  const auto bet = [](const std::string& key, Arrival arrival) {
    DoorFixture f;
    f.remoteAnsi();
    f.script.callerSends(seconds(1), "1");
    if (!key.empty()) callerPresses(f, 2, key, arrival);
    f.script.callerSends(seconds(3), "0\r");
    f.door.GETINPUT(kBet);
    EXPECT_EQ(f.door.inputLine, "10");
    EXPECT_EQ(f.screen.rowText(17).substr(24, 4), "10  ") << "nothing shown locally";
    const std::string sent = f.link.sent();

    const LocalTime asked = f.clock.now();
    f.script.callerSends(seconds(2), "q");
    playOrQuit(f.door);
    EXPECT_EQ(f.door.inputLine, "q");
    EXPECT_DOUBLE_EQ(f.secondsSince(asked), 2.0) << "nothing left answered the next prompt";
    return sent;
  };
  const std::string withoutKey = bet("", Arrival::kOneRead);
  for (const auto& key : kKeys) {
    for (const Arrival arrival : {Arrival::kOneRead, Arrival::kSplit}) {
      if (arrival == Arrival::kSplit && key.bytes.size() == 1) continue;
      SCOPED_TRACE(key.name);
      SCOPED_TRACE(arrival == Arrival::kOneRead ? "in one read" : "split");
      EXPECT_EQ(visible(bet(key.bytes, arrival)), visible(withoutKey)) << "nothing echoed";
    }
  }
}

TEST(CallerKeysAtPrompts, AKeyAnswersAOneKeyPromptOnceAndShowsNothing) {
  const struct {
    const char* name;
    std::function<void(Door&)> ask;
  } prompts[] = {
      {"<Any Key>", getInput({.maxLength = 1,
                              .timeout = 270,
                              .autoReturn = 1,
                              .prompt = "<Any Key>",
                              .promptFg = 7,
                              .promptRow = 23,
                              .promptCol = 35})},
      {"Play or Quit", playOrQuit},
      {"Play (Y/N)", getInput({.maxLength = 1,
                               .timeout = 270,
                               .autoReturn = 1,
                               .prompt = "Play (Y/N)",
                               .promptFg = 10,
                               .promptRow = 10,
                               .promptCol = 34})},
      {"a one-key prompt that echoes",
       getInput({.maxLength = 1, .echoFg = 10, .autoReturn = 1, .echo = 1})},
      {"Press Enter or E", [](Door& d) { d.PAUSEEX(); }},
  };
  // The prompt answered by the caller's key at 1 s, then Play or Quit by
  // "q" at 3 s.
  struct Answer {
    std::string line;
    std::string shown;  // what the caller was sent once the key was in
    double after;       // seconds to the prompt's return
  };
  const auto answer = [](const auto& prompt, const std::string& key, Arrival arrival) {
    DoorFixture f;
    f.remoteAnsi();
    f.door.cursorRow = 12;
    f.door.cursorCol = 30;
    const LocalTime start = f.clock.now();
    Answer got;
    f.link.onSend = [&](std::string_view bytes) {
      if (f.clock.now() > start) got.shown += bytes;
    };
    callerPresses(f, 1, key, arrival);
    f.script.callerSends(seconds(3), "q");
    prompt.ask(f.door);
    got.after = f.secondsSince(start);
    got.line = f.door.inputLine;

    playOrQuit(f.door);
    EXPECT_EQ(f.door.inputLine, "q");
    EXPECT_DOUBLE_EQ(f.secondsSince(start), 3.0) << "the next prompt waited for the caller's key";
    return got;
  };

  for (const auto& prompt : prompts) {
    SCOPED_TRACE(prompt.name);
    // Enter echoes nothing: a key must show the caller no more than it.
    const Answer enter = answer(prompt, "\r", Arrival::kOneRead);
    for (const auto& key : kKeys) {
      for (const Arrival arrival : {Arrival::kOneRead, Arrival::kSplit}) {
        if (arrival == Arrival::kSplit && key.bytes.size() == 1) continue;
        SCOPED_TRACE(key.name);
        SCOPED_TRACE(arrival == Arrival::kOneRead ? "in one read" : "split");
        const Answer got = answer(prompt, key.bytes, arrival);
        EXPECT_EQ(got.line, "\x1b") << "no answer of the game's";
        EXPECT_EQ(visible(got.shown), visible(enter.shown));
        // Escape is known for certain only once the wait is over; a
        // sequence as soon as its last byte is in.
        const double expected =
            key.bytes.size() == 1 ? 1.05 : (arrival == Arrival::kSplit ? 1.02 : 1.0);
        EXPECT_NEAR(got.after, expected, 1e-6) << "woken for the key, not at the next second";
      }
    }
  }
}

TEST(CallerKeysAtPrompts, TheCallersKeysAreNeverTheSysops) {
  {
    SCOPED_TRACE("the caller's F10 starts no chat");
    DoorFixture f;
    f.remoteAnsi();
    f.script.callerSends(seconds(1), "\x1b[21~");
    f.script.callerSends(seconds(2), "5\r");
    f.door.GETINPUT(kBet);
    EXPECT_EQ(f.door.inputLine, "5");
    EXPECT_FALSE(f.door.chatActive);
    EXPECT_EQ(f.link.sent().find("CHAT"), std::string::npos);
  }
  {
    SCOPED_TRACE("the caller's Escape does not end the sysop's chat");
    DoorFixture f;
    f.remoteAnsi();
    f.door.chatActive = true;
    f.script.callerSends(seconds(1), "\x1b");
    f.script.callerSends(seconds(2), "hi\r");
    f.door.GETINPUT({.echoFg = 10, .autoReturn = 1, .promptFg = 11, .echo = 1});
    EXPECT_EQ(f.door.inputLine, "hi");
  }
}

TEST(CallerKeysAtPrompts, FlushingDropsAHalfReadKey) {
  // The prompt runs out of time while the caller's Escape waits to be
  // decided; flushed, it must not answer the next prompt.
  DoorFixture f;
  f.remoteAnsi();
  f.script.callerSends(milliseconds(2990), "\x1b");
  f.door.GETINPUT({.maxLength = 1, .timeout = 2, .autoReturn = 1});
  ASSERT_EQ(f.door.inputLine, "-1");
  f.door.FLUSHIN(0);
  const LocalTime asked = f.clock.now();
  f.script.callerSends(seconds(2), "y");
  playOrQuit(f.door);
  EXPECT_EQ(f.door.inputLine, "y");
  EXPECT_DOUBLE_EQ(f.secondsSince(asked), 2.0);
}

}  // namespace
}  // namespace quorel
