// The sysop's status lines and key help on rows 24 and 25 of the local
// screen, cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/door_fixture.h"

namespace quorel {
namespace {

using testing::DoorFixture;

constexpr uint8_t kBar = 0x70;   // black on light grey
constexpr uint8_t kNode = 0x4E;  // yellow on red

// A row of 80 blanks with texts put in at their columns, counted from 1.
struct Row {
  std::string text = std::string(80, ' ');
  Row& at(int col, std::string_view part) {
    text.replace(static_cast<size_t>(col - 1), part.size(), part);
    return *this;
  }
};

// A caller on node 7 at 38,400 bps with error correction, logged on half an
// hour before the door started at 14:30.
struct StatusFixture : DoorFixture {
  StatusFixture() {
    remoteAnsi();
    auto& s = door.session;
    s.nodeNumber = 7;
    s.errorCorrected = 1;
    s.userName = "Jo Caller";
    s.programName = "Vexlot";
    s.programVersion = " V1.3";
    s.logonTime = "14:00";
    s.logonMinute = 14 * 60;
    s.lastDateOn = "12/21/26";
    s.securityLevel = 100;
    s.timesOn = 5;
    s.uploads = 3;
    s.downloads = 4;
    s.dropKind = DropKind::kDoorSys;
    door.cursorRow = 12;
    door.cursorCol = 40;
  }
  std::string row(int r) const { return screen.rowText(r); }
  std::string cols(int r, int from, int to) const {
    return row(r).substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
  }
};

TEST(Statline, DrawsBothRowsFieldByField) {
  StatusFixture f;
  f.door.helpShown = true;
  f.door.STATLINE();
  EXPECT_EQ(
      f.row(24),
      Row{}.at(1, "7 (38400E) Jo Caller").at(34, "Vexlot V1.3").at(71, " 30").at(75, "14:00").text);
  EXPECT_EQ(f.row(25), Row{}
                           .at(1, "G")
                           .at(3, "(12/21/26)")
                           .at(15, "Sec(0)=100")
                           .at(27, "Times On= 5   Up:Dn=3:4")
                           .at(54, "CP437")
                           .at(60, "HOME=Help")
                           .at(71, " 60")
                           .at(75, "14:30")
                           .text);
  for (int col = 1; col <= 80; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(f.screen.at(24, col).attr, col <= 2 ? kNode : kBar);
    EXPECT_EQ(f.screen.at(25, col).attr, kBar);
  }
  EXPECT_FALSE(f.door.helpShown);
  EXPECT_EQ(f.link.sent(), "") << "the caller never sees the status lines";

  // Left as the door's output expects it.
  EXPECT_EQ(f.screen.windowTop(), 1);
  EXPECT_EQ(f.screen.windowBottom(), 23);
  EXPECT_EQ(f.screen.attribute(), 0x0F);
  EXPECT_EQ(f.screen.cursorRow(), 12);
  EXPECT_EQ(f.screen.cursorCol(), 40);
  EXPECT_TRUE(f.screen.cursorVisible());
}

TEST(Statline, WidthsAndPlacesOfTheFields) {
  struct Case {
    const char* name;
    void (*set)(CallerSession&);
    int row, from, to;
    std::string shown;
  };
  const Case cases[] = {
      {"minutes used above 999 take columns 70 to 73",
       [](CallerSession& s) { s.logonMinute = 14 * 60 + 30 - 1234; }, 24, 70, 74, "1234 "},
      {"12 minutes used are a blank and two digits in 71 to 73",
       [](CallerSession& s) { s.logonMinute = 14 * 60 + 18; }, 24, 70, 74, "  12 "},
      {"node 7 is the digit and a blank", [](CallerSession& s) { s.nodeNumber = 7; }, 24, 1, 3,
       "7 ("},
      {"node 12 is the two digits alone", [](CallerSession& s) { s.nodeNumber = 12; }, 24, 1, 3,
       "12("},
      {"no E without error correction", [](CallerSession& s) { s.errorCorrected = 0; }, 24, 3, 10,
       "(38400) "},
      {"minutes left above 999 start at column 70", [](CallerSession& s) { s.minutesLeft = 1500; },
       25, 70, 74, "1500 "},
      {"times on below 10: a blank either side", [](CallerSession& s) { s.timesOn = 5; }, 25, 36,
       46, " 5   Up:Dn="},
      {"times on 10 to 99", [](CallerSession& s) { s.timesOn = 42; }, 25, 36, 46, "42  Up:Dn=3"},
      {"times on 100 to 999", [](CallerSession& s) { s.timesOn = 123; }, 25, 36, 46, "123  Up:Dn="},
      {"times on from 1,000 with a comma", [](CallerSession& s) { s.timesOn = 1234; }, 25, 36, 46,
       "1,234  Up:D"},
      {"times on from 10,000", [](CallerSession& s) { s.timesOn = 12345; }, 25, 36, 46,
       "12,345  Up:"},
      {"a long name pushes the program name two columns past it",
       [](CallerSession& s) { s.userName = std::string(30, 'n'); }, 24, 40, 54, "nn  Vexlot V1.3"},
      {"plain terminal: A", [](CallerSession& s) { s.ansiMode.value = 0; }, 25, 1, 2, "A "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusFixture f;
    c.set(f.door.session);
    f.door.STATLINE();
    EXPECT_EQ(f.cols(c.row, c.from, c.to), c.shown);
  }
}

TEST(Statline, TheCallersEncodingInColumns54To58) {
  struct Case {
    const char* name;
    CallerEncoding encoding;
    bool local;
    int32_t uploads, downloads;
    std::string shown;  // columns 47 to 59, from the Up:Dn numbers on
  };
  const Case cases[] = {
      {"code page 437", CallerEncoding::kCp437, false, 3, 4, "3:4    CP437 "},
      {"UTF-8", CallerEncoding::kUtf8, false, 3, 4, "3:4    UTF-8 "},
      {"UTF-8 for codes 128 and up", CallerEncoding::kUtf8HighHalf, false, 3, 4, "3:4    UTF8H "},
      {"none in local play", CallerEncoding::kUtf8, true, 3, 4, "3:4          "},
      {"an Up:Dn that ends in column 53", CallerEncoding::kUtf8, false, 123, 456, "123:456UTF-8 "},
      {"an Up:Dn that ends in column 54 is not written over", CallerEncoding::kUtf8, false, 1234,
       567, "1234:567     "},
      {"nor a longer one", CallerEncoding::kUtf8, false, 12345, 678, "12345:678    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusFixture f;
    if (c.local) f.local();
    f.door.session.uploads = c.uploads;
    f.door.session.downloads = c.downloads;
    f.door.callerLine().setEncoding(c.encoding);
    f.door.STATLINE();
    EXPECT_EQ(f.cols(25, 47, 59), c.shown);
    EXPECT_EQ(f.cols(25, 60, 68), "HOME=Help");
    for (int col = 47; col <= 59; ++col) EXPECT_EQ(f.screen.at(25, col).attr, kBar) << col;
  }
}

TEST(Statline, TheSysopFlagBlinksOnlyForPcboardKinds) {
  struct Case {
    DropKind kind;
    Cell shown;
  };
  const Case cases[] = {
      {DropKind::kPcboardSys, {'X', 0xF0}},
      {DropKind::kUsersSys, {'X', 0xF0}},
      {DropKind::kDoorSys, {' ', kBar}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    StatusFixture f;
    f.door.session.dropKind = c.kind;
    f.door.session.sysopFlag = "X";
    f.door.STATLINE();
    EXPECT_EQ(f.screen.at(24, 74), c.shown);
  }
}

TEST(Statline, WithTheLocalDisplayOffOnlyTheTimeIsKept) {
  StatusFixture f;
  f.door.session.localDisplay.value = 0;
  f.door.session.minutesRemaining = 0;
  f.door.STATLINE();
  EXPECT_EQ(f.door.session.minutesRemaining, 60) << "the time accounting still runs";
  EXPECT_EQ(f.door.session.minutesUsed, 30);
  EXPECT_EQ(f.row(24), std::string(80, ' '));
  EXPECT_EQ(f.screen.at(24, 1).attr, 0x07);
}

TEST(Keyhelp, BothFormsAndTheirBrackets) {
  const std::string pcboard =
      "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level-";
  const std::string other =
      " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract Level ";
  struct Case {
    const char* name;
    DropKind kind;
    std::string first;
  };
  const Case cases[] = {{"PCBOARD.SYS", DropKind::kPcboardSys, pcboard},
                        {"DOOR.SYS", DropKind::kDoorSys, other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusFixture f;
    f.door.session.dropKind = c.kind;
    f.door.session.pageBell.value = -1;
    f.door.session.callerAlarm.value = 1;  // not -1: no
    f.door.STATLINE();
    f.door.KEYHELP();
    EXPECT_TRUE(f.door.helpShown);
    EXPECT_EQ(f.row(24), Row{}.at(1, "7 ").at(3, c.first).text);
    EXPECT_EQ(f.row(25).substr(0, 79),
              "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat");
    EXPECT_EQ(f.screen.at(24, 1).attr, kNode);
    EXPECT_EQ(f.screen.at(24, 3).attr, kBar);
    EXPECT_EQ(f.screen.at(25, 24).attr, kBar);
    EXPECT_EQ(f.screen.windowBottom(), 23);
    EXPECT_EQ(f.screen.cursorRow(), 12);
    EXPECT_TRUE(f.screen.cursorVisible());

    f.door.KEYHELP();
    EXPECT_FALSE(f.door.helpShown);
    EXPECT_EQ(f.cols(25, 60, 68), "HOME=Help") << "the status lines are back";
  }
}

TEST(Keyhelp, WithTheLocalDisplayOffNothingIsDrawn) {
  StatusFixture f;
  f.door.session.localDisplay.value = 0;
  f.door.KEYHELP();
  EXPECT_TRUE(f.door.helpShown);
  EXPECT_EQ(f.row(24), std::string(80, ' '));
  EXPECT_EQ(f.row(25), std::string(80, ' '));
}

}  // namespace
}  // namespace quorel
