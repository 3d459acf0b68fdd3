// PCBOARD.SYS: the record laid out as PCBoard's own document gives it, the
// write-back in place, and a call that ends with a hang-up: PCBOARD.SYS
// blanked and four lines in the node's caller log.
#include "door/dropfile/pcboard/pcboard_sys.h"

#include <gtest/gtest.h>

#include "door/dropfile/pcboard/caller_log.h"
#include "door/dropfile/pcboard/pcboard_dat.h"
#include "door/dropfile/pcboard/record_fields.h"
#include "door/os/errors.h"
#include "support/door_fixture.h"
#include "support/record_layout.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

using testing::fieldAt;
using vexlot::testing::TempDir;
using Layout = testing::RecordLayout;

// The fields of PCBOARD.SYS the door reads, at the offsets PCBoard's own
// PCBSYS.DOC gives them.  The door's reader keeps a table of its own, so a
// slip in either shows.
const Layout kPcboardSysLayout = {
    {"Display On/Off", 0},
    {"Printer On/Off", 2},
    {"Page Bell On/Off", 4},
    {"Caller Alarm On/Off", 6},
    {"Sysop Flag", 8},
    {"Error Corrected", 9},
    {"Graphics Mode", 11},
    {"Node Chat Status", 12},
    {"DTE Port Speed", 13},
    {"Connect Speed", 18},
    {"User's Record Number", 23},
    {"User's First Name", 25},
    {"User's Password", 40},
    {"Time Logged On, minutes", 52},
    {"Time used so far", 54},
    {"Time Logged On, HH:MM", 56},
    {"Time Allowed On", 61},
    {"Allowed K-Bytes", 63},
    {"Language Extension", 80},
    {"User's Full Name", 84},
    {"Calculated Minutes Remaining", 109},
    {"Node Number", 111},
    {"Comm Port Number", 125},
};

void put16(std::string& record, size_t offset, int value) {
  putRecordWord(record, offset, static_cast<uint16_t>(value));
}

// A caller on node 2, laid out by PCBSYS.DOC's table; 144 bytes, as boards
// write it, the last 16 bytes PCBoard's own.
std::string documentedRecord() {
  const Layout& doc = kPcboardSysLayout;
  std::string r(144, ' ');
  putRecordText(r, fieldAt(doc, "Display On/Off"), 2, "-1");
  putRecordText(r, fieldAt(doc, "Printer On/Off"), 2, " 0");
  putRecordText(r, fieldAt(doc, "Page Bell On/Off"), 2, "-1");
  putRecordText(r, fieldAt(doc, "Caller Alarm On/Off"), 2, " 0");
  putRecordText(r, fieldAt(doc, "Sysop Flag"), 1, "N");
  putRecordText(r, fieldAt(doc, "Error Corrected"), 2, "-1");
  putRecordText(r, fieldAt(doc, "Graphics Mode"), 1, "Y");
  putRecordText(r, fieldAt(doc, "Node Chat Status"), 1, "A");
  putRecordText(r, fieldAt(doc, "DTE Port Speed"), 5, "38400");
  putRecordText(r, fieldAt(doc, "Connect Speed"), 5, "Local");
  put16(r, fieldAt(doc, "User's Record Number"), 3);
  putRecordText(r, fieldAt(doc, "User's First Name"), 15, "ADA");
  putRecordText(r, fieldAt(doc, "User's Password"), 12, "SECRET");
  put16(r, fieldAt(doc, "Time Logged On, minutes"), 858);
  put16(r, fieldAt(doc, "Time used so far"), 12);
  putRecordText(r, fieldAt(doc, "Time Logged On, HH:MM"), 5, "14:18");
  put16(r, fieldAt(doc, "Time Allowed On"), 60);
  put16(r, fieldAt(doc, "Allowed K-Bytes"), 2048);
  putRecordText(r, fieldAt(doc, "Language Extension"), 4, ".FRE");
  putRecordText(r, fieldAt(doc, "User's Full Name"), 25, "ADA LOVELACE");
  put16(r, fieldAt(doc, "Calculated Minutes Remaining"), 45);
  putRecordByte(r, fieldAt(doc, "Node Number"), 2);
  putRecordText(r, fieldAt(doc, "Comm Port Number"), 1, "1");
  for (size_t i = 128; i < 144; ++i) r[i] = static_cast<char>(0xA0 + i - 128);
  return r;
}

TEST(PcboardSysRead, TheRecordAsPcboardsDocumentLaysItOut) {
  CallerSession s;
  readPcboardSysRecord(documentedRecord(), DropKind::kPcboardSys, s);
  EXPECT_EQ(s.localDisplay.value, -1);
  EXPECT_EQ(s.printerOn.value, 0);
  EXPECT_EQ(s.pageBell.value, -1);
  EXPECT_EQ(s.sysopFlag, "N");
  EXPECT_EQ(s.errorCorrected, 1);
  EXPECT_EQ(s.graphicsText, "Y");
  EXPECT_EQ(s.colorMode.value, -1);
  EXPECT_EQ(s.lockedSpeed, "38400");
  EXPECT_EQ(s.connectSpeed, "LOCAL") << "upper case";
  EXPECT_EQ(s.userRecord, 3);
  EXPECT_EQ(s.firstName, "ADA");
  EXPECT_EQ(s.password, "SECRET");
  EXPECT_EQ(s.logonMinute, 858);
  EXPECT_EQ(s.minutesUsed, 12);
  EXPECT_EQ(s.logonTime, "14:18");
  EXPECT_EQ(s.kept.kilobytesAllowed, 2048 * 1024);
  EXPECT_EQ(s.kept.language, ".FRE");
  EXPECT_EQ(s.userName, "ADA LOVELACE");
  EXPECT_EQ(s.minutesLeft, 45);
  EXPECT_EQ(s.nodeNumber, 2);
  EXPECT_EQ(s.comPort, 1);
  EXPECT_EQ(s.kept.pcboardSysRecord.size(), kPcboardSysLength);

  // USERS.SYS takes the rest from its own record.
  CallerSession users;
  readPcboardSysRecord(documentedRecord(), DropKind::kUsersSys, users);
  EXPECT_EQ(users.userName, "");
  EXPECT_EQ(users.password, "");
  EXPECT_EQ(users.minutesUsed, 0);
}

TEST(PcboardSysRead, TheTrapsOfItsFields) {
  std::string r = documentedRecord();
  r[11] = '7';  // 7E1 graphics: no colour
  r[8] = ' ';
  CallerSession s;
  readPcboardSysRecord(r, DropKind::kPcboardSys, s);
  EXPECT_EQ(s.graphicsText, "N");
  EXPECT_EQ(s.colorMode.value, 0);
  EXPECT_EQ(s.sysopFlag, "") << "a blank flag is empty";

  CallerSession shortRecord;
  readPcboardSysRecord("-1", DropKind::kPcboardSys, shortRecord);
  EXPECT_EQ(shortRecord.connectSpeed, "") << "past the end is blank: nobody on";
  EXPECT_EQ(shortRecord.kept.pcboardSysRecord, "-1" + std::string(126, ' '));
}

TEST(PcboardDat, FoundByTheEnvironmentOrBesideTheDropFile) {
  EXPECT_EQ(pcboardDatPath("", DropKind::kPcboardSys, "C:\\PCB\\PCBOARD.SYS"),
            "C:\\PCB\\PCBOARD.DAT");
  EXPECT_EQ(pcboardDatPath("", DropKind::kUsersSys, "/pcb/USERS.SYS"), "/pcb/PCBOARD.DAT");
  EXPECT_EQ(pcboardDatPath("/etc/pcb.dat", DropKind::kUsersSys, "/pcb/USERS.SYS"), "/etc/pcb.dat");
  std::vector<std::string> lines(119, "x");
  lines[28] = "/pcb/MAIN/USERS";
  lines[29] = "/pcb/MAIN/CALLER";
  CallerSession s;
  readPcboardDatLines(lines, s);
  EXPECT_EQ(s.kept.usersFilePath, "/pcb/MAIN/USERS");
  EXPECT_EQ(s.kept.callerLogPath, "/pcb/MAIN/CALLER");
}

TEST(PcboardSysWrite, OnlyTheLiveFieldsChange) {
  CallerSession s;
  const std::string read = documentedRecord();
  readPcboardSysRecord(read, DropKind::kPcboardSys, s);
  s.minutesUsed = 22;
  s.minutesRemaining = 35;
  s.printerOn.value = -1;
  s.kept.language = " .FRE";
  std::string want = read.substr(0, 128);
  putRecordText(want, 2, 2, "-1");
  put16(want, 54, 22);
  put16(want, 109, 35);
  EXPECT_EQ(pcboardSysUpdated(s, true), want);
  putRecordText(want, 80, 4, "    ");
  s.kept.language = "";
  EXPECT_EQ(pcboardSysUpdated(s, true), want) << "the language as the door holds it";
}

// The whole PCBoard round on node 2, through the door's own reader and
// writer: the board's files in a folder of their own.
struct PcboardBoard {
  TempDir dir;
  testing::DoorFixture f;
  std::string users;

  PcboardBoard() {
    TempDir::write("PCBOARD.SYS", documentedRecord());
    std::string dat;
    for (int line = 1; line <= 119; ++line)
      dat += (line == 29   ? "USERS"
              : line == 30 ? "CALLER"
                           : "pcb" + std::to_string(line)) +
             std::string("\r\n");
    TempDir::write("PCBOARD.DAT", dat);
    users = std::string(1200, '#');
    std::string record(400, ' ');
    putRecordText(record, 0, 25, "ADA LOVELACE");
    putRecordText(record, 25, 24, "LONDON");
    putRecordText(record, 87, 6, "931231");
    putRecordByte(record, 107, 20);
    users.replace(800, 400, record);
    TempDir::write("USERS", users);
    TempDir::write("CALLER2", std::string(64, 'o'));
    f.door.session.dropFilePath = "PCBOARD.SYS";
    f.door.session.programName = "Vexlot";
  }
};

TEST(PcboardSys, AHangUpOnNodeTwoBlanksTheRecordAndLogsFourLines) {
  PcboardBoard board;
  Door& door = board.f.door;
  door.RDPCBSYS();
  EXPECT_EQ(door.session.dropKind, DropKind::kPcboardSys);
  EXPECT_EQ(door.session.city, "LONDON") << "from the users file";
  EXPECT_EQ(door.session.lastDateOn, "12-31-93");
  EXPECT_EQ(door.session.nodeNumber, 2);

  door.session.minutesUsed = 25;
  door.goodbyeMode = true;
  door.WRITEBACK();

  const std::string sys = TempDir::read("PCBOARD.SYS");
  ASSERT_EQ(sys.size(), 144u) << "PCBoard's tail stays";
  EXPECT_EQ(sys.substr(128), documentedRecord().substr(128));
  EXPECT_EQ(sys.substr(0, 9), "-1 0-1 0N");
  EXPECT_EQ(sys.substr(9, 119), std::string(119, ' ')) << "no name: logged off";

  const std::string log = TempDir::read("CALLER2");
  ASSERT_EQ(log.size(), 64u * 5) << "four records after the one there";
  EXPECT_EQ(log.substr(0, 64), std::string(64, 'o'));
  const auto entry = [&](int n) { return log.substr(64 * n, 64); };
  EXPECT_EQ(entry(1), "      Logged off from (Vexlot)" + std::string(32, ' ') + "\r\n");
  EXPECT_EQ(entry(2), "      Minutes Used: 25" + std::string(40, ' ') + "\r\n");
  const std::string third = "12-22-26 (14:30) (2) ADA LOVELACE Off Normally";
  EXPECT_EQ(entry(3), third + std::string(62 - third.size(), ' ') + "\r\n");
  EXPECT_EQ(entry(4), std::string(62, '*') + "\r\n");

  // The users file: only the caller's record, only its named fields.
  const std::string users = TempDir::read("USERS");
  ASSERT_EQ(users.size(), 1200u);
  EXPECT_EQ(users.substr(0, 800), board.users.substr(0, 800));
  EXPECT_EQ(users.substr(800 + 87, 6), "931231");
  EXPECT_EQ(users.substr(800, 25), board.users.substr(800, 25)) << "the name stays";
}

TEST(PcboardSys, BackToTheBoardTheRecordIsUpdatedAndNothingLogged) {
  PcboardBoard board;
  Door& door = board.f.door;
  door.RDPCBSYS();
  door.session.minutesRemaining = 30;
  door.WRITEBACK();
  const std::string sys = TempDir::read("PCBOARD.SYS");
  std::string want = documentedRecord();
  put16(want, 109, 30);
  EXPECT_EQ(sys, want);
  EXPECT_EQ(TempDir::read("CALLER2"), std::string(64, 'o'));
}

TEST(PcboardSys, AnEmptyConnectSpeedEndsTheDoorSilently) {
  PcboardBoard board;
  std::string idle = documentedRecord();
  putRecordText(idle, 18, 5, "");
  TempDir::write("PCBOARD.SYS", idle);
  EXPECT_THROW(board.f.door.RDPCBSYS(), ProgramEnd);
  EXPECT_EQ(TempDir::read("PCBOARD.SYS"), idle);
}

TEST(CallerLog, TheNodesLogAndItsEntries) {
  EXPECT_EQ(callerLogPath("/pcb/CALLER", 3), "/pcb/CALLER3");
  EXPECT_EQ(callerLogPath("/pcb/CALLER", 0), "/pcb/CALLER");
  CallerSession s;
  s.programName = std::string(80, 'V');
  s.userName = "  Ada  ";
  s.minutesUsed = -2;
  const std::string entries = callerLogEntries(s, makeLocalTime(1993, 3, 15, 9, 5, 0));
  ASSERT_EQ(entries.size(), 256u);
  EXPECT_EQ(entries.substr(62, 2), "\r\n") << "a long name is cut to 62";
  EXPECT_EQ(entries.substr(64, 21), "      Minutes Used:-2");
  EXPECT_EQ(entries.substr(128, 36), "03-15-93 (09:05) (0) Ada Off Normall");
}

}  // namespace
}  // namespace quorel
