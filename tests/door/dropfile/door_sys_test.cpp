// DOOR.SYS in the forms boards write it: every line read into its field, and
// the file written back with only the caller's time changed.
#include "door/dropfile/door_sys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "door/dropfile/drop_file_io.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "support/door_fixture.h"
#include "support/drop_file_visit.h"
#include "support/folder_watch.h"
#include "support/fixture_files.h"
#include "support/temp_dir.h"
#include "support/text_count.h"

namespace quorel {
namespace {

using vexlot::testing::timesIn;

namespace fs = std::filesystem;
using testing::DoorFixture;
using testing::dropFixtureLines;
using vexlot::testing::TempDir;
using namespace std::chrono_literals;

std::string joinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A 52-line DOOR.SYS with every line set; `changes` replaces lines by number.
std::vector<std::string> fullDoorSys(std::initializer_list<std::pair<int, std::string>> changes) {
  std::vector<std::string> lines = dropFixtureLines("enigma/DOOR.SYS");
  for (const auto& [number, text] : changes) lines.at(number - 1) = text;
  return lines;
}

struct Fields {
  int16_t comPort;
  std::string connectSpeed;
  int16_t nodeNumber;
  std::string userName;
  std::string city;
  int32_t securityLevel;
  int16_t timesOn;
  std::string lastDateOn;
  int16_t minutesLeft;
  int16_t colorMode;
  int16_t isSysop;
  std::string alias;
  int16_t errorCorrected;
  std::string logonTime;
  int16_t logonMinute;  // checked when logonTime is not empty
  int32_t uploadK;
};

Fields fieldsOf(const CallerSession& s) {
  return {s.comPort,        s.connectSpeed,    s.nodeNumber,    s.userName,
          s.city,           s.securityLevel,   s.timesOn,       s.lastDateOn,
          s.minutesLeft,    s.colorMode.value, s.isSysop.value, s.alias,
          s.errorCorrected, s.logonTime,       s.logonMinute,   s.uploadK};
}

void expectFields(const Fields& got, const Fields& want) {
  EXPECT_EQ(got.comPort, want.comPort);
  EXPECT_EQ(got.connectSpeed, want.connectSpeed);
  EXPECT_EQ(got.nodeNumber, want.nodeNumber);
  EXPECT_EQ(got.userName, want.userName);
  EXPECT_EQ(got.city, want.city);
  EXPECT_EQ(got.securityLevel, want.securityLevel);
  EXPECT_EQ(got.timesOn, want.timesOn);
  EXPECT_EQ(got.lastDateOn, want.lastDateOn);
  EXPECT_EQ(got.minutesLeft, want.minutesLeft);
  EXPECT_EQ(got.colorMode, want.colorMode);
  EXPECT_EQ(got.isSysop, want.isSysop);
  EXPECT_EQ(got.alias, want.alias);
  EXPECT_EQ(got.errorCorrected, want.errorCorrected);
  EXPECT_EQ(got.logonTime, want.logonTime);
  if (!want.logonTime.empty()) {
    EXPECT_EQ(got.logonMinute, want.logonMinute);
  }
  EXPECT_EQ(got.uploadK, want.uploadK);
}

struct BoardFile {
  const char* name;
  Fields fields;
  size_t writtenLines;  // 52, or 32 when line 33 is empty
};

const BoardFile kBoardFiles[] = {
    {"enigma/DOOR.SYS",  // ENiGMA: CR LF, a 12-hour logon time without am or pm
     {1, "57600", 3, "Nora Q Vance", "Ashby, OR", 45, 17, "12-22-26", 256, -1, 0, "NoraV", 1,
      "03:42", 222, 2048},
     52},
    {"mystic/DOOR.SYS",  // Mystic: LF only, the birthday as a day number
     {1, "38400", 1, "Tobias Fenwick", "Brekkestad", 200, 88, "11-30-26", 120, -1, 1, "tobiasf", 1,
      "21:05", 1265, 733},
     52},
    {"remoteaccess/DOOR.SYS",  // RemoteAccess: a local call on COM0:, LF only
     {0, "LOCAL", 1, "Hollis Varga", "Kestrel Bay         BC CAN", 65535, 3187, "06-11-95", 479, -1,
      0, "h", 1, "19:20", 1160, 8840},
     52},
    {"doorkit/DOOR.SYS",  // a door author's test file: "2:15 pm" gives only its hour
     {0, "LOCAL", 2, "SERGEANT PIP", "Dover, DE", 120, 1311, "02-08-94", 32700, -1, 1,
      "Sergeant Pip", 0, "2:15 pm", 120, 196400},
     52},
    {"short/DOOR.SYS",  // 31 lines, "COM3" without a colon, LF only
     {3, "19200", 1, "Mina Okafor", "Tarrow", 12, 3, "05-02-95", 640, -1, 1, "", 0, "", 0, 0},
     32},
    {"notes/DOOR.SYS",  // 31 lines, an empty line 32 and 33, then notes
     {0, "LOCAL", 1, "Quentin Ash", "Belleville, Ont", 80, 9, "06-30-91", 1200, -1, 1,
      ";   (the lines after 33 are notes, not fields)", 0, "", 0, 0},
     32},
    {"mixed/DOOR.SYS",  // 55 lines with mixed line ends
     {0, "LOCAL", 1, "RUBY MARSH", "Door Testing", 50, 744, "07-04-76", 305, -1, 0, "Sysop", 0, "N",
      0, 0},
     32},
};

TEST(DoorSysRead, EveryBoardsFileReadsIntoItsFields) {
  for (const BoardFile& file : kBoardFiles) {
    SCOPED_TRACE(file.name);
    CallerSession session;
    readDoorSysLines(dropFixtureLines(file.name), session);
    EXPECT_EQ(session.dropKind, DropKind::kDoorSys);
    expectFields(fieldsOf(session), file.fields);
  }
}

// Every board's form passes the start-up rule: short and long, LF or CR
// LF, letters in the later lines, blanks where boards leave them.
TEST(DoorSysProblem, EveryBoardsFileStartsTheDoor) {
  for (const BoardFile& file : kBoardFiles) {
    SCOPED_TRACE(file.name);
    const std::optional<RunError> problem =
        doorSysProblem(dropFixtureLines(file.name), "/bbs/node1/DOOR.SYS");
    EXPECT_FALSE(problem.has_value()) << problem->what();
  }
}

// A file that cannot be the board's record of this call: the error and the
// line that shows it.
TEST(DoorSysProblem, ADamagedFileNamesTheLineThatShowsIt) {
  const std::vector<std::string> full = dropFixtureLines("enigma/DOOR.SYS");
  const auto first = [&](size_t count) {
    return std::vector<std::string>(full.begin(), full.begin() + static_cast<long>(count));
  };
  const auto with = [&](size_t number, const std::string& text) {
    std::vector<std::string> lines = full;
    lines.at(number - 1) = text;
    return lines;
  };
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int16_t number;  // 0: the file starts the door
    const char* detail;
  } cases[] = {
      {"an empty file", {}, kInputPastEnd,
       "line 1 of N/DOOR.SYS is missing (the port): the file has 0 lines, DOOR.SYS at least 31"},
      {"five lines", first(5), kInputPastEnd,
       "line 6 of N/DOOR.SYS is missing (the local screen): the file has 5 lines, DOOR.SYS at "
       "least 31"},
      {"one short of the short form", first(30), kInputPastEnd,
       "line 31 of N/DOOR.SYS is missing (the kilobytes a day): the file has 30 lines, DOOR.SYS "
       "at least 31"},
      {"the short form", first(31), 0, ""},
      {"52 lines of garbage", std::vector<std::string>(52, "x7#qz\x01"), kTypeMismatch,
       "line 15 of N/DOOR.SYS is \"x7#qz?\", which is not a number (the security level)"},
      {"52 empty lines", std::vector<std::string>(52), kTypeMismatch,
       "line 15 of N/DOOR.SYS is \"\", which is not a number (the security level)"},
      {"words for the minutes", with(19, "ten"), kTypeMismatch,
       "line 19 of N/DOOR.SYS is \"ten\", which is not a number (the minutes left)"},
      {"a number with text after it", with(19, "45 min"), kTypeMismatch,
       "line 19 of N/DOOR.SYS is \"45 min\", which is not a number (the minutes left)"},
      {"a fraction", with(15, "4.5"), kTypeMismatch,
       "line 15 of N/DOOR.SYS is \"4.5\", which is not a number (the security level)"},
      {"a long line shown short", with(15, std::string(300, 'A')), kTypeMismatch,
       "line 15 of N/DOOR.SYS is \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\", which is not a "
       "number (the security level)"},
      {"blanks around the minutes", with(19, "  45 "), 0, ""},
      {"minutes overdrawn", with(19, "-3"), 0, ""},
      {"a blank page length", with(21, ""), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RunError> problem = doorSysProblem(c.lines, "N/DOOR.SYS");
    if (c.number == 0) {
      EXPECT_FALSE(problem.has_value()) << problem->what();
      continue;
    }
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->number(), c.number);
    EXPECT_EQ(problem->location(), kDoorSysReadTag);
    EXPECT_EQ(problem->detail(), c.detail);
  }
}

TEST(DoorSysRead, TheRestOfALongFileGoesWhereItBelongs) {
  CallerSession s;
  readDoorSysLines(dropFixtureLines("remoteaccess/DOOR.SYS"), s);
  EXPECT_EQ(s.comPortText, "COM0:");
  EXPECT_EQ(s.lockedSpeed, "0");
  EXPECT_EQ(s.localDisplay.value, -1);
  EXPECT_EQ(s.printerOn.value, 0);
  EXPECT_EQ(s.pageBell.value, 0);
  EXPECT_EQ(s.callerAlarm.value, -1);
  EXPECT_EQ(s.homePhone, "555-0181");
  EXPECT_EQ(s.dataPhone, "555-0182");
  EXPECT_EQ(s.password, "");
  EXPECT_EQ(s.graphicsText, "GR");
  EXPECT_EQ(s.pageLength, 24);
  EXPECT_EQ(s.expertMode, "N");
  EXPECT_EQ(s.expirationDate, "12-31-99");
  EXPECT_EQ(s.userRecord, 0);
  EXPECT_EQ(s.protocol, "Z");
  EXPECT_EQ(s.uploads, 61);
  EXPECT_EQ(s.downloads, 230);
  EXPECT_EQ(s.birthDate, "02-17-70");
  EXPECT_EQ(s.downloadK, 51200);
  EXPECT_EQ(s.comment, "(Old:50/4/5000/300/32000)");
  ASSERT_EQ(s.kept.lines.size(), 52u);
  EXPECT_EQ(s.kept.lines[32], "D:\\RA\\MSGBASE\\") << "line 33 kept";
  EXPECT_EQ(s.kept.lines[45], "32768") << "line 46 kept though it does not fit 16 bits";
}

TEST(DoorSysRead, LineEndsMakeNoDifference) {
  const std::vector<std::string> lines = dropFixtureLines("enigma/DOOR.SYS");
  std::string lf;
  std::string mixed;
  for (size_t i = 0; i < lines.size(); ++i) {
    lf += lines[i] + "\n";
    mixed += lines[i] + (i % 2 ? "\r\n" : "\n");
  }
  CallerSession fromCrLf, fromLf, fromMixed;
  readDoorSysLines(lines, fromCrLf);
  readDoorSysLines(splitLines(lf), fromLf);
  readDoorSysLines(splitLines(mixed), fromMixed);
  EXPECT_EQ(doorSysText(fromLf), doorSysText(fromCrLf));
  EXPECT_EQ(doorSysText(fromMixed), doorSysText(fromCrLf));
  EXPECT_EQ(fromLf.userName, "Nora Q Vance") << "no CR left on a line";
}

TEST(DoorSysRead, ThePortTextSaysWhetherTheCallIsLocal) {
  const struct {
    const char* line1;
    int16_t comPort;
    bool local;
  } cases[] = {
      {"COM1:", 1, false}, {"COM1", 1, false}, {"COM2:", 2, false},   {"COM15", 15, false},
      {"COM0:", 0, true},  {"COM0", 0, true},  {"COM16:", 0, true},   {"", 0, true},
      {"COM", 0, true},    {"COM-1", 0, true}, {" COM3: ", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line1);
    CallerSession s;
    readDoorSysLines(fullDoorSys({{1, c.line1}, {2, "33600"}}), s);
    EXPECT_EQ(s.comPort, c.comPort);
    EXPECT_EQ(s.connectSpeed, c.local ? "LOCAL" : "33600");
  }
}

TEST(DoorSysRead, OnlyDigitsThatFitNameAPort) {
  const struct {
    const char* line1;
    bool port;
  } cases[] = {
      {"COM1:", true},         {"COM1", true},   {"COM0:", true},   {"COM16", true},
      {"COM32767:", true},     {"COMX:", false}, {"", false},       {"COM", false},
      {"COM99999999:", false}, {"COM:", false},  {"COM1:x", false}, {"COM-1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line1);
    EXPECT_EQ(namesAPort(c.line1), c.port);
  }
}

TEST(DoorSysRead, LinesAreTakenAsTheyAreMeant) {
  const struct {
    const char* name;
    int line;
    const char* text;
    std::function<void(const CallerSession&)> check;
  } cases[] = {
      {"a date with slashes", 17, "12/31/93", [](auto& s) { EXPECT_EQ(s.lastDateOn, "12-31-93"); }},
      {"a date with dashes", 17, "12-31-93", [](auto& s) { EXPECT_EQ(s.lastDateOn, "12-31-93"); }},
      {"a four-digit year keeps its last two", 17, "01/02/2026",
       [](auto& s) { EXPECT_EQ(s.lastDateOn, "01-02-26"); }},
      {"graphics in lower case", 20, "gr",
       [](auto& s) {
         EXPECT_EQ(s.graphicsText, "GR");
         EXPECT_EQ(s.colorMode.value, -1);
       }},
      {"RIP is colour too", 20, "RIP", [](auto& s) { EXPECT_EQ(s.colorMode.value, -1); }},
      {"NG is no colour", 20, "NG", [](auto& s) { EXPECT_EQ(s.colorMode.value, 0); }},
      {"user 1 is the sysop", 26, "1", [](auto& s) { EXPECT_EQ(s.isSysop.value, 1); }},
      {"user 2 is not", 26, "2", [](auto& s) { EXPECT_EQ(s.isSysop.value, 0); }},
      {"a flag is Y only in upper case", 6, "y",
       [](auto& s) { EXPECT_EQ(s.localDisplay.value, 0); }},
      {"blanks around a value go", 10, "  Jane Q Caller  ",
       [](auto& s) { EXPECT_EQ(s.userName, "Jane Q Caller"); }},
      {"a number takes the nearest whole number", 15, "99.6",
       [](auto& s) { EXPECT_EQ(s.securityLevel, 100); }},
      {"a number at the start of a text", 16, "42 calls",
       [](auto& s) { EXPECT_EQ(s.timesOn, 42); }},
      {"no number is 0", 16, "many", [](auto& s) { EXPECT_EQ(s.timesOn, 0); }},
      {"minutes too many for 16 bits are held at the most", 19, "99999",
       [](auto& s) { EXPECT_EQ(s.minutesLeft, 32767); }},
      {"a node too large is held too", 4, "70000", [](auto& s) { EXPECT_EQ(s.nodeNumber, 32767); }},
      {"calls too many are held", 16, "40000", [](auto& s) { EXPECT_EQ(s.timesOn, 32767); }},
      {"a logon time gives its minute of the day", 44, "23:59",
       [](auto& s) { EXPECT_EQ(s.logonMinute, 1439); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallerSession s;
    readDoorSysLines(fullDoorSys({{c.line, c.text}}), s);
    c.check(s);
  }
}

// The door on a board's DOOR.SYS, the file named in lower case as Linux
// boards write it and configured in upper case.
struct DoorSysVisit : testing::DropFileVisit {
  explicit DoorSysVisit(const std::vector<std::string>& lines)
      : DropFileVisit(DropKind::kDoorSys, "DOOR.SYS", joinCrLf(lines)) {}
};

TEST(DoorSysWriteBack, AfterTenMinutesOf45OnlyTheTimeLeftHasChanged) {
  for (const BoardFile& file : kBoardFiles) {
    SCOPED_TRACE(file.name);
    std::vector<std::string> lines = dropFixtureLines(file.name);
    if (lines.size() < 19) lines.resize(19);
    lines[18] = "45";
    DoorSysVisit visit(lines);
    const std::vector<std::string> written = visit.visitAndWriteBack(10min);

    std::vector<std::string> expected = lines;
    expected.resize(file.writtenLines);
    expected[18] = "35";
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(written[i], expected[i]) << "line " << i + 1;

    const std::string raw = TempDir::read(visit.onDisk);
    EXPECT_EQ(timesIn(raw, "\n"), timesIn(raw, "\r\n")) << "every line ends in CR LF";
    EXPECT_FALSE(fs::exists(visit.dir.path() / "DOOR.SYS"))
        << "the board's own file is replaced, no second one made beside it";
  }
}

TEST(DoorSysWriteBack, AShortFileStaysShort) {
  const struct {
    const char* name;
    std::vector<std::string> tail;  // lines from 32 on
    size_t written;
  } cases[] = {
      {"31 lines come back as 32", {}, 32},
      {"an empty line 33 ends the file after 32", {"07/04/75", "", "X:\\GEN\\"}, 32},
      {"an empty line 34 ends it after 33", {"07/04/75", "X:\\MAIN\\", ""}, 33},
      {"both there: all 52", {"07/04/75", "X:\\MAIN\\", "X:\\GEN\\"}, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = fullDoorSys({});
    lines.resize(31);
    lines.insert(lines.end(), c.tail.begin(), c.tail.end());
    CallerSession s;
    readDoorSysLines(lines, s);
    const std::vector<std::string> written = splitLines(doorSysText(s));
    ASSERT_EQ(written.size(), c.written);
    if (c.written == 32 && c.tail.empty()) {
      EXPECT_EQ(written[31], "") << "an empty birth date";
    }
  }
}

TEST(DoorSysWriteBack, TheLastCallGoesBackAsTheBoardWroteIt) {
  // Rebuilt from its characters 1-2, 4-5 and the last two, a date came back
  // with dashes and a board's "Never." came back as "Ne-er-r.".
  for (const char* line17 : {"12/25/26", "12-25-26", "Never.", "", "1/2/2026"}) {
    SCOPED_TRACE(line17);
    CallerSession s;
    readDoorSysLines(fullDoorSys({{17, line17}}), s);
    EXPECT_EQ(splitLines(doorSysText(s))[16], line17);
  }
}

TEST(DoorSysWriteBack, NumbersTooLargeForTheDoorGoBackWhole) {
  std::vector<std::string> lines = fullDoorSys({
      {3, "99999"},        // kept, 16 bits
      {4, "70000"},        // the node: held at 32767 inside, and not changed
      {16, "40000"},       // calls
      {31, "9999999999"},  // kept, 32 bits
      {46, "32768"},       // Mystic's files a day
      {47, "123456789012345678901234567890"},
      {51, "-40000"},
  });
  CallerSession s;
  readDoorSysLines(lines, s);
  s.minutesRemaining = s.minutesLeft;
  const std::vector<std::string> written = splitLines(doorSysText(s));
  ASSERT_EQ(written.size(), 52u);
  for (const int line : {3, 4, 16, 31, 46, 47, 51})
    EXPECT_EQ(written[line - 1], lines[line - 1]) << "line " << line;
}

TEST(DoorSysWriteBack, ALiveValueTheDoorChangedGoesBackAsItIsNow) {
  CallerSession s;
  readDoorSysLines(fullDoorSys({{15, "30"}, {16, "40000"}}), s);
  s.securityLevel = 55;  // the sysop raised it
  s.timesOn = 12;
  s.minutesRemaining = 17;
  s.localDisplay.value = 0;
  s.errorCorrected = 0;
  const std::vector<std::string> written = splitLines(doorSysText(s));
  EXPECT_EQ(written[14], "55");
  EXPECT_EQ(written[15], "12");
  EXPECT_EQ(written[18], "17");
  EXPECT_EQ(written[5], "N");
  EXPECT_EQ(written[37], "N");
}

TEST(DoorSysWriteBack, KeptNumbersAreWrittenAsNumbers) {
  CallerSession s;
  readDoorSysLines(fullDoorSys({{3, " 08 "}, {41, "7.5"}, {42, "credits"}, {52, ""}}), s);
  const std::vector<std::string> written = splitLines(doorSysText(s));
  EXPECT_EQ(written[2], "8");
  EXPECT_EQ(written[40], "8") << "the nearest whole number, an exact half to the even one";
  EXPECT_EQ(written[41], "0");
  EXPECT_EQ(written[51], "0");
}

TEST(DoorSysDoor, AFileWithoutALogonTimeTakesTheTimeTheDoorStarted) {
  DoorSysVisit visit(dropFixtureLines("short/DOOR.SYS"));  // 31 lines: no line 44
  readDropFile(visit.door, *dropKindRow(DropKind::kDoorSys));
  EXPECT_EQ(visit.door.session.logonTime, "14:30");
  EXPECT_EQ(visit.door.session.logonMinute, 14 * 60 + 30);
}

TEST(DoorSysDoor, OnlyDoorSysIsWrittenBack) {
  for (const DropKind kind : {DropKind::kNone, DropKind::kChainTxt, DropKind::kGtuserBbs}) {
    SCOPED_TRACE(static_cast<int>(kind));
    DoorSysVisit visit(dropFixtureLines("short/DOOR.SYS"));
    readDropFile(visit.door, *dropKindRow(DropKind::kDoorSys));
    visit.door.session.dropKind = kind;
    const std::string before = TempDir::read(visit.onDisk);
    visit.door.WRITEBACK();
    EXPECT_EQ(TempDir::read(visit.onDisk), before);
  }
}

// The look before the read and the read share one open.
TEST(DoorSysDoor, StartUpOpensTheFileOnce) {
  DoorSysVisit visit(dropFixtureLines("enigma/DOOR.SYS"));
  testing::FolderWatch watch(visit.dir.path());
  readDropFile(visit.door, *dropKindRow(DropKind::kDoorSys));
  EXPECT_EQ(watch.opensOf("door.sys"), 1);
  EXPECT_EQ(visit.door.session.userName, "Nora Q Vance");
}

// A file the rule refuses stops the start: the sysop is told at once, and
// the exit never reaches the write-back that would put a made-up record
// over the board's.
TEST(DoorSysDoor, ADamagedFileStopsTheStartAndIsNeverWrittenOver) {
  for (const size_t count : {0, 5}) {
    SCOPED_TRACE(count);
    std::vector<std::string> lines = dropFixtureLines("enigma/DOOR.SYS");
    lines.resize(count);
    DoorSysVisit visit(lines);
    const std::string before = TempDir::read(visit.onDisk);
    const LocalTime start = visit.clock.now();
    EXPECT_THROW(readDropFile(visit.door, *dropKindRow(DropKind::kDoorSys)), ProgramEnd);
    EXPECT_LE(visit.secondsSince(start), 2.0) << "ERRTEXT's two seconds, no wait for a file";
    EXPECT_EQ(visit.screen.rowText(20).substr(19, 14), "Input Past End");
    EXPECT_NE(TempDir::read(visit.dir.path() / "QUOREL.ERR").find("ERROR #  62  in Line 30 "),
              std::string::npos);
    EXPECT_NE(visit.door.stopReason.find("line " + std::to_string(count + 1) + " of "),
              std::string::npos)
        << visit.door.stopReason;
    EXPECT_EQ(TempDir::read(visit.onDisk), before);
  }
}

TEST(DoorSysDoor, AFileThatCannotBeWrittenStopsTheDoorWithItsError) {
  DoorSysVisit visit(dropFixtureLines("short/DOOR.SYS"));
  readDropFile(visit.door, *dropKindRow(DropKind::kDoorSys));
  visit.door.session.dropFilePath = (visit.dir.path() / "gone" / "DOOR.SYS").string();
  EXPECT_THROW(visit.door.WRITEBACK(), ProgramEnd);
  EXPECT_EQ(visit.screen.rowText(20).substr(19, 14), "Path not found");
  EXPECT_NE(TempDir::read(visit.dir.path() / "QUOREL.ERR").find("ERROR #  76  in Line 31 "),
            std::string::npos);
}

}  // namespace
}  // namespace quorel
