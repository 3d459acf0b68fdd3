#include "door/dropfile/pcboard/pcboard_users.h"

#include <array>
#include <limits>

#include "door/door.h"
#include "door/dropfile/pcboard/caller_log.h"
#include "door/dropfile/pcboard/pcboard_dat.h"
#include "door/dropfile/pcboard/pcboard_sys.h"
#include "door/dropfile/pcboard/record_fields.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/os/hangup_signals.h"
#include "door/os/record_file.h"
#include "door/text/text_values.h"
#include "door/text/time_text.h"

namespace quorel {

namespace {

// Days before each month, with no leap day.
constexpr std::array<int, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                  181, 212, 243, 273, 304, 334};

// Users-file offsets.
enum UsersFile : size_t {
  kCity = 25,
  kDataPhone = 61,
  kHomePhone = 74,
  kLastDateOn = 87,  // YYMMDD
  kExpert = 98,
  kProtocol = 99,
  kSecurity = 107,
  kTimesOn = 108,
  kPageLength = 110,
  kUploads = 111,
  kDownloads = 113,
  kComment = 123,
  kExpiration = 185,  // YYMMDD
};

// USERS.SYS offsets.
enum UsersSys : size_t {
  kSysVersion = 0,
  kSysUpdated = 39,
  kSysName = 40,
  kSysCity = 66,
  kSysPassword = 91,
  kSysDataPhone = 104,
  kSysHomePhone = 118,
  kSysLastDateOn = 132,  // day number
  kSysLastTimeOn = 134,
  kSysExpert = 140,
  kSysProtocol = 141,
  kSysSecurity = 145,
  kSysTimesOn = 147,
  kSysPageLength = 149,
  kSysUploads = 150,
  kSysDownloads = 152,
  kSysComment = 158,
  kSysElapsed = 220,
  kSysExpiration = 222,  // day number
  kSysAliasFlag = 258,
  kSysAlias = 259,
};

std::string trimmedNulAsBlank(std::string_view record, size_t offset, size_t width) {
  return std::string(trimBlanks(recordTextNulAsBlank(record, offset, width)));
}

// Bounds checked as the board's fields hold them.
uint8_t checkedByte(int64_t value, int16_t tag) {
  if (value < 0 || value > 255) throw RunError(kOverflow, tag, "a value past one byte");
  return static_cast<uint8_t>(value);
}

uint16_t checkedInt16(int64_t value, int16_t tag) {
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
    throw RunError(kOverflow, tag, "a value past 16 bits");
  return static_cast<uint16_t>(value);
}

// Day numbers are unsigned on the board: every date since 1989 is above
// 32767.
uint16_t checkedDay(int64_t value, int16_t tag) {
  if (value < 0 || value > std::numeric_limits<uint16_t>::max())
    throw RunError(kOverflow, tag, "a day number past 16 bits");
  return static_cast<uint16_t>(value);
}

std::string part(std::string_view text, size_t from, size_t count) {
  return from < text.size() ? std::string(text.substr(from, count)) : std::string{};
}

}  // namespace

int32_t dayNumber(int year, int month, int day) {
  const int32_t years = static_cast<int32_t>((static_cast<int64_t>(year) - 1900) * 36525 / 100);
  const int before = month >= 1 && month <= 12 ? kDaysBeforeMonth[month - 1] : 0;
  return years + day + before;
}

int32_t dayNumberOfYYMMDD(std::string_view date) {
  const int yy = nearestInt16(numericValue(part(date, 0, 2)));
  const int mm = nearestInt16(numericValue(part(date, 2, 2)));
  const int dd = nearestInt16(numericValue(part(date, 4, 2)));
  return dayNumber(1900 + yy, mm, dd);
}

void readUsersFileRecord(std::string_view raw, DropKind kind, CallerSession& s) {
  std::string record(raw.substr(0, kUsersFileRecordLength));
  record.resize(kUsersFileRecordLength, ' ');
  s.kept.usersRecord = record;
  const bool ownKind = kind == DropKind::kPcboardSys;

  // YYMMDD as MM-DD-YY: 931231 is 12-31-93.
  const std::string_view yymmdd = trimBlanks(recordText(record, kLastDateOn, 6));
  s.lastDateOn = part(yymmdd, 2, 2) + "-" + part(yymmdd, 4, 2) + "-" + part(yymmdd, 0, 2);
  s.expirationDate = recordText(record, kExpiration, 6);
  // The date of the last file scan (101) stays in the image.
  if (!ownKind) return;
  s.city = trimBlanks(recordText(record, kCity, 24));
  s.dataPhone = trimBlanks(recordText(record, kDataPhone, 13));
  s.homePhone = trimBlanks(recordText(record, kHomePhone, 13));
  s.expertMode = recordText(record, kExpert, 1);
  s.protocol = recordText(record, kProtocol, 1);
  s.securityLevel = recordByte(record, kSecurity);
  s.timesOn = recordInt16(record, kTimesOn);
  s.pageLength = recordByte(record, kPageLength);
  s.uploads = recordInt16(record, kUploads);
  s.downloads = recordInt16(record, kDownloads);
  s.comment = recordText(record, kComment, 30);
}

std::string usersFileRecordUpdated(const CallerSession& s, int16_t tag) {
  std::string record = s.kept.usersRecord;
  record.resize(kUsersFileRecordLength, ' ');
  putRecordText(record, kCity, 24, s.city);
  putRecordText(record, kDataPhone, 13, s.dataPhone);
  putRecordText(record, kHomePhone, 13, s.homePhone);
  // MM-DD-YY back as YYMMDD.
  const std::string& d = s.lastDateOn;
  const std::string lastTwo = d.size() >= 2 ? d.substr(d.size() - 2) : d;
  putRecordText(record, kLastDateOn, 6, lastTwo + part(d, 0, 2) + part(d, 3, 2));
  putRecordText(record, kExpert, 1, s.expertMode);
  putRecordText(record, kProtocol, 1, s.protocol);
  putRecordByte(record, kSecurity, checkedByte(s.securityLevel, tag));
  putRecordWord(record, kTimesOn, checkedInt16(s.timesOn, tag));
  putRecordByte(record, kPageLength, checkedByte(s.pageLength, tag));
  putRecordWord(record, kUploads, checkedInt16(s.uploads, tag));
  putRecordWord(record, kDownloads, checkedInt16(s.downloads, tag));
  putRecordText(record, kComment, 30, s.comment);
  putRecordText(record, kExpiration, 6, s.expirationDate);
  return record;
}

size_t usersSysLengthOf(int16_t version) {
  return version >= kUsersSysAliasVersion ? kUsersSysLongLength : kUsersSysShortLength;
}

void readUsersSysRecord(std::string_view raw, CallerSession& s) {
  const int16_t version = recordInt16(raw, kSysVersion);
  std::string record(raw.substr(0, usersSysLengthOf(version)));
  record.resize(usersSysLengthOf(version), '\0');
  s.kept.usersSysRecord = record;
  s.kept.usersSysVersion = version;

  s.userName = trimmedNulAsBlank(record, kSysName, 26);
  s.city = trimmedNulAsBlank(record, kSysCity, 25);
  s.password = trimmedNulAsBlank(record, kSysPassword, 13);
  // The board ends these with a NUL too; as blanks they cannot reach the
  // users file's blank-filled phone fields.
  s.dataPhone = trimmedNulAsBlank(record, kSysDataPhone, 14);
  s.homePhone = trimmedNulAsBlank(record, kSysHomePhone, 14);
  s.expertMode = recordByte(record, kSysExpert) == 1 ? "Y" : "N";
  s.protocol = recordText(record, kSysProtocol, 1);
  s.securityLevel = recordInt16(record, kSysSecurity);
  s.timesOn = recordInt16(record, kSysTimesOn);
  s.pageLength = recordByte(record, kSysPageLength);
  s.uploads = recordInt16(record, kSysUploads);
  s.downloads = recordInt16(record, kSysDownloads);
  s.comment = trimmedNulAsBlank(record, kSysComment, 31);
  s.kept.usersSysElapsedMinutes = recordInt16(record, kSysElapsed);
  if (version >= kUsersSysAliasVersion) {
    s.alias = recordText(record, kSysAliasFlag, 1) == "0"
                  ? std::string{}
                  : trimmedNulAsBlank(record, kSysAlias, 26);
  }
}

std::string usersSysRecordUpdated(const CallerSession& s, bool goodbye, LocalTime now,
                                  int16_t tag) {
  std::string record = s.kept.usersSysRecord;
  record.resize(usersSysLengthOf(s.kept.usersSysVersion), '\0');
  putRecordByte(record, kSysUpdated, 1);
  const CivilDate today = dateOf(now);
  if (goodbye) {
    putRecordWord(record, kSysLastDateOn,
                  checkedDay(dayNumber(today.year, static_cast<int>(today.month),
                                       static_cast<int>(today.day)),
                             tag));
  }
  putRecordText(record, kSysLastTimeOn, 6, timeOfDayText(now));
  putRecordText(record, kSysProtocol, 1, s.protocol);
  putRecordWord(record, kSysSecurity, checkedInt16(s.securityLevel, tag));
  putRecordByte(record, kSysPageLength, checkedByte(s.pageLength, tag));
  putRecordWord(record, kSysUploads, checkedInt16(s.uploads, tag));
  putRecordWord(record, kSysDownloads, checkedInt16(s.downloads, tag));
  const int64_t elapsed =
      int64_t{s.timeAdjust} + s.kept.usersSysElapsedMinutes + (goodbye ? s.minutesUsed : 0);
  putRecordWord(record, kSysElapsed, checkedInt16(elapsed, tag));
  putRecordWord(record, kSysExpiration, checkedDay(dayNumberOfYYMMDD(s.expirationDate), tag));
  if (s.kept.usersSysVersion >= kUsersSysAliasVersion)
    putRecordText(record, kSysAlias, 26, s.alias);
  return record;
}

std::string readUsersFile(std::string_view path, int16_t userRecord, int16_t tag) {
  if (userRecord < 1) throw RunError(kBadRecordNumber, tag, "a users-file record below 1");
  const int64_t offset = int64_t{userRecord - 1} * int64_t{kUsersFileRecordLength};
  std::string record = readFileRange(path, offset, kUsersFileRecordLength, tag);
  if (record.size() < kUsersFileRecordLength)
    throw RunError(kInputPastEnd, tag, "the caller's record is past the users file's end");
  return record;
}

void writeUsersFile(std::string_view path, int16_t userRecord, std::string_view record,
                    int16_t tag) {
  if (userRecord < 1) throw RunError(kBadRecordNumber, tag, "a users-file record below 1");
  const int64_t offset = int64_t{userRecord - 1} * int64_t{kUsersFileRecordLength};
  writeFileRange(path, offset, record, tag);
}

void Door::RDUSERS() {
  session.dropKind = DropKind::kUsersSys;
  const std::string pcboardSys = besideUsersSys(session.dropFilePath, "PCBOARD.SYS");
  const std::string record =
      readFileRange(pcboardSys, 0, kPcboardSysLength, kPcboardSysOfUsersSysTag);
  if (record.size() < kPcboardSysLength) {
    screen_.ringBell();
    localText(19, 20, "Error reading PCBOARD.SYS", 12, 0);
    const LocalTime deadline = clock_.now() + std::chrono::seconds(4);
    while (clock_.now() < deadline && readLocalKey().empty() && !hangupSignalled())
      waitForInput(deadline);
    throw ProgramEnd{exitCode};
  }
  readPcboardSysRecord(record, DropKind::kUsersSys, session);
  if (session.connectSpeed.empty()) throw ProgramEnd{exitCode};
  readPcboardDat(session);
  readUsersFileRecord(
      readUsersFile(session.kept.usersFilePath, session.userRecord, kUsersSysReadTag),
      DropKind::kUsersSys, session);
  // Record 1 at the short length tells the version, and so the length.
  std::string usersSys =
      readFileRange(session.dropFilePath, 0, kUsersSysShortLength, kUsersSysReadTag);
  const int16_t version = recordInt16(usersSys, 0);
  if (usersSysLengthOf(version) > kUsersSysShortLength)
    usersSys = readFileRange(session.dropFilePath, 0, usersSysLengthOf(version), kUsersSysReadTag);
  readUsersSysRecord(usersSys, session);
}

void Door::WRUSERS() {
  writeUsersFile(session.kept.usersFilePath, session.userRecord,
                 usersFileRecordUpdated(session, kUsersSysWriteTag), kUsersSysWriteTag);
  const std::string pcboardSys = besideUsersSys(session.dropFilePath, "PCBOARD.SYS");
  const LocalTime now = clock().now();
  if (!goodbyeMode) {
    writeFileRange(pcboardSys, 0, pcboardSysUpdated(session, false), kUsersSysWriteTag);
  } else {
    writeFileRange(pcboardSys, 0, pcboardSysLoggedOff(session), kUsersSysWriteTag);
    if (session.localMode.value == 0) {
      appendToFile(callerLogPath(session.kept.callerLogPath, session.nodeNumber),
                   callerLogEntries(session, now), kCallerLogTag);
    }
  }
  writeFileRange(session.dropFilePath, 0, usersSysRecordUpdated(session, goodbyeMode, now),
                 kUsersSysWriteTag);
}

}  // namespace quorel
