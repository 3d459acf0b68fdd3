// The kinds of drop file the door knows, one row each: the name a path is
// recognised by, where its failures are reported from, and what reads it at
// start-up and writes it back at exit.  A new kind is one more row and the
// two pure functions of its file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/dropfile/caller_session.h"
#include "door/os/clock.h"
#include "door/os/errors.h"

namespace quorel {

class Door;

// A line file as its reader gets it.
struct DropFileLines {
  const std::vector<std::string>& lines;
  std::string_view path;  // as configured: DORINFOx.DEF's name gives the node
  LocalTime now;          // when it was read: the logon of files that give none
};

struct DropKindRow {
  DropKind kind;
  std::string_view name;  // as a sysop writes it; the upper-cased path ends in it
  // When not empty, the path is recognised by this in its last twelve
  // characters instead (DORINFO1.DEF .. DORINFOZ.DEF, DORINFO.DEF).
  std::string_view heldInLast12 = {};
  // Where a failure reading or writing a line file is reported from, in
  // QUOREL.ERR; no write tag for a file the board takes nothing back from.
  // PCBoard's steps report from places of their own (door/dropfile/pcboard/).
  int16_t readTag = 0;
  int16_t writeTag = 0;

  // A line file: pure functions from its lines and to its text.  No writer
  // for a file the board takes nothing back from.
  void (*readLines)(const DropFileLines& file, CallerSession& session) = nullptr;
  std::string (*writeText)(const CallerSession& session) = nullptr;
  // What makes a line file unfit to start on, looked at before its reader
  // takes the lines: start-up stops with the error, and nothing is written
  // back over the board's file.
  std::optional<RunError> (*problemOf)(const DropFileLines& file) = nullptr;
  // PCBoard's binary records, spread over several files: the door's own
  // steps, which throw on a failure.  Named in place of the line functions.
  void (Door::*readRecords)() = nullptr;
  void (Door::*writeRecords)() = nullptr;

  // What start-up gives the reader: PCBOARD.DAT's path from the environment
  // (PCBDAT), or the port and the node from two more configuration lines.
  bool pcboardDatFromEnvironment = false;
  bool portAndNodeFromConfiguration = false;
  // For a file that completes another (USERINFO.DAT its DOOR.SYS): reads
  // that one first.
  void (*readFirst)(Door& door) = nullptr;
  // A change to the kept lines just before the write-back (USERINFO.DAT's
  // log-off mark).
  void (*beforeWrite)(CallerSession& session, bool hungUp) = nullptr;
  // The exit code the board reads as "the caller hung up".
  int16_t hangUpExitCode = 62;
};

// Every kind, in the order a path is matched against their names.
std::span<const DropKindRow> dropKinds();

// The row of a kind; null for kNone, no drop file.
const DropKindRow* dropKindRow(DropKind kind);

}  // namespace quorel
