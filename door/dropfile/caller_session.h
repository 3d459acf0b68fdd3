// The caller session record: who is on the line, how they are connected, what
// their terminal takes and how much time they have.  Start-up sets its
// defaults, one drop-file reader fills it, the terminal layer keeps its live
// time fields, and the write-back puts it into the BBS's files at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/dropfile/flag.h"

namespace quorel {

// Which drop file the BBS wrote; it selects the reader and the writer.
enum class DropKind : int16_t {
  kNone = 0,
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallinfoBbs = 4,
  kChainTxt = 5,
  kDorinfoDef = 6,
  kSfdoorsDat = 7,
  kUserinfoDat = 8,
  kGtuserBbs = 9,
  kTribbsSys = 10,
  kDoor32Sys = 11,
};

// What a reader stores only so that the writer of the same kind can put it
// back unchanged at the same place.
struct KeptForWriteBack {
  // The drop file's lines as read, line 1 first; numbers among them are kept
  // as their text, so a value too large for the door is written back whole.
  std::vector<std::string> lines;
  // PCBoard's binary records, as raw images.
  std::string pcboardSysRecord;  // PCBOARD.SYS, 128 bytes
  std::string usersRecord;       // the caller's record in the users file, 400 bytes
  std::string usersSysRecord;    // USERS.SYS record 1, 258 or 285 bytes by its version
  // PCBoard values kept apart from their images.
  int16_t usersSysVersion = 0;
  int16_t usersSysElapsedMinutes = 0;  // USERS.SYS elapsed minutes as read
  int32_t kilobytesAllowed = 0;        // PCBOARD.SYS's allowance, in bytes
  std::string language;                // PCBOARD.SYS's language extension
  // PCBoard's files: PCBOARD.DAT as the environment names it (PCBDAT; empty:
  // beside the drop file), and the two files that PCBOARD.DAT names.
  std::string pcboardDatFromEnvironment;
  std::string usersFilePath;  // PCBOARD.DAT line 29
  std::string callerLogPath;  // PCBOARD.DAT line 30, without the node number
  // DOOR32.SYS: how many lines the file had (a short one stops start-up),
  // and whether its time left is in seconds (WWIV writes it so), which the
  // write-back must keep.
  size_t linesRead = 0;
  bool timeLeftInSeconds = false;
};

struct CallerSession {
  // Identity of the caller.
  std::string userName;
  std::string firstName;
  std::string lastName;
  std::string alias;
  std::string city;
  std::string homePhone;
  std::string dataPhone;
  std::string birthDate;
  std::string password;  // as the drop file gives it; never shown or logged
  int16_t userRecord = 0;
  OneFlag isSysop;
  std::string sysopFlag;  // PCBoard's one-character sysop flag
  int32_t securityLevel = 0;
  std::string expertMode;
  std::string protocol;
  std::string comment;
  std::string expirationDate;
  int16_t timesOn = 0;
  std::string lastDateOn;
  int32_t uploads = 0;
  int32_t downloads = 0;
  int32_t uploadK = 0;
  int32_t downloadK = 0;

  // Connection.
  // DOOR32.SYS's line: 0 local, 1 serial, 2 telnet; -1 when the file
  // names none of them (or is of another kind).
  int16_t commType = -1;
  // The descriptor the board left open for that line (a serial device or
  // a socket); -1 when it gave none or no whole number.
  int32_t commHandle = -1;
  OneFlag localMode;
  std::string connectSpeed;
  std::string lockedSpeed;
  int16_t comPort = 0;
  std::string comPortText;
  int16_t nodeNumber = 0;
  int16_t errorCorrected = 0;
  OneFlag fossilMode;
  int16_t irqNumber = 0;
  int16_t portStatus = 0;
  int16_t exitOnCarrierLoss = 0;  // 1: a lost carrier ends the door
  OneFlag carrierLost;

  // Terminal and local console.
  TrueFlag localDisplay;
  TrueFlag ansiMode;
  TrueFlag colorMode;
  OneFlag ripMode;
  std::string graphicsText;
  int16_t pageLength = 0;
  TrueFlag printerOn;
  TrueFlag pageBell;
  TrueFlag callerAlarm;

  // Time, in whole minutes; a minute of the day is 0..1439.
  int16_t minutesLeft = 0;
  int16_t minutesRemaining = 0;
  int16_t minutesUsed = 0;
  std::string logonTime;  // HH:MM
  int16_t logonMinute = 0;
  int16_t doorStartMinute = 0;
  int32_t lastKeySecond = 0;
  int16_t timeAdjust = 0;
  int16_t minutesInDoor = 0;

  // System and set-up.
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string sysopName;
  std::string dropFilePath;
  DropKind dropKind = DropKind::kNone;
  std::string programName;
  std::string programVersion;

  KeptForWriteBack kept;
};

}  // namespace quorel
