// PCBoard's users file and USERS.SYS: their layouts as PCBoard's documents
// give them, the dates and day numbers, and write-backs that touch only
// the named fields.
#include "door/dropfile/pcboard/pcboard_users.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "door/dropfile/pcboard/record_fields.h"
#include "door/platform/errors.h"
#include "support/door_fixture.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using vexlot::testing::TempDir;

const fs::path kDocs = fs::path(VEXLOT_REALDATA_DIR) / "docs";
const LocalTime kNow = makeLocalTime(2026, 12, 22, 14, 30, 0);

// USERS.DOC's table of the users file, by the first words of each row.
std::map<std::string, size_t> usersDocOffsets() {
  std::ifstream in(kDocs / "pcboard_sdk" / "USERS.DOC");
  const std::regex row(
      R"(^\s+(\d+)\s+(str|char|int|bitmap|bsreal|bdreal|long)\s+\d+\s+(.*\S)\s*$)");
  std::map<std::string, size_t> offsets;
  std::string line;
  std::smatch m;
  // The first table is the users file's; the second another record's.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, m, row)) offsets.emplace(m[3].str(), std::stoul(m[1].str()));
    if (line.find("Last Conference In (used instead") != std::string::npos) break;
  }
  return offsets;
}

// USERS.SYS offsets: the fixed record's fields after the 40-byte header.
std::map<std::string, size_t> usersSysOffsets() {
  std::ifstream in(kDocs / "sbbs_pcbdefs_offsets.txt");
  std::map<std::string, size_t> offsets;
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.starts_with("--")) section = line.substr(2);
    std::smatch m;
    static const std::regex row(R"(^(\w+)\s+(\d+)\s*$)");
    if (!std::regex_match(line, m, row)) continue;
    const size_t offset = std::stoul(m[2].str());
    if (section == "hdr") offsets["hdr." + m[1].str()] = offset;
    if (section == "fixed") offsets[m[1].str()] = offset + 40;
  }
  return offsets;
}

size_t at(const std::map<std::string, size_t>& offsets, std::string_view key) {
  for (const auto& [text, offset] : offsets)
    if (text.starts_with(key)) return offset;
  ADD_FAILURE() << "no row " << key;
  return 0;
}

std::string documentedUsersRecord() {
  const auto doc = usersDocOffsets();
  std::string r(400, '\x7f');
  putRecordText(r, at(doc, "Full Name"), 25, "ADA LOVELACE");
  putRecordText(r, at(doc, "City"), 24, "LONDON");
  putRecordText(r, at(doc, "Business / Data"), 13, "555-0001");
  putRecordText(r, at(doc, "Home / Voice"), 13, "555-0002");
  putRecordText(r, at(doc, "Last Date On"), 6, "931231");
  putRecordText(r, at(doc, "Expert Mode"), 1, "Y");
  putRecordText(r, at(doc, "Default Transfer"), 1, "Z");
  putRecordText(r, at(doc, "Date of Last DIR"), 6, "931230");
  putRecordByte(r, at(doc, "Security Level"), 200);
  putRecordWord(r, at(doc, "Number of Times On"), 40000);
  putRecordByte(r, at(doc, "Page Length"), 24);
  putRecordWord(r, at(doc, "Number of Files Uploaded"), 5);
  putRecordWord(r, at(doc, "Number of Files Downloaded"), 6);
  putRecordText(r, at(doc, "Comment Field #1"), 30, "likes engines");
  putRecordWord(r, at(doc, "Elapsed Time On"), 17);
  putRecordText(r, at(doc, "Registration Expiration"), 6, "991231");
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
  const auto doc = usersSysOffsets();
  std::string r(usersSysLengthOf(static_cast<int16_t>(version)), '\0');
  putRecordWord(r, at(doc, "hdr.Version"), static_cast<uint16_t>(version));
  putRecordText(r, at(doc, "Name"), 12, "ADA LOVELACE");
  putRecordText(r, at(doc, "City"), 6, "LONDON");
  putRecordText(r, at(doc, "Password"), 6, "SECRET");
  putRecordText(r, at(doc, "BusDataPhone"), 8, "555-0001");
  putRecordText(r, at(doc, "HomeVoicePhone"), 8, "555-0002");
  putRecordByte(r, at(doc, "ExpertMode"), 1);
  putRecordText(r, at(doc, "Protocol"), 1, "Z");
  putRecordWord(r, at(doc, "SecurityLevel"), 250);
  putRecordWord(r, at(doc, "NumTimesOn"), 9);
  putRecordByte(r, at(doc, "PageLen"), 23);
  putRecordWord(r, at(doc, "NumUploads"), 4);
  putRecordWord(r, at(doc, "NumDownloads"), 3);
  putRecordText(r, at(doc, "UserComment"), 5, "hello");
  putRecordWord(r, at(doc, "ElapsedTimeOn"), 40);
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
  const auto doc = usersSysOffsets();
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
    putRecordByte(want, at(doc, "hdr.Updated"), 1);
    if (goodbye)
      putRecordWord(want, at(doc, "LastDateOn"), static_cast<uint16_t>(dayNumber(2026, 12, 22)));
    putRecordText(want, at(doc, "LastTimeOn"), 6, "14:30");
    putRecordWord(want, at(doc, "ElapsedTimeOn"), goodbye ? 52 : 42);
    putRecordWord(want, at(doc, "RegExpDate"), 34042);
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
  f.door.goodbyeMode = 1;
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
