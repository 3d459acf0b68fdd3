// DOOR32.SYS as today's boards write it: the eleven lines read into their
// fields, the file written back with only the caller's time changed, and
// what start-up refuses before it opens the line the file names.
#include "door/dropfile/door32_sys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "door/dropfile/drop_file_io.h"
#include "door/dropfile/drop_kinds.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "support/door_fixture.h"
#include "support/drop_file_visit.h"
#include "support/fixture_files.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using testing::DoorFixture;
using testing::dropFixture;
using testing::dropFixtureLines;
using vexlot::testing::TempDir;
using namespace std::chrono_literals;

struct Fields {
  int16_t commType;
  int32_t commHandle;
  std::string connectSpeed;
  int16_t userRecord;
  int16_t isSysop;
  std::string userName;
  std::string alias;
  int32_t securityLevel;
  int16_t minutesLeft;
  bool timeLeftInSeconds;
  int16_t ansiMode;
  int16_t colorMode;
  int16_t ripMode;
  std::string graphicsText;
  int16_t nodeNumber;
};

Fields fieldsOf(const CallerSession& s) {
  return {s.commType,       s.commHandle,
          s.connectSpeed,   s.userRecord,
          s.isSysop.value,  s.userName,
          s.alias,          s.securityLevel,
          s.minutesLeft,    s.kept.timeLeftInSeconds,
          s.ansiMode.value, s.colorMode.value,
          s.ripMode.value,  s.graphicsText,
          s.nodeNumber};
}

void expectFields(const Fields& got, const Fields& want) {
  EXPECT_EQ(got.commType, want.commType);
  EXPECT_EQ(got.commHandle, want.commHandle);
  EXPECT_EQ(got.connectSpeed, want.connectSpeed);
  EXPECT_EQ(got.userRecord, want.userRecord);
  EXPECT_EQ(got.isSysop, want.isSysop);
  EXPECT_EQ(got.userName, want.userName);
  EXPECT_EQ(got.alias, want.alias);
  EXPECT_EQ(got.securityLevel, want.securityLevel);
  EXPECT_EQ(got.minutesLeft, want.minutesLeft);
  EXPECT_EQ(got.timeLeftInSeconds, want.timeLeftInSeconds);
  EXPECT_EQ(got.ansiMode, want.ansiMode);
  EXPECT_EQ(got.colorMode, want.colorMode);
  EXPECT_EQ(got.ripMode, want.ripMode);
  EXPECT_EQ(got.graphicsText, want.graphicsText);
  EXPECT_EQ(got.nodeNumber, want.nodeNumber);
}

struct BoardFile {
  const char* name;
  Fields fields;
};

const BoardFile kBoardFiles[] = {
    {"synchronet/DOOR32.SYS",  // a telnet socket; a plain-text caller
     {2, 9, "57600", 14, 0, "Odell Praxton", "Praxis", 50, 73, false, 0, 0, 0, "NG", 4}},
    {"mystic/door32.sys",  // the sysop at the board, handle 0
     {0, 0, "LOCAL", 1, 1, "Wren Calloway", "wrenc", 255, 120, false, -1, -1, 0, "GR", 1}},
    {"enigma/door32.sys",  // telnet with no handle: standard I/O only
     {2, -1, "115200", 7, 0, "Ines Marrow", "InesM", 30, 546, false, -1, -1, 0, "GR", 3}},
    {"wwiv/door32.sys",  // LF only, 3600 seconds left
     {0, 0, "LOCAL", 3, 0, "Bartholomew Quill", "BQUILL", 200, 60, true, -1, -1, 0, "GR", 2}},
    {"talisman/door32.sys",  // LF only, no end after node 0
     {2, 6, "38400", 2, 0, "Petra Volkonsky", "petrav", 100, 90, false, -1, -1, 0, "GR", 0}},
};

// The synchronet file with `changes` (line number, text) made to it.
std::vector<std::string> door32Sys(std::initializer_list<std::pair<int, std::string>> changes) {
  std::vector<std::string> lines = dropFixtureLines("synchronet/DOOR32.SYS");
  for (const auto& [number, text] : changes) lines.at(number - 1) = text;
  return lines;
}

TEST(Door32SysRead, EveryBoardsFileReadsIntoItsFields) {
  for (const BoardFile& file : kBoardFiles) {
    SCOPED_TRACE(file.name);
    CallerSession session;
    readDoor32SysLines(dropFixtureLines(file.name), session);
    EXPECT_EQ(session.dropKind, DropKind::kDoor32Sys);
    EXPECT_EQ(session.kept.linesRead, 11u);
    expectFields(fieldsOf(session), file.fields);
  }
}

TEST(Door32SysRead, LineEndsMakeNoDifference) {
  const std::string crLf = dropFixture("synchronet/DOOR32.SYS");
  std::string lf;
  for (const char c : crLf)
    if (c != '\r') lf += c;
  const std::string noLastEnd = lf.substr(0, lf.size() - 1);
  CallerSession fromCrLf, fromLf, fromNoLastEnd;
  readDoor32SysLines(splitLines(crLf), fromCrLf);
  readDoor32SysLines(splitLines(lf), fromLf);
  readDoor32SysLines(splitLines(noLastEnd), fromNoLastEnd);
  EXPECT_EQ(door32SysText(fromLf), door32SysText(fromCrLf));
  EXPECT_EQ(door32SysText(fromNoLastEnd), door32SysText(fromCrLf));
  EXPECT_EQ(fromNoLastEnd.kept.linesRead, 11u) << "a last line without its end still counts";
  EXPECT_EQ(fromNoLastEnd.nodeNumber, 4);
}

TEST(Door32SysRead, LinesOneAndTwoNameTheLineOnlyAsPlainNumbers) {
  const struct {
    const char* line1;
    const char* line2;
    int16_t commType;
    int32_t commHandle;
    const char* connectSpeed;
  } cases[] = {
      {"0", "-1", 0, -1, "LOCAL"},  // Synchronet's standard I/O door
      {"1", "5", 1, 5, "57600"},
      {"2", "664", 2, 664, "57600"},
      {" 2 ", " 12 ", 2, 12, "57600"},
      {"3", "9", -1, 9, "57600"},
      {"-1", "9", -1, 9, "57600"},
      {"2.0", "9", -1, 9, "57600"},
      {"2 telnet", "9", -1, 9, "57600"},
      {"telnet", "9", -1, 9, "57600"},
      {"", "9", -1, 9, "57600"},
      {"+2", "+9", -1, -1, "57600"},
      {"2", "abc", 2, -1, "57600"},
      {"2", "12x", 2, -1, "57600"},
      {"2", "", 2, -1, "57600"},
      {"2", "2147483647", 2, 2147483647, "57600"},
      {"2", "99999999999", 2, -1, "57600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line1) + " / " + c.line2);
    CallerSession s;
    readDoor32SysLines(door32Sys({{1, c.line1}, {2, c.line2}}), s);
    EXPECT_EQ(s.commType, c.commType);
    EXPECT_EQ(s.commHandle, c.commHandle);
    EXPECT_EQ(s.connectSpeed, c.connectSpeed);
  }
}

TEST(Door32SysRead, TheEmulationSaysWhatTheTerminalTakes) {
  const struct {
    const char* line10;
    int16_t ansiAndColour;
    int16_t ripMode;
    const char* graphicsText;
  } cases[] = {
      {"0", 0, 0, "NG"},   {"1", -1, 0, "GR"},   {"2", -1, 0, "GR"},  // Avatar
      {"3", -1, 1, "RIP"}, {"4", -1, 0, "GR"},                        // Max Graphics
      {"", 0, 0, "NG"},    {"ansi", 0, 0, "NG"}, {" 1 ", -1, 0, "GR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line10);
    CallerSession s;
    readDoor32SysLines(door32Sys({{10, c.line10}}), s);
    EXPECT_EQ(s.ansiMode.value, c.ansiAndColour);
    EXPECT_EQ(s.colorMode.value, c.ansiAndColour);
    EXPECT_EQ(s.ripMode.value, c.ripMode);
    EXPECT_EQ(s.graphicsText, c.graphicsText);
  }
}

TEST(Door32SysRead, OnlyWwivGivesTheTimeInSeconds) {
  const struct {
    const char* line4;
    const char* line9;
    int16_t minutesLeft;
    bool inSeconds;
  } cases[] = {
      {"WWIV 5.9", "3600", 60, true},
      {"wwiv 5.7.2", "3599", 59, true},  // a part minute is not the caller's
      {"Wwiv", "59", 0, true},
      {"WWIV 5.9", "9999999", 32767, true},
      {"Synchronet BBS for Linux  Version 3.22a", "3600", 3600, false},
      {"My WWIV Board", "90", 90, false},
      {"", "90", 90, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line4) + " / " + c.line9);
    CallerSession s;
    readDoor32SysLines(door32Sys({{4, c.line4}, {9, c.line9}}), s);
    EXPECT_EQ(s.minutesLeft, c.minutesLeft);
    EXPECT_EQ(s.kept.timeLeftInSeconds, c.inSeconds);
  }
}

TEST(Door32SysRead, UserOneIsTheSysopAndBlanksAroundAValueGo) {
  const struct {
    int line;
    const char* text;
    std::function<void(const CallerSession&)> check;
  } cases[] = {
      {5, "1", [](auto& s) { EXPECT_EQ(s.isSysop.value, 1); }},
      {5, "11", [](auto& s) { EXPECT_EQ(s.isSysop.value, 0); }},
      {6, "  Jane Q Caller  ", [](auto& s) { EXPECT_EQ(s.userName, "Jane Q Caller"); }},
      {7, " JQC ", [](auto& s) { EXPECT_EQ(s.alias, "JQC"); }},
      {8, "99999999999", [](auto& s) { EXPECT_EQ(s.securityLevel, 2147483647); }},
      {11, "70000", [](auto& s) { EXPECT_EQ(s.nodeNumber, 32767); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
    CallerSession s;
    readDoor32SysLines(door32Sys({{c.line, c.text}}), s);
    c.check(s);
  }
}

TEST(Door32SysWrite, OnlyTheTimeLeftChangesAndARoundTripKeepsIt) {
  for (const BoardFile& file : kBoardFiles) {
    SCOPED_TRACE(file.name);
    const std::vector<std::string> lines = dropFixtureLines(file.name);
    CallerSession s;
    readDoor32SysLines(lines, s);
    s.minutesRemaining = 17;
    const std::string text = door32SysText(s);

    std::vector<std::string> expected = lines;
    expected[8] = file.fields.timeLeftInSeconds ? "1020" : "17";
    std::string expectedText;
    for (const std::string& line : expected) expectedText += line + "\r\n";
    EXPECT_EQ(text, expectedText);

    CallerSession again;
    readDoor32SysLines(splitLines(text), again);
    EXPECT_EQ(again.minutesLeft, 17);
    again.minutesRemaining = again.minutesLeft;
    EXPECT_EQ(door32SysText(again), text) << "a second round changes nothing";
  }
}

TEST(Door32SysWrite, ElevenLinesGoBackWhateverCameIn) {
  std::vector<std::string> long12 = door32Sys({{6, "  Jane Q Caller  "}});
  long12.push_back("a twelfth line");
  CallerSession s;
  readDoor32SysLines(long12, s);
  s.minutesRemaining = 5;
  const std::vector<std::string> written = splitLines(door32SysText(s));
  ASSERT_EQ(written.size(), 11u);
  EXPECT_EQ(written[5], "Jane Q Caller") << "kept with its blanks trimmed";
  EXPECT_EQ(written[8], "5");
  EXPECT_EQ(written[10], "4");
}

TEST(Door32SysProblem, StartUpStopsOnlyWhereTheLineCannotBeUsed) {
  const std::string path = "/bbs/node4/DOOR32.SYS";
  const std::string forty(40, 'x');
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> changes;
    size_t keepLines;  // the file cut after this many
    bool standardIo;
    int16_t errorNumber;  // 0: no problem
    std::string detail;
  } cases[] = {
      {"a telnet call with its socket", {}, 11, false, 0, ""},
      {"a serial call with its device", {{1, "1"}, {2, "5"}}, 11, false, 0, ""},
      {"a local call with handle -1", {{1, "0"}, {2, "-1"}}, 11, false, 0, ""},
      {"a local call needs no handle at all", {{1, "0"}, {2, "abc"}}, 11, false, 0, ""},
      {"handle 0 is a descriptor", {{2, "0"}}, 11, false, 0, ""},
      {"a twelfth line is no harm", {}, 12, false, 0, ""},
      {"a comm type past 2",
       {{1, "7"}},
       11,
       false,
       kDeviceUnavailable,
       "line 1 of /bbs/node4/DOOR32.SYS is \"7\", which is not a comm type (0 local, 1 serial, 2 "
       "telnet)"},
      {"a comm type in words",
       {{1, "telnet"}},
       11,
       false,
       kTypeMismatch,
       "line 1 of /bbs/node4/DOOR32.SYS is \"telnet\", which is not a comm type (0 local, 1 "
       "serial, 2 telnet)"},
      {"no comm type",
       {{1, ""}},
       11,
       false,
       kTypeMismatch,
       "line 1 of /bbs/node4/DOOR32.SYS is \"\", which is not a comm type (0 local, 1 serial, 2 "
       "telnet)"},
      {"a long line 1 is cut to 40 characters, a control character shown as ?",
       {{1, "\x1b" + forty + "tail"}},
       11,
       false,
       kTypeMismatch,
       "line 1 of /bbs/node4/DOOR32.SYS is \"?" + forty.substr(1) +
           "\", which is not a comm type (0 local, 1 serial, 2 telnet)"},
      {"a handle in letters",
       {{2, "abc"}},
       11,
       false,
       kTypeMismatch,
       "line 2 of /bbs/node4/DOOR32.SYS is \"abc\", which is not a comm handle (a descriptor "
       "number)"},
      {"a handle too large for a descriptor",
       {{2, "99999999999"}},
       11,
       false,
       kTypeMismatch,
       "line 2 of /bbs/node4/DOOR32.SYS is \"99999999999\", which is not a comm handle (a "
       "descriptor number)"},
      {"telnet without a handle",
       {{2, "-1"}},
       11,
       false,
       kDeviceUnavailable,
       "line 2 of /bbs/node4/DOOR32.SYS is \"-1\": the board passed no handle; start the door "
       "with /FD to talk on standard I/O"},
      {"serial without a handle",
       {{1, "1"}, {2, "-7"}},
       11,
       false,
       kDeviceUnavailable,
       "line 2 of /bbs/node4/DOOR32.SYS is \"-7\": the board passed no handle; start the door "
       "with /FD to talk on standard I/O"},
      {"standard I/O takes a bad comm type", {{1, "7"}}, 11, true, 0, ""},
      {"standard I/O takes telnet without a handle", {{2, "-1"}}, 11, true, 0, ""},
      {"standard I/O takes a handle in letters", {{1, "2"}, {2, "abc"}}, 11, true, 0, ""},
      {"no node line",
       {},
       10,
       false,
       kInputPastEnd,
       "line 11 of /bbs/node4/DOOR32.SYS is missing (the node number): the file has 10 of "
       "DOOR32.SYS's 11 lines"},
      {"a short file stops standard I/O too",
       {},
       9,
       true,
       kInputPastEnd,
       "line 10 of /bbs/node4/DOOR32.SYS is missing (the emulation): the file has 9 of "
       "DOOR32.SYS's 11 lines"},
      {"a missing line is told before a bad comm type",
       {{1, "7"}},
       3,
       false,
       kInputPastEnd,
       "line 4 of /bbs/node4/DOOR32.SYS is missing (the BBS id): the file has 3 of DOOR32.SYS's "
       "11 lines"},
      {"an empty file",
       {},
       0,
       true,
       kInputPastEnd,
       "line 1 of /bbs/node4/DOOR32.SYS is missing (the comm type): the file has 0 of "
       "DOOR32.SYS's 11 lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = dropFixtureLines("synchronet/DOOR32.SYS");
    for (const auto& [number, text] : c.changes) lines.at(number - 1) = text;
    lines.resize(c.keepLines);
    CallerSession s;
    readDoor32SysLines(lines, s);
    const std::optional<Door32Problem> problem = door32SysProblem(s, c.standardIo, path);
    if (c.errorNumber == 0) {
      EXPECT_FALSE(problem) << problem->detail;
      continue;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->errorNumber, c.errorNumber);
    EXPECT_EQ(problem->detail, c.detail);
    EXPECT_LE(problem->detail.size() - path.size(), 125u) << "short enough for one log line";
  }
}

// The door on a board's door32.sys, configured in upper case.
struct Door32SysVisit : testing::DropFileVisit {
  explicit Door32SysVisit(const std::string& fixture)
      : DropFileVisit(DropKind::kDoor32Sys, "DOOR32.SYS", dropFixture(fixture)) {}
};

TEST(Door32SysDoor, AfterTenMinutesTheBoardGetsItsFileBackInItsOwnUnit) {
  const struct {
    const char* fixture;
    const char* line9;
  } cases[] = {
      {"enigma/door32.sys", "536"},
      {"wwiv/door32.sys", "3000"},  // 60 minutes less 10, in seconds
      {"talisman/door32.sys", "80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    Door32SysVisit visit(c.fixture);
    const std::vector<std::string> written = visit.visitAndWriteBack(10min);
    std::vector<std::string> expected = dropFixtureLines(c.fixture);
    expected[8] = c.line9;
    EXPECT_EQ(written, expected);
    EXPECT_EQ(visit.door.session.logonTime, "14:30") << "the file gives none: the door's start";
    const std::string raw = TempDir::read(visit.onDisk);
    size_t lineEnds = 0;
    for (size_t at = raw.find("\r\n"); at != std::string::npos; at = raw.find("\r\n", at + 2))
      ++lineEnds;
    EXPECT_EQ(lineEnds, 11u) << "every line ends in CR LF, the last one too";
    EXPECT_TRUE(raw.ends_with("\r\n"));
    EXPECT_FALSE(fs::exists(visit.dir.path() / "DOOR32.SYS"))
        << "the board's own file is replaced, no second one made beside it";
  }
}

}  // namespace
}  // namespace quorel
