#include "door/dropfile/pcboard/pcboard_sys.h"

#include "door/door.h"
#include "door/dropfile/pcboard/caller_log.h"
#include "door/dropfile/pcboard/pcboard_dat.h"
#include "door/dropfile/pcboard/pcboard_users.h"
#include "door/dropfile/pcboard/record_fields.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/os/record_file.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

// Offsets of the fields the door reads or writes.
enum Offset : size_t {
  kDisplay = 0,
  kPrinter = 2,
  kPageBell = 4,
  kAlarm = 6,
  kSysopFlag = 8,
  kErrorCorrected = 9,
  kGraphics = 11,
  kDteSpeed = 13,
  kConnectSpeed = 18,
  kUserRecord = 23,
  kFirstName = 25,
  kPassword = 40,
  kLogonMinute = 52,
  kMinutesUsed = 54,
  kLogonTime = 56,
  kKilobytesAllowed = 63,
  kLanguage = 80,
  kFullName = 84,
  kMinutesLeft = 109,
  kNodeNumber = 111,
  kComPort = 125,
};

bool isOn(std::string_view record, size_t offset) {
  return recordText(record, offset, 2) == "-1";
}

// "-1" for yes, " 0" for no.
std::string_view twoCharFlag(const TrueFlag& flag) {
  return flag.isYes() ? "-1" : " 0";
}

void putFlags(std::string& record, const CallerSession& s) {
  putRecordText(record, kDisplay, 2, twoCharFlag(s.localDisplay));
  putRecordText(record, kPrinter, 2, twoCharFlag(s.printerOn));
  putRecordText(record, kPageBell, 2, twoCharFlag(s.pageBell));
  putRecordText(record, kAlarm, 2, twoCharFlag(s.callerAlarm));
  putRecordText(record, kSysopFlag, 1, s.sysopFlag);
}

}  // namespace

void readPcboardSysRecord(std::string_view raw, DropKind kind, CallerSession& s) {
  std::string record(raw.substr(0, kPcboardSysLength));
  record.resize(kPcboardSysLength, ' ');
  s.kept.pcboardSysRecord = record;
  const bool ownKind = kind == DropKind::kPcboardSys;

  s.lockedSpeed = trimBlanks(recordText(record, kDteSpeed, 5));
  s.connectSpeed = upperAscii(trimBlanks(recordText(record, kConnectSpeed, 5)));
  s.localDisplay.set(isOn(record, kDisplay));
  s.printerOn.set(isOn(record, kPrinter));
  s.pageBell.set(isOn(record, kPageBell));
  s.callerAlarm.set(isOn(record, kAlarm));
  s.sysopFlag = trimBlanks(recordText(record, kSysopFlag, 1));
  s.errorCorrected = isOn(record, kErrorCorrected) ? 1 : 0;
  const bool graphics = recordText(record, kGraphics, 1) == "Y";
  s.graphicsText = graphics ? "Y" : "N";
  s.colorMode.set(graphics);
  s.userRecord = recordInt16(record, kUserRecord);
  s.isSysop.set(s.userRecord == 1);
  s.firstName = trimBlanks(recordText(record, kFirstName, 15));
  if (ownKind) s.password = trimBlanks(recordText(record, kPassword, 12));
  s.logonMinute = recordInt16(record, kLogonMinute);
  if (ownKind) s.minutesUsed = recordInt16(record, kMinutesUsed);
  s.logonTime = recordText(record, kLogonTime, 5);
  s.kept.kilobytesAllowed = int32_t{recordInt16(record, kKilobytesAllowed)} * 1024;
  if (ownKind) {
    s.kept.language = recordText(record, kLanguage, 4);
    s.userName = trimBlanks(recordText(record, kFullName, 25));
  }
  s.minutesLeft = recordInt16(record, kMinutesLeft);
  s.nodeNumber = recordByte(record, kNodeNumber);
  s.comPort = nearestInt16(numericValue(recordText(record, kComPort, 1)));
}

std::string pcboardSysUpdated(const CallerSession& s, bool withLanguage) {
  std::string record = s.kept.pcboardSysRecord;
  record.resize(kPcboardSysLength, ' ');
  putFlags(record, s);
  putRecordText(record, kGraphics, 1, s.graphicsText);
  // The node chat status at 12 stays as read.
  putRecordWord(record, kMinutesUsed, static_cast<uint16_t>(s.minutesUsed));
  putRecordWord(record, kKilobytesAllowed, static_cast<uint16_t>(s.kept.kilobytesAllowed / 1024));
  putRecordWord(record, kMinutesLeft, static_cast<uint16_t>(s.minutesRemaining));
  if (withLanguage) putRecordText(record, kLanguage, 4, trimBlanks(s.kept.language));
  return record;
}

std::string pcboardSysLoggedOff(const CallerSession& s) {
  std::string record(kPcboardSysLength, ' ');
  putFlags(record, s);
  return record;
}

std::string besideUsersSys(std::string_view usersSysPath, std::string_view name) {
  const std::string_view folder =
      usersSysPath.substr(0, usersSysPath.size() > 9 ? usersSysPath.size() - 9 : 0);
  return std::string(folder) + std::string(name);
}

void Door::RDPCBSYS() {
  session.dropKind = DropKind::kPcboardSys;
  CHKDROP(session.dropFilePath, kPcboardSysReadTag);
  readPcboardSysRecord(
      readFileRange(session.dropFilePath, 0, kPcboardSysLength, kPcboardSysReadTag),
      DropKind::kPcboardSys, session);
  // No caller on the line: the board is between calls.
  if (session.connectSpeed.empty()) throw ProgramEnd{exitCode};
  readPcboardDat(session);
  readUsersFileRecord(
      readUsersFile(session.kept.usersFilePath, session.userRecord, kPcboardSysReadTag),
      DropKind::kPcboardSys, session);
}

void Door::WRPCBSYS() {
  writeUsersFile(session.kept.usersFilePath, session.userRecord,
                 usersFileRecordUpdated(session, kPcboardSysWriteTag), kPcboardSysWriteTag);
  if (!goodbyeMode) {
    writeFileRange(session.dropFilePath, 0, pcboardSysUpdated(session, true), kPcboardSysWriteTag);
    return;
  }
  writeFileRange(session.dropFilePath, 0, pcboardSysLoggedOff(session), kPcboardSysWriteTag);
  appendToFile(callerLogPath(session.kept.callerLogPath, session.nodeNumber),
               callerLogEntries(session, clock().now()), kCallerLogTag);
}

}  // namespace quorel
