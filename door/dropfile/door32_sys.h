// DOOR32.SYS, the drop file of today's boards (Synchronet, Mystic, ENiGMA½,
// WWIV, Talisman): eleven lines, one value each.  The reading and the
// writing are plain functions of the lines and the record, named by its row
// of the drop-kind table (drop_kinds.cpp).
//
//   1 comm type (0 local, 1 serial, 2 telnet)   7 alias
//   2 comm or socket handle                     8 security level
//   3 baud rate                                 9 minutes left (WWIV: seconds)
//   4 BBS id (software name and version)       10 emulation (0 ASCII, 1 ANSI,
//   5 user record number                          2 Avatar, 3 RIP, 4 Max Graphics)
//   6 real name                                11 node number
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"

namespace quorel {

inline constexpr int kDoor32SysLines = 11;
// Where a failure reading or writing DOOR32.SYS is reported from.
inline constexpr int16_t kDoor32SysReadTag = 32;
inline constexpr int16_t kDoor32SysWriteTag = 33;

// Fills the record's DOOR32.SYS fields from the file's lines, line 1 first,
// and keeps the lines, blanks trimmed, for the write-back.  Never fails:
// what start-up needs of the lines, the comm type and the handle is checked
// by door32SysProblem().  A board whose line 4 starts with "WWIV" gives the
// time left in seconds; the record holds whole minutes, rounded down.
void readDoor32SysLines(const std::vector<std::string>& lines, CallerSession& session);

// The comm type and what follows from it (the speed, LOCAL for 0, and
// whether the game has a port); start-up calls it again when a comm type 0
// comes with the caller's socket open (WWIV).
void setDoor32CommType(CallerSession& session, int16_t commType);

// DOOR32.SYS as start-up reads it: its lines, and the logon time, which the
// file does not give, as the time it was read, `now`.
void readDoor32SysFile(const std::vector<std::string>& lines, LocalTime now,
                       CallerSession& session);

// The file the write-back puts in place of DOOR32.SYS: eleven lines ended
// by CR LF, line 9 the minutes left (in seconds when the board wrote
// seconds), the other lines as read.
std::string door32SysText(const CallerSession& session);

struct Door32Problem {
  int16_t errorNumber;  // the classic error number (errors.h)
  std::string detail;   // the line, what it says and what was wanted
};

// What keeps start-up from using the file: a missing line, a comm type
// outside 0-2, a handle that is not a number, a telnet or serial call with
// no handle.  The comm type is looked at only when the door does not talk
// on standard I/O (`standardIo`, /FD), and the handle only for a serial or
// telnet call.  `path` names the file in the detail.
std::optional<Door32Problem> door32SysProblem(const CallerSession& session, bool standardIo,
                                              std::string_view path);

}  // namespace quorel
