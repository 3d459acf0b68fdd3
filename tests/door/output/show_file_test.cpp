// SHOWFILE and FEXIST: text files page by page, positioned screens in one
// piece, missing files, and what the sysop's screen shows meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "door/os/errors.h"
#include "support/door_fixture.h"
#include "support/fixture_files.h"
#include "support/stress_screens.h"
#include "support/temp_dir.h"
#include "support/text_count.h"

namespace quorel {
namespace {

using vexlot::testing::timesIn;

namespace fs = std::filesystem;
using testing::DoorFixture;
using testing::visible;
using vexlot::testing::TempDir;
using namespace std::chrono_literals;

// A std::string rather than a literal, so that E + "[2J" joins the two; adding two literals would
// not compile.
const std::string E = "\x1b";
// The end of PAUSEEX's prompt, in both modes.
const std::string kPromptEnd = "to Exit";

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The caller's stream cut at each continue-or-exit prompt.
std::vector<std::string> pages(const std::string& sent) {
  // Gives one piece more than there are prompts, since the rest after the last prompt is kept even
  // when empty. The prompt's opening words stay at the end of the piece before it; kPromptEnd
  // itself is dropped.
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at = sent.find(kPromptEnd); at != std::string::npos;
       at = sent.find(kPromptEnd, from)) {
    out.push_back(sent.substr(from, at - from));
    from = at + kPromptEnd.size();
  }
  out.push_back(sent.substr(from));
  return out;
}

// The first row of the local screen that starts with `text`, or 0.
int rowStartingWith(const LocalScreen& screen, const std::string& text) {
  // Rows count from 1, which leaves 0 free to mean that no row matched.
  for (int row = 1; row <= LocalScreen::kRows; ++row)
    if (screen.rowText(row).starts_with(text)) return row;
  return 0;
}

// A match may start at any column but must lie within one row; text that wraps onto the next row
// is not found.
bool screenShows(const LocalScreen& screen, const std::string& text) {
  for (int row = 1; row <= LocalScreen::kRows; ++row)
    if (screen.rowText(row).find(text) != std::string::npos) return true;
  return false;
}

// Every piece the door hands to the caller's line.
struct SendLog {
  explicit SendLog(FakeLink& link) {
    // The callback holds this object's address, so a SendLog must stay where it was made and
    // outlive the last send. The bytes are copied into a string because a view need not stay valid
    // after the call.
    link.onSend = [this](std::string_view bytes) { sends.emplace_back(bytes); };
  }
  std::vector<std::string> sends;
};

TEST(Showfile, TextIsShownInPagesOf21Lines) {
  struct Case {
    const char* name;
    int lines;
    std::vector<std::string> keys;  // one answer per prompt
    std::vector<size_t> pageLines;  // lines sent before each prompt, and after the last
  };
  // The prompt comes after every full 21 lines, whether or not more follow: 50 lines give 21, 21
  // and 8 with two prompts, while exactly 21 give one prompt and then an empty piece.
  const Case cases[] = {
      {"Enter at each prompt shows all 50", 50, {"\r", "\r"}, {21, 21, 8}},
      {"E at the first prompt ends after 21", 50, {"E"}, {21, 0}},
      {"a small e ends it too", 50, {"e"}, {21, 0}},
      {"E at the second prompt", 50, {"\r", "E"}, {21, 21, 0}},
      {"exactly 21 lines still end with a prompt", 21, {"\r"}, {21, 0}},
      {"a short file has no prompt", 5, {}, {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir::write("text.txt", numberedLines(c.lines));
    DoorFixture f;
    f.remoteAnsi();
    // Answers are scheduled before the call, because SHOWFILE does not return until it has had
    // them: the first at 1 second, the second at 2.
    for (size_t i = 0; i < c.keys.size(); ++i)
      f.script.callerSends(std::chrono::seconds(i + 1), c.keys[i]);
    f.door.SHOWFILE("text.txt", 0, 1);

    const std::vector<std::string> got = pages(f.link.sent());
    // Fatal, because the loop below indexes pageLines by the pieces found.
    ASSERT_EQ(got.size(), c.pageLines.size());
    // Number of the first line due on the page: 1, then 22, then 43.
    int next = 1;
    for (size_t p = 0; p < got.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      // Character 0 is built by count, since a literal starting with it would convert to an empty
      // string. Text lines end in character 0, CR, LF, so counting that ending counts the lines
      // shown.
      EXPECT_EQ(timesIn(got[p], std::string(1, '\0') + "\r\n"), c.pageLines[p]);
      if (c.pageLines[p] > 0) {
        // Each line goes as it is, then character 0 and CR LF.
        const std::string first = "line " + std::to_string(next) + std::string(1, '\0') + "\r\n";
        EXPECT_NE(got[p].find(first), std::string::npos) << visible(got[p]);
        // A missing clear fails here too: find then gives npos, larger than any position.
        EXPECT_LT(got[p].find(E + "[2J"), got[p].find(first)) << "each page on a clear screen";
      }
      next += static_cast<int>(c.pageLines[p]);
    }
  }
}

TEST(Showfile, WhatTheLocalScreenShows) {
  TempDir dir;
  TempDir::write("text.txt", numberedLines(50));
  {
    SCOPED_TRACE("the second page replaces the first, in bright white");
    DoorFixture f;
    f.remoteAnsi();
    f.script.callerSends(1s, "\r").callerSends(2s, "E");
    f.door.SHOWFILE("text.txt", 0, 1);
    const int row = rowStartingWith(f.screen, "line 22 ");
    ASSERT_GT(row, 0);
    EXPECT_EQ(rowStartingWith(f.screen, "line 42 "), row + 20);
    EXPECT_EQ(rowStartingWith(f.screen, "line 21 "), 0) << "the first page was cleared";
    // Attribute 0x0F is foreground 15, bright white, on background 0, black.
    EXPECT_EQ(f.screen.at(row, 1).attr, 0x0F);
  }
  {
    SCOPED_TRACE("local play: the sysop pages, nothing goes to the line");
    DoorFixture f;
    f.local();
    f.script.sysopPresses(1s, "e");
    f.door.SHOWFILE("text.txt", 0, 1);
    EXPECT_EQ(f.link.sent(), "");
    EXPECT_GT(rowStartingWith(f.screen, "line 21 "), rowStartingWith(f.screen, "line 1 "));
    EXPECT_EQ(rowStartingWith(f.screen, "line 22 "), 0);
  }
  {
    SCOPED_TRACE("without the local display the local screen stays as it was");
    DoorFixture f;
    f.remoteAnsi();
    f.door.session.localDisplay.value = 0;
    f.script.callerSends(1s, "E");
    f.door.SHOWFILE("text.txt", 0, 1);
    EXPECT_EQ(rowStartingWith(f.screen, "line 1 "), 0);
    // The caller still gets the whole first page; the switch affects the local screen alone.
    EXPECT_EQ(timesIn(f.link.sent(), std::string(1, '\0') + "\r\n"), 21u);
  }
}

TEST(Showfile, PositionedScreensGoInOnePiece) {
  struct Case {
    const char* name;
    std::string file;
    bool positioned;
    std::string joined;  // what a positioned screen sends before its character 0
    int16_t lines;
  };
  // One move with its letter straight after ESC[ makes the whole file go out joined, without its
  // line ends. A digit in between, as in ESC[2A, does not count, nor does an ESC parted from its
  // bracket by a line end. A last line without an end still counts as a line.
  const Case cases[] = {
      {"cursor up", "top\r\n" + E + "[1;31mred" + E + "[Aup\r\nend\r\n", true,
       "top" + E + "[1;31mred" + E + "[Aupend", 3},
      {"cursor down, LF line ends", "a\n" + E + "[Bb\n", true, "a" + E + "[Bb", 2},
      {"cursor forward, no end on the last line", "x" + E + "[Cy", true, "x" + E + "[Cy", 1},
      {"cursor back", E + "[Dz\r\n", true, E + "[Dz", 1},
      {"save cursor, caught as upper case", "a\r\n" + E + "[sb" + E + "[u\r\n", true,
       "a" + E + "[sb" + E + "[u", 2},
      {"lower-case letter after the bracket", E + "[a\r\n", true, E + "[a", 1},
      {"a move with a count is not one of them", E + "[2A\r\nx\r\n", false, "", 0},
      {"restore cursor alone", E + "[u\r\n", false, "", 0},
      {"absolute placing", E + "[5;10Hx\r\n", false, "", 0},
      {"colours only", E + "[1;33mgold\r\n", false, "", 0},
      {"a sequence broken over two lines", E + "\r\n[A\r\n", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir::write("screen.ans", c.file);
    DoorFixture f;
    f.remoteAnsi();
    // Differs from every expected line count, so a row left unset, or added to, would show.
    f.door.cursorRow = 7;
    SendLog log(f.link);
    f.door.SHOWFILE("screen.ans", 0, 1);
    ASSERT_FALSE(log.sends.empty());
    if (c.positioned) {
      EXPECT_EQ(visible(log.sends.back()), visible(c.joined + std::string(1, '\0')));
      EXPECT_EQ(f.door.cursorRow, c.lines);
    } else {
      // The ending tells the two ways apart: a joined screen stops at character 0, a line shown by
      // itself adds CR LF.
      EXPECT_TRUE(log.sends.back().ends_with(std::string(1, '\0') + "\r\n"))
          << "shown line by line: " << visible(log.sends.back());
    }
  }
}

TEST(Showfile, WholeScreens) {
  struct Case {
    const char* name;
    std::string art;
    int16_t lines;
    const char* shown;  // a text the local screen shows afterwards
  };
  const Case cases[] = {
      // CR LF, each row placed by ESC[row;colH, blanks skipped with ESC[C.
      {"the game's machine", testing::assetScreen("slot.ans"), 23, "V E X L O T"},
      // Save and restore cursor, bare LF line ends, no SAUCE record.
      {"saved places", testing::savedCursorScreen(), 10, "Saved places!"},
      // Cursor up, CR LF, a SAUCE record after character 26; longer than a page.
      {"a long scroll", testing::scrollingScreen(), 121, "the last line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir::write("SLOT.ANS", c.art);
    DoorFixture f;
    f.remoteAnsi();
    SendLog log(f.link);
    f.door.SHOWFILE("slot.ans", 0, 1);

    // Without a character 26 find gives npos, and substr then keeps the whole file.
    std::string expected = c.art.substr(0, c.art.find('\x1a'));
    std::erase(expected, '\n');
    std::erase(expected, '\r');  // no screen here has a CR but before an LF
    ASSERT_FALSE(log.sends.empty());
    // The last send is the entire screen, so even the 121-line one went out without being split
    // into pages and with no prompt after it.
    EXPECT_EQ(log.sends.back(), expected + std::string(1, '\0'));
    EXPECT_EQ(f.door.cursorRow, c.lines);
    EXPECT_EQ(f.link.sent().find("SAUCE"), std::string::npos) << "the record stays unseen";
    EXPECT_TRUE(screenShows(f.screen, c.shown));
    EXPECT_FALSE(screenShows(f.screen, "SAUCE"));
  }
}

TEST(Showfile, MissingFiles) {
  TempDir dir;
  fs::create_directories("screens.ans");
  // A name that is absent, one that is a directory, and an empty one must all be answered alike.
  for (const char* name : {"nothere.ans", "screens.ans", ""}) {
    SCOPED_TRACE(std::string("name \"") + name + "\"");
    DoorFixture f;
    f.remoteAnsi();
    const LocalTime start = f.clock.now();
    f.door.SHOWFILE(name, 1, 1);
    // The whole stream is compared, so although pause and clear are both 1 here, neither may add a
    // byte.
    EXPECT_EQ(visible(f.link.sent()),
              visible("\r\n" + E + "[2;32f" + E + "[1;31;40mFile not found!" + E + "[0m\a\r\n"))
        << "no clear screen, no prompt";
    // Column 32 on the screen is index 31 in the string; the message is 15 characters long.
    EXPECT_EQ(f.screen.rowText(2).substr(31, 15), "File not found!");
    // Bold red, 1;31, becomes PC colour 4 plus 8 for brightness, hence 0x0C.
    EXPECT_EQ(f.screen.at(2, 32).attr, 0x0C);
    const double waited = f.secondsSince(start);
    EXPECT_GT(waited, 1.8) << "two pauses of just under a second";
    EXPECT_LE(waited, 2.0);
  }
}

TEST(Showfile, AReadErrorAfterTheTestStopsTheDoor) {
  // /proc/self/mem is a regular file that opens, and reading it from its
  // start fails with an I/O error: a disk that fails between test and read.
  TempDir dir;
  DoorFixture f;
  f.remoteAnsi();
  if (f.door.FEXIST("/proc/self/mem") == 0) GTEST_SKIP() << "no /proc here";
  EXPECT_THROW(f.door.SHOWFILE("/proc/self/mem", 0, 1), ProgramEnd);
  const std::string log = TempDir::read("QUOREL.ERR");
  // The blanks around the number keep it from matching inside a longer one.
  EXPECT_NE(log.find(" 57 "), std::string::npos) << "device I/O error, logged: " << log;
  EXPECT_NE(log.find(" 3501 "), std::string::npos) << "with where it happened";
}

TEST(Showfile, NamesAreTrimmedAndFoundInAnyCase) {
  TempDir dir;
  fs::create_directories("Art");
  TempDir::write("Art/Intro.ANS", "hello\r\n");
  DoorFixture f;
  f.remoteAnsi();
  // A variable rather than a literal, because SHOWFILE trims the caller's own string. The
  // backslash serves as a folder separator in the lookup but stays in the variable.
  std::string name = "  art\\intro.ans  ";
  f.door.SHOWFILE(name, 0, 1);
  EXPECT_EQ(name, "art\\intro.ans") << "the caller's variable loses its blanks";
  EXPECT_TRUE(f.link.sent().ends_with(std::string("hello") + '\0' + "\r\n"));
}

TEST(Showfile, ClearAndPauseSwitches) {
  TempDir dir;
  TempDir::write("short.txt", "one\r\ntwo\r\n");
  struct Case {
    const char* name;
    int16_t pause, clear;
    std::string startsWith;
    bool endsWithPause;
  };
  const Case cases[] = {
      {"clear 1 clears the screen", 0, 1, E + "[1;37;40m" + E + "[2J", false},
      {"any other clear homes the cursor", 0, 0, E + "[1;1f", false},
      {"pause 1 ends with the Enter prompt", 1, 2, E + "[1;1f", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    // A start other than row 1 shows that the row is reset: two lines then give 3, where counting
    // on from 9 would give 11.
    f.door.cursorRow = 9;
    f.script.callerSends(1s, "\r");
    f.door.SHOWFILE("short.txt", c.pause, c.clear);
    const std::string& sent = f.link.sent();
    EXPECT_TRUE(sent.starts_with(c.startsWith)) << visible(sent);
    const size_t lastLine = sent.find(std::string("two") + '\0' + "\r\n");
    ASSERT_NE(lastLine, std::string::npos);
    // The search starts at the last line of text, so a prompt counts only if it follows the file.
    EXPECT_EQ(sent.find("to Continue", lastLine) != std::string::npos, c.endsWithPause);
    if (!c.endsWithPause) {
      EXPECT_EQ(f.door.cursorRow, 3) << "two lines below row 1";
    }
  }
}

TEST(Fexist, RegularFilesThatOpen) {
  TempDir dir;
  TempDir::write("Door.Sys", "x");
  fs::create_directories("node1");
  // With "/DOOR.SYS" the path comes to 90 + 9 = 99 characters.
  const std::string deep(90, 'd');
  fs::create_directories(deep);
  TempDir::write(deep + "/door.sys", "x");
  struct Case {
    const char* name;
    std::string asked;
    int16_t result;
  };
  // Found is -1 and not found is 0. The name holding character 0 is built with its length, 10,
  // because otherwise the string would end at that character and the "x" after it would never
  // reach FEXIST.
  const Case cases[] = {
      {"a file", "Door.Sys", -1},
      {"in another case", "DOOR.SYS", -1},
      {"an empty name", "", 0},
      {"a directory", "node1", 0},
      {"missing", "door.bak", 0},
      {"the name ends at character 0", std::string("door.sys\0x", 10), -1},
      {"a path longer than 79 characters", deep + "/DOOR.SYS", -1},
  };
  DoorFixture f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.door.FEXIST(c.asked), c.result);
  }
}

}  // namespace
}  // namespace quorel
