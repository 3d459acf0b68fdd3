// PAUSE and PAUSEEX on the virtual clock: where their prompts go, what they
// read, and the cursor they put back.
#include <gtest/gtest.h>

#include "support/door_fixture.h"

namespace quorel {
namespace {

using testing::DoorFixture;

TEST(Prompts, PauseAndPauseExInAnsi) {
  struct Case {
    const char* name;
    void (Door::*prompt)();
    std::string key;
    std::string line;
    std::string shown;
    Door::CellPos cursor;  // where the door's cursor is put back
  };
  const Case cases[] = {
      // Row 23 is cleared before the cursor is remembered, and the clearing
      // leaves it at the start of the row.
      {"PAUSEEX leaves the key for the caller to compare",
       &Door::PAUSEEX,
       "e",
       "e",
       "Continue or (",
       {23, 1}},
      {"PAUSE waits for Enter", &Door::PAUSE, "\r", "", ") to Continue \x1b[0m", {10, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.remoteAnsi();
    f.door.cursorRow = 10;
    f.door.cursorCol = 5;
    f.script.callerSends(std::chrono::seconds(1), c.key);
    (f.door.*c.prompt)();
    EXPECT_EQ(f.door.inputLine, c.line);
    EXPECT_NE(f.link.sent().find(c.shown), std::string::npos);
    EXPECT_EQ(f.door.cursorRow, c.cursor.row);
    EXPECT_EQ(f.door.cursorCol, c.cursor.col);
    EXPECT_EQ(f.screen.rowText(23), std::string(80, ' ')) << "the prompt is cleared";
  }
}

TEST(Prompts, PlainPauseWaitsForEnterAndIgnoresWhatWasTyped) {
  DoorFixture f;
  f.remoteAnsi().plain();
  f.door.cursorRow = 12;
  const LocalTime start = f.clock.now();
  f.script.callerSends(std::chrono::seconds(3), "xyz");
  f.script.callerSends(std::chrono::seconds(9), "\r");
  f.door.PAUSE();
  EXPECT_DOUBLE_EQ(f.secondsSince(start), 9.0);
  EXPECT_NE(f.link.sent().find(std::string(27, ' ') + " Press (ENTER) to Continue "),
            std::string::npos);
}

}  // namespace
}  // namespace quorel
