// Sysop chat, and the screen copy that chat and shell put back afterwards:
// what both screens show during and after, the half-typed input, and the
// minutes given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/os/errors.h"
#include "door/os/sysop_display.h"
#include "door/os/sysop_shell.h"
#include "support/door_fixture.h"
#include "support/text_count.h"
#include "support/vterm_screen.h"

namespace quorel {
namespace {

using vexlot::testing::timesIn;

using testing::DoorFixture;
using testing::visible;
using testing::VtermScreen;
using namespace std::chrono_literals;

const std::string kF5 = std::string(1, '\0') + '?';
const std::string kF10 = std::string(1, '\0') + 'D';
const std::string kEscape = "\x1b";

// The sysop's view: the last frame shown while the chat's heading was up.
struct ChatWatcher final : SysopDisplay {
  void present(LocalScreen& screen) override {
    if (screen.rowText(1).starts_with("Sysop CHAT active")) chatFrame = screen.cells();
  }
  std::optional<LocalScreen::Cells> chatFrame;
};

// A caller at the bet prompt of a screen in colour; the test has them type
// "50", and the sysop may open a chat before they finish with "0".
struct ChatFixture : DoorFixture {
  explicit ChatFixture(LocalTime start = makeLocalTime(2026, 12, 22, 14, 30, 0))
      : DoorFixture(start) {
    remoteAnsi();
    door.session.programName = "Vexlot";
    door.attachSysopDisplay(&watcher);
    door.CLRSCR(0);
    door.DISPTEXT("~Vexlot~ slot machine", {.fg = 14, .row = 2, .col = 10});
    door.DISPTEXT("JACKPOT", {.fg = 12, .blink = 1, .row = 5, .col = 30});
    door.DISPTEXT(std::string(80, '='), {.fg = 9, .bg = 1, .row = 22, .col = 1});
    door.DISPTEXT("Your bet?", {.fg = 11, .row = 17, .col = 14});
  }
  void betPrompt() { door.GETINPUT({.echoFg = 10, .promptRow = 17, .promptCol = 24, .echo = 1}); }

  ChatWatcher watcher;
};

// Rows 1 to 23 as a terminal shows them: characters and colours.
void expectSameUpperRows(const VtermScreen& got, const VtermScreen& want) {
  for (int row = 1; row <= 23; ++row) {
    SCOPED_TRACE(row);
    ASSERT_EQ(got.rowText(row), want.rowText(row));
    for (int col = 1; col <= 80; ++col) {
      const auto g = got.cell(row, col), w = want.cell(row, col);
      if (g.ch == U' ' && w.ch == U' ' && g.bg == w.bg) continue;
      EXPECT_EQ(g.fg, w.fg) << col;
      EXPECT_EQ(g.bg, w.bg) << col;
      EXPECT_EQ(g.bold, w.bold) << col;
      EXPECT_EQ(g.blink, w.blink) << col;
    }
  }
}

TEST(Chat, AcrossMidnightGivesTheMinutesBackAndPutsTheCallerBack) {
  const LocalTime start = makeLocalTime(2026, 12, 22, 23, 57, 50);
  // The same call without the chat, to compare with.
  ChatFixture twin(start);
  twin.script.callerSends(1s, "50");
  twin.script.callerSends(2s, "0\r");
  twin.betPrompt();

  ChatFixture f(start);
  f.script.callerSends(1s, "50");
  f.script.sysopPresses(10s, kF10);  // 23:58:00
  // Keys now and then, or the caller would time out.
  f.script.callerSends(60s, "hi sysop\r");
  for (const char c : std::string("hello\r")) f.script.sysopPresses(150s, std::string(1, c));
  f.script.callerSends(240s, "bye\r");
  f.script.sysopPresses(310s, kEscape);  // 00:03:00
  f.script.callerSends(312s, "\r");      // the pause after the chat
  f.script.callerSends(314s, "0\r");
  f.betPrompt();

  EXPECT_EQ(f.door.inputLine, "500") << "the half-typed bet came back";
  EXPECT_EQ(twin.door.inputLine, "500");
  EXPECT_EQ(f.door.session.timeAdjust, -5) << "five minutes of chat given back";
  EXPECT_FALSE(f.door.chatActive);

  const std::string& sent = f.link.sent();
  const size_t began = sent.find("Sysop CHAT active at 23:58");
  const size_t ended = sent.find("Sysop CHAT ended at 00:03");
  ASSERT_NE(began, std::string::npos) << visible(sent);
  ASSERT_NE(ended, std::string::npos) << visible(sent);
  EXPECT_NE(sent.find("\x1b[1;32;40mh"), std::string::npos) << "echoed in light green";

  // During the chat both sides' lines were on the caller's screen.
  VtermScreen during;
  during.feed(sent.substr(0, ended));
  EXPECT_TRUE(during.rowText(3).starts_with("hi sysop ")) << during.rowText(3);
  EXPECT_TRUE(during.rowText(4).starts_with("hello "));
  EXPECT_TRUE(during.rowText(5).starts_with("bye "));
  EXPECT_EQ(during.cell(3, 1).fg, 2);
  EXPECT_TRUE(during.cell(3, 1).bold);

  // Afterwards the caller's screen and the local one are as if there had
  // been no chat.
  VtermScreen after, without;
  after.feed(f.link.sent());
  without.feed(twin.link.sent());
  expectSameUpperRows(after, without);
  EXPECT_EQ(after.cursorRow(), without.cursorRow());
  EXPECT_EQ(after.cursorCol(), without.cursorCol());
  for (int row = 1; row <= 23; ++row) {
    SCOPED_TRACE(row);
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(f.screen.at(row, col), twin.screen.at(row, col));
  }
  EXPECT_EQ(f.screen.rowText(25).substr(69, 4), "  59") << "the status lines count it too";
}

TEST(Chat, ALongLineWrapsItsLastWord) {
  ChatFixture f;
  std::string line;
  while (line.size() < 90) line += "word ";
  line.resize(90);
  f.script.sysopPresses(1s, kF10);
  f.script.callerSends(2s, line + "\r");
  f.script.sysopPresses(3s, kEscape);
  f.script.callerSends(4s, "\r");
  f.script.callerSends(5s, "\r");
  f.betPrompt();
  ASSERT_TRUE(f.watcher.chatFrame.has_value());
  LocalScreen chat;
  chat.restoreCells(*f.watcher.chatFrame);
  // The 79th character takes the echo to column 80, and the word it ends
  // goes down to the next row whole.
  EXPECT_EQ(chat.rowText(3), line.substr(0, 75) + std::string(5, ' '));
  EXPECT_EQ(chat.rowText(4).substr(0, 16), line.substr(75) + " ");
}

TEST(Chat, APromptWithWrappedRowsGoesOnWithItsOwnRows) {
  // The chat reads its own lines, which wrap too, inside the prompt's pass.
  std::string words;
  for (int i = 0; i < 12; ++i) words += "hello ";
  words += "worldly";  // the 79th character reaches column 80
  const std::string blanks(8, ' ');
  struct Case {
    const char* name;
    std::string after;  // typed once the prompt is back
    std::string line;
    std::string row3, row4;
  };
  const Case cases[] = {
      {"the whole line comes back", " ok\r", words + " ok", words.substr(0, 72) + blanks,
       "worldly ok "},
      {"backspacing over the row's start brings the prompt's row back, not the chat's",
       std::string(8, '\b') + "!\r", words.substr(0, 71) + "!", words.substr(0, 71) + "!" + blanks,
       std::string(11, ' ')},
  };
  std::string chatLine;
  while (chatLine.size() < 90) chatLine += "chat ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.cursorRow = 3;
    f.door.cursorCol = 1;
    f.script.callerSends(1s, words);
    f.script.sysopPresses(2s, kF10);
    f.script.callerSends(3s, chatLine + "\r");
    f.script.sysopPresses(4s, kEscape);
    f.script.callerSends(5s, "\r");  // the pause after the chat
    f.script.callerSends(6s, c.after);
    f.door.GETINPUT({.echoFg = 10, .echo = 1});
    EXPECT_EQ(f.door.inputLine, c.line);
    EXPECT_EQ(f.screen.rowText(3), c.row3);
    EXPECT_EQ(f.screen.rowText(4).substr(0, 11), c.row4);
  }
}

TEST(Chat, WithTheLocalDisplayOffTheChatIsShownLocallyAndThenBlankAgain) {
  ChatFixture f;
  f.door.session.localDisplay.value = 0;
  f.screen.clearAll();
  f.script.sysopPresses(1s, kF10);
  f.script.callerSends(2s, "can you see me\r");
  f.script.sysopPresses(3s, kEscape);
  f.script.callerSends(4s, "\r");
  f.script.callerSends(5s, "\r");
  f.betPrompt();
  ASSERT_TRUE(f.watcher.chatFrame.has_value());
  LocalScreen chat;
  chat.restoreCells(*f.watcher.chatFrame);
  EXPECT_TRUE(chat.rowText(3).starts_with("can you see me"));
  EXPECT_EQ(f.door.session.localDisplay.value, 0);
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(f.screen.rowText(row), std::string(80, ' '));
  }
}

TEST(Chat, F10AgainIsIgnoredAndF5OpensAShellInsideIt) {
  struct Shell final : SysopShell {
    void run() override { ++runs; }
    int runs = 0;
  } shell;
  ChatFixture f;
  f.door.attachSysopShell(&shell);
  f.script.sysopPresses(1s, kF10);
  f.script.sysopPresses(2s, kF10);
  f.script.sysopPresses(3s, kF5);
  f.script.callerSends(4s, "\r");  // the pause after the shell
  f.script.callerSends(5s, "still here\r");
  f.script.sysopPresses(6s, kEscape);
  f.script.callerSends(7s, "\r");
  f.script.callerSends(8s, "\r");
  f.betPrompt();
  const std::string& sent = f.link.sent();
  EXPECT_EQ(timesIn(sent, "Sysop CHAT ended"), 1u) << "no chat inside the chat";
  EXPECT_EQ(shell.runs, 1);
  // The chat went on after the shell, on its own screen put back.
  const size_t back = sent.find("I'm back. Thanks for waiting!");
  const size_t ended = sent.find("Sysop CHAT ended");
  ASSERT_LT(back, ended);
  VtermScreen during;
  during.feed(sent.substr(0, ended));
  EXPECT_TRUE(during.rowText(1).starts_with("Sysop CHAT active"));
  EXPECT_TRUE(during.rowText(3).starts_with("still here"));
}

TEST(Chat, TheCallersTimeRunsOutInsideTheChat) {
  ChatFixture f;
  f.door.session.minutesLeft = 3;
  f.script.sysopPresses(1s, kF10);
  EXPECT_THROW(f.betPrompt(), ProgramEnd);
  const std::string& sent = f.link.sent();
  EXPECT_LT(sent.find("Sysop CHAT active"), sent.find("Sorry, but your time has expired!"));
  EXPECT_EQ(sent.find("Sysop CHAT ended"), std::string::npos);
}

TEST(Chat, ACallerWhoHangsUpEndsTheChat) {
  // With the door going on after a lost carrier, every input returns at
  // once, the chat's included: it must end rather than go round for ever.
  ChatFixture f;
  f.door.session.exitOnCarrierLoss = 0;
  f.script.callerSends(1s, "50");
  f.script.sysopPresses(2s, kF10);
  f.script.callerHangsUp(3s);
  f.betPrompt();
  EXPECT_EQ(f.door.session.carrierLost.value, 1);
  EXPECT_FALSE(f.door.chatActive);
  EXPECT_EQ(f.door.inputLine, "50");
  EXPECT_EQ(f.screen.rowText(17).substr(13, 12), "Your bet? 50") << "the local screen is back";
}

TEST(Scrshow, SendsRunsOfOneColourAndTheBlinkFromTheAttribute) {
  DoorFixture f;
  f.remoteAnsi();
  LocalScreen::Cells copy;
  copy.fill(Cell{' ', 0x07});
  copy[0] = {'a', 0x1E};  // yellow on blue
  copy[1] = {'b', 0x1E};
  copy[2] = {'c', 0x8C};             // light red, blinking
  copy[23 * 80] = {'s', 0x70};       // row 24 is the status lines'
  copy[21 * 80 + 79] = {'~', 0x07};  // markup stays text
  f.door.SCRSHOW(copy);
  const std::string& sent = f.link.sent();
  const std::string e = "\x1b";
  const std::string row1 = e + "[1;37;40m" + e + "[2J" +                  // CLRSCR
                           e + "[1;1f" + e + "[1;33;44mab" + e + "[0m" +  // the run so far
                           e + "[1;3f" + e + "[1;31;40m" + e + "[5;31;40mc" + e + "[0m" + e +
                           "[1;4f" + e + "[1;31;40m" + e + "[5;31;40m" + e + "[0m" + e + "[1;4f" +
                           e + "[0;37;40m " + e + "[0m" +  // the new colour
                           e + "[1;5f" + e + "[0;37;40m" + std::string(76, ' ') + e + "[0m\r\n";
  EXPECT_EQ(visible(sent.substr(0, row1.size())), visible(row1));
  EXPECT_NE(sent.find("~" + e + "[0m\r\n"), std::string::npos) << "row 22 ends the line";
  EXPECT_TRUE(sent.ends_with(e + "[23;1f" + e + "[0;37;40m" + std::string(80, ' ') + e + "[0m"))
      << "row 23 does not";
  EXPECT_EQ(sent.find('s'), std::string::npos) << "rows 24 and 25 are not sent";

  // Locally the rows are the copy's, whatever the line ends did there.
  for (int row = 1; row <= 23; ++row) {
    SCOPED_TRACE(row);
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(f.screen.at(row, col), copy[(row - 1) * 80 + col - 1]);
  }
}

}  // namespace
}  // namespace quorel

namespace quorel {
namespace {

TEST(Chat, TheInterruptedPromptsTimeOutDoesNotCountTheChat) {
  DoorFixture f;
  f.remoteAnsi();
  f.door.session.exitOnCarrierLoss = 0;
  const LocalTime start = f.clock.now();
  f.script.sysopPresses(5s, kF10);
  f.script.sysopPresses(200s, kEscape);
  f.script.callerSends(201s, "\r");  // the pause after the chat
  f.door.GETINPUT({.timeout = 30});
  EXPECT_EQ(f.door.inputLine, "-1");
  // Five seconds before the chat, the other 25 after it.
  EXPECT_GT(f.secondsSince(start), 225);
  EXPECT_LT(f.secondsSince(start), 232);
}

}  // namespace
}  // namespace quorel
