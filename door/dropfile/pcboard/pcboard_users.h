// PCBoard's users file (one 400-byte record per user) and USERS.SYS (the
// caller's record that PCBoard writes for doors that ask for it).  The
// record layouts and day numbers are plain functions; Door::RDUSERS and
// Door::WRUSERS do the files, and the users-file record is the first step
// of both PCBoard writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"

namespace quorel {

inline constexpr size_t kUsersFileRecordLength = 400;
inline constexpr size_t kUsersSysShortLength = 258;  // versions below 1500
inline constexpr size_t kUsersSysLongLength = 285;   // 1500 on: an alias follows
inline constexpr int16_t kUsersSysAliasVersion = 1500;
inline constexpr int16_t kUsersSysReadTag = 56;
inline constexpr int16_t kUsersSysWriteTag = 57;

// Day number of a date: a day count with 365.25 days a year from 1900 and
// no leap-year correction within the year.  A month outside 1..12 counts
// no days before it.
int32_t dayNumber(int year, int month, int day);
// The same of a YYMMDD text, the year 1900 + YY ("000000" gives 0).
int32_t dayNumberOfYYMMDD(std::string_view date);

// Reads the caller's users-file record into the session and keeps it (filled
// with blanks to 400 bytes).  For USERS.SYS (kUsersSys) only the dates are
// taken: the last call and the expiration date.
void readUsersFileRecord(std::string_view record, DropKind kind, CallerSession& session);

// The kept users-file record with the caller's fields put back.  A value
// that does not fit its field (a security level above 255) is error 6,
// "Overflow", from `tag`.
std::string usersFileRecordUpdated(const CallerSession& session, int16_t tag = 51);

// The record length of a USERS.SYS version.
size_t usersSysLengthOf(int16_t version);

// Reads USERS.SYS record 1 (of its version's length) into the session and
// keeps it.
void readUsersSysRecord(std::string_view record, CallerSession& session);

// The kept USERS.SYS record with the caller's fields put back; the day and
// time are `now`'s, and a hang-up (`goodbye`) also records the call's day
// and its minutes.  Overflow as above.
std::string usersSysRecordUpdated(const CallerSession& session, bool goodbye, LocalTime now,
                                  int16_t tag = kUsersSysWriteTag);

// The caller's record in the users file, and its write-back in place.
// Record numbers start at 1; one outside the file is error 63.
std::string readUsersFile(std::string_view path, int16_t userRecord, int16_t tag);
void writeUsersFile(std::string_view path, int16_t userRecord, std::string_view record,
                    int16_t tag);

}  // namespace quorel
