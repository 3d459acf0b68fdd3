// PCBoard's users file and USERS.SYS: their layouts as PCBoard's documents
// give them, the dates and day numbers, and write-backs that touch only
// the named fields.
#include "door/dropfile/pcboard/pcboard_users.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "door/dropfile/pcboard/record_fields.h"
#include "door/os/errors.h"
#include "support/door_fixture.h"
#include "support/record_layout.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using testing::fieldAt;
using vexlot::testing::TempDir;
using Layout = testing::RecordLayout;

const LocalTime kNow = makeLocalTime(2026, 12, 22, 14, 30, 0);

// The fields of a users-file record the door reads or writes, at the
// offsets PCBoard's USERS.DOC gives them.  The door keeps a table of its
// own, so a slip in either shows.
const Layout kUsersFileLayout = {
    {"Full Name", 0},
    {"City", 25},
    {"Business / Data Phone", 61},
    {"Home / Voice Phone", 74},
    {"Last Date On", 87},
    {"Expert Mode", 98},
    {"Default Transfer Protocol", 99},
    {"Date of Last DIR Scan", 101},
    {"Security Level", 107},
    {"Number of Times On", 108},
    {"Page Length", 110},
    {"Number of Files Uploaded", 111},
    {"Number of Files Downloaded", 113},
    {"Comment Field #1", 123},
    {"Elapsed Time On", 183},
    {"Registration Expiration", 185},
};

// USERS.SYS as PCBoard's structures in USERSYS.DOC lay it out, packed: the
// 40-byte header, then the fixed user record at 40.
const Layout kUsersSysLayout = {
    {"hdr.Version", 0},
    {"hdr.Updated", 39},
    {"Name", 40},
    {"City", 66},
    {"Password", 91},
    {"BusDataPhone", 104},
    {"HomeVoicePhone", 118},
    {"LastDateOn", 132},
    {"LastTimeOn", 134},
    {"ExpertMode", 140},
    {"Protocol", 141},
    {"SecurityLevel", 145},
    {"NumTimesOn", 147},
    {"PageLen", 149},
    {"NumUploads", 150},
    {"NumDownloads", 152},
    {"UserComment", 158},
    {"ElapsedTimeOn", 220},
    {"RegExpDate", 222},
};

std::string documentedUsersRecord() {
  const Layout& doc = kUsersFileLayout;
  std::string r(400, '\x7f');
  putRecordText(r, fieldAt(doc, "Full Name"), 25, "ADA LOVELACE");
  putRecordText(r, fieldAt(doc, "City"), 24, "LONDON");
  putRecordText(r, fieldAt(doc, "Business / Data Phone"), 13, "555-0001");
  putRecordText(r, fieldAt(doc, "Home / Voice Phone"), 13, "555-0002");
  putRecordText(r, fieldAt(doc, "Last Date On"), 6, "931231");
  putRecordText(r, fieldAt(doc, "Expert Mode"), 1, "Y");
  putRecordText(r, fieldAt(doc, "Default Transfer Protocol"), 1, "Z");
  putRecordText(r, fieldAt(doc, "Date of Last DIR Scan"), 6, "931230");
  putRecordByte(r, fieldAt(doc, "Security Level"), 200);
  putRecordWord(r, fieldAt(doc, "Number of Times On"), 40000);
  putRecordByte(r, fieldAt(doc, "Page Length"), 24);
  putRecordWord(r, fieldAt(doc, "Number of Files Uploaded"), 5);
  putRecordWord(r, fieldAt(doc, "Number of Files Downloaded"), 6);
  putRecordText(r, fieldAt(doc, "Comment Field #1"), 30, "likes engines");
  putRecordWord(r, fieldAt(doc, "Elapsed Time On"), 17);
  putRecordText(r, fieldAt(doc, "Registration Expiration"), 6, "991231");
  return r;
}

TEST(DayNumber, TheBoardsCountOfDays) {
  // 15 March 1993: the whole part of 93 * 36525 / 100, plus 15, plus 59.
  EXPECT_EQ(dayNumber(1993, 3, 15), 33968 + 15 + 59);
  EXPECT_EQ(dayNumberOfYYMMDD("930315"), 34042);
  EXPECT_EQ(dayNumber(1900, 1, 1), 1);
  EXPECT_EQ(dayNumber(1993, 12, 31), 33968 + 334 + 31);
  EXPECT_EQ(dayNumberOfYYMMDD("000000"), 0) << "no date: no month to look up";
  EXPECT_EQ(dayNumberOfYYMMDD(""), 0);
}

TEST(UsersFileRead, TheRecordAsPcboardsDocumentLaysItOut) {
  CallerSession s;
  s.timesOn = 0;
  readUsersFileRecord(documentedUsersRecord(), DropKind::kPcboardSys, s);
  EXPECT_EQ(s.city, "LONDON");
  EXPECT_EQ(s.dataPhone, "555-0001");
  EXPECT_EQ(s.homePhone, "555-0002");
  EXPECT_EQ(s.lastDateOn, "12-31-93") << "YYMMDD as MM-DD-YY";
  EXPECT_EQ(s.expertMode, "Y");
  EXPECT_EQ(s.protocol, "Z");
  EXPECT_EQ(s.securityLevel, 200);
  EXPECT_EQ(s.timesOn, static_cast<int16_t>(40000));
  EXPECT_EQ(s.pageLength, 24);
  EXPECT_EQ(s.uploads, 5);
  EXPECT_EQ(s.downloads, 6);
  EXPECT_EQ(s.comment, "likes engines" + std::string(17, ' '));
  EXPECT_EQ(s.expirationDate, "991231");

  CallerSession users;
  readUsersFileRecord(documentedUsersRecord(), DropKind::kUsersSys, users);
  EXPECT_EQ(users.lastDateOn, "12-31-93");
  EXPECT_EQ(users.expirationDate, "991231");
  EXPECT_EQ(users.city, "") << "USERS.SYS gives the rest";
  EXPECT_EQ(users.securityLevel, 0);
}

TEST(UsersFileWrite, OnlyTheNamedFieldsChange) {
  const std::string read = documentedUsersRecord();
  CallerSession s;
  readUsersFileRecord(read, DropKind::kPcboardSys, s);
  EXPECT_EQ(usersFileRecordUpdated(s), read) << "nothing changed, nothing moves";
  s.city = "A CITY FAR LONGER THAN TWENTY-FOUR";
  s.lastDateOn = "01-02-94";
  s.securityLevel = 255;
  s.comment = "";
  const std::string back = usersFileRecordUpdated(s);
  std::string want = read;
  putRecordText(want, 25, 24, "A CITY FAR LONGER THAN TWENTY-FOUR");
  putRecordText(want, 87, 6, "940102");
  putRecordByte(want, 107, 255);
  putRecordText(want, 123, 30, "");
  EXPECT_EQ(back, want);

  s.securityLevel = 256;  // raised by the sysop past the board's byte
  try {
    (void)usersFileRecordUpdated(s, 51);
    ADD_FAILURE() << "no overflow";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), kOverflow);
    EXPECT_EQ(error.location(), 51);
  }
}

// A USERS.SYS record laid out by the offsets table, for `version`.
std::string documentedUsersSys(int version, char aliasFlag) {
  const Layout& doc = kUsersSysLayout;
  std::string r(usersSysLengthOf(static_cast<int16_t>(version)), '\0');
  putRecordWord(r, fieldAt(doc, "hdr.Version"), static_cast<uint16_t>(version));
  putRecordText(r, fieldAt(doc, "Name"), 12, "ADA LOVELACE");
  putRecordText(r, fieldAt(doc, "City"), 6, "LONDON");
  putRecordText(r, fieldAt(doc, "Password"), 6, "SECRET");
  putRecordText(r, fieldAt(doc, "BusDataPhone"), 8, "555-0001");
  putRecordText(r, fieldAt(doc, "HomeVoicePhone"), 8, "555-0002");
  putRecordByte(r, fieldAt(doc, "ExpertMode"), 1);
  putRecordText(r, fieldAt(doc, "Protocol"), 1, "Z");
  putRecordWord(r, fieldAt(doc, "SecurityLevel"), 250);
  putRecordWord(r, fieldAt(doc, "NumTimesOn"), 9);
  putRecordByte(r, fieldAt(doc, "PageLen"), 23);
  putRecordWord(r, fieldAt(doc, "NumUploads"), 4);
  putRecordWord(r, fieldAt(doc, "NumDownloads"), 3);
  putRecordText(r, fieldAt(doc, "UserComment"), 5, "hello");
  putRecordWord(r, fieldAt(doc, "ElapsedTimeOn"), 40);
  if (version >= 1500) {
    r[258] = aliasFlag;
    putRecordText(r, 259, 8, "Countess");
  }
  return r;
}

TEST(UsersSysRead, TheRecordOfEachVersion) {
  const struct {
    const char* name;
    int version;
    char aliasFlag;
    size_t length;
    std::string alias;
  } cases[] = {
      {"before 1500: no alias", 1450, '1', 258, "kept"},
      {"1500 with an alias", 1500, '\x01', 285, "Countess"},
      {"1500, alias flag 0", 1500, '0', 285, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallerSession s;
    s.alias = "kept";
    readUsersSysRecord(documentedUsersSys(c.version, c.aliasFlag), s);
    EXPECT_EQ(s.kept.usersSysRecord.size(), c.length);
    EXPECT_EQ(s.kept.usersSysVersion, c.version);
    EXPECT_EQ(s.userName, "ADA LOVELACE") << "NULs as blanks, then trimmed";
    EXPECT_EQ(s.city, "LONDON");
    EXPECT_EQ(s.password, "SECRET");
    EXPECT_EQ(s.dataPhone, "555-0001");
    EXPECT_EQ(s.homePhone, "555-0002");
    EXPECT_EQ(s.expertMode, "Y");
    EXPECT_EQ(s.protocol, "Z");
    EXPECT_EQ(s.securityLevel, 250);
    EXPECT_EQ(s.timesOn, 9);
    EXPECT_EQ(s.pageLength, 23);
    EXPECT_EQ(s.uploads, 4);
    EXPECT_EQ(s.downloads, 3);
    EXPECT_EQ(s.comment, "hello");
    EXPECT_EQ(s.kept.usersSysElapsedMinutes, 40);
    EXPECT_EQ(s.alias, c.alias);
  }
}

TEST(UsersSysWrite, OnlyTheNamedFieldsChange) {
  const Layout& doc = kUsersSysLayout;
  for (const bool goodbye : {false, true}) {
    SCOPED_TRACE(goodbye ? "a hang-up" : "back to the board");
    const std::string read = documentedUsersSys(1500, '1');
    CallerSession s;
    readUsersSysRecord(read, s);
    s.timeAdjust = 2;
    s.minutesUsed = 10;
    s.expirationDate = "930315";
    s.alias = "Ada";
    const std::string back = usersSysRecordUpdated(s, goodbye, kNow);
    std::string want = read;
    putRecordByte(want, fieldAt(doc, "hdr.Updated"), 1);
    if (goodbye)
      putRecordWord(want, fieldAt(doc, "LastDateOn"),
                    static_cast<uint16_t>(dayNumber(2026, 12, 22)));
    putRecordText(want, fieldAt(doc, "LastTimeOn"), 6, "14:30");
    putRecordWord(want, fieldAt(doc, "ElapsedTimeOn"), goodbye ? 52 : 42);
    putRecordWord(want, fieldAt(doc, "RegExpDate"), 34042);
    putRecordText(want, 259, 26, "Ada");
    EXPECT_EQ(back, want);
  }
}

TEST(UsersSys, ARoundThroughTheDoorsReaderAndWriter) {
  TempDir dir;
  std::string pcb(128, ' ');
  putRecordText(pcb, 18, 5, "14400");
  putRecordWord(pcb, 23, 1);
  putRecordByte(pcb, 111, 3);
  TempDir::write("PCBOARD.SYS", pcb);
  std::string dat;
  for (int line = 1; line <= 30; ++line)
    dat += (line == 29 ? "USERS" : line == 30 ? "CALLER" : "") + std::string("\n");
  TempDir::write("PCBOARD.DAT", dat);
  TempDir::write("USERS", documentedUsersRecord());
  const std::string usersSys = documentedUsersSys(1500, '1') + "PCBOARD'S OWN REST";
  TempDir::write("users.sys", usersSys);

  testing::DoorFixture f;
  f.door.session.dropFilePath = "USERS.SYS";
  try {
    f.door.RDUSERS();
  } catch (const ProgramEnd&) {
    FAIL() << TempDir::read("QUOREL.ERR");
  }
  EXPECT_EQ(f.door.session.dropKind, DropKind::kUsersSys);
  EXPECT_EQ(f.door.session.userName, "ADA LOVELACE");
  EXPECT_EQ(f.door.session.alias, "Countess");
  EXPECT_EQ(f.door.session.lastDateOn, "12-31-93");
  EXPECT_EQ(f.door.session.isSysop.value, 1);

  f.door.session.localMode.value = 1;
  f.door.goodbyeMode = true;
  try {
    f.door.WRITEBACK();
  } catch (const ProgramEnd&) {
    FAIL() << TempDir::read("QUOREL.ERR");
  }
  const std::string back = TempDir::read("users.sys");
  ASSERT_EQ(back.size(), usersSys.size());
  EXPECT_TRUE(back.ends_with("PCBOARD'S OWN REST"));
  EXPECT_EQ(back[39], 1);
  EXPECT_EQ(TempDir::read("PCBOARD.SYS").substr(9), std::string(119, ' '));
  EXPECT_FALSE(fs::exists("CALLER3")) << "a local call leaves no caller log";
}

}  // namespace
}  // namespace quorel
