#include "door/dropfile/drop_kinds.h"

#include "door/door.h"
#include "door/dropfile/callinfo_bbs.h"
#include "door/dropfile/chain_txt.h"
#include "door/dropfile/door32_sys.h"
#include "door/dropfile/door_sys.h"
#include "door/dropfile/dorinfo_def.h"
#include "door/dropfile/drop_file_io.h"
#include "door/dropfile/drop_lines.h"
#include "door/dropfile/gtuser_bbs.h"
#include "door/dropfile/sfdoors_dat.h"
#include "door/dropfile/tribbs_sys.h"
#include "door/dropfile/userinfo_dat.h"

namespace quorel {

namespace {

using File = DropFileLines;
using CS = CallerSession;

// USERINFO.DAT completes the DOOR.SYS of its folder: that is read first,
// then USERINFO.DAT over it.
void readDoorSysBeside(Door& door) {
  std::string& path = door.session.dropFilePath;
  const std::string userinfoPath = path;
  path = doorSysBeside(userinfoPath);
  readDropFile(door, *dropKindRow(DropKind::kDoorSys));
  path = userinfoPath;
}

// Numbered as DropKind, and tested in this order: the first name that ends
// the path wins.
constexpr DropKindRow kKinds[] = {
    // PCBoard's steps report from their own places (door/dropfile/pcboard/).
    {.kind = DropKind::kPcboardSys,
     .name = "PCBOARD.SYS",
     .readRecords = &Door::RDPCBSYS,
     .writeRecords = &Door::WRPCBSYS,
     .pcboardDatFromEnvironment = true},
    {.kind = DropKind::kUsersSys,
     .name = "USERS.SYS",
     .readRecords = &Door::RDUSERS,
     .writeRecords = &Door::WRUSERS,
     .pcboardDatFromEnvironment = true},
    {.kind = DropKind::kDoorSys,
     .name = "DOOR.SYS",
     .readTag = kDoorSysReadTag,
     .writeTag = kDoorSysWriteTag,
     .readLines = [](const File& f, CS& s) { readDoorSysFile(f.lines, f.now, s); },
     .writeText = doorSysText,
     .problemOf = [](const File& f) { return doorSysProblem(f.lines, f.path); }},
    {.kind = DropKind::kCallinfoBbs,
     .name = "CALLINFO.BBS",
     .readTag = kCallinfoReadTag,
     .writeTag = kCallinfoWriteTag,
     .readLines = [](const File& f, CS& s) { readCallinfoLines(f.lines, s); },
     .writeText = callinfoText,
     .hangUpExitCode = 1},
    {.kind = DropKind::kChainTxt,
     .name = "CHAIN.TXT",
     .readTag = kChainReadTag,
     .readLines = [](const File& f, CS& s) { readChainLines(f.lines, s); }},
    {.kind = DropKind::kDorinfoDef,
     .name = "DORINFOx.DEF",
     .heldInLast12 = "DORINFO",
     .readTag = kDorinfoReadTag,
     .writeTag = kDorinfoWriteTag,
     .readLines = [](const File& f, CS& s) { readDorinfoLines(f.lines, f.path, f.now, s); },
     .writeText = dorinfoText},
    {.kind = DropKind::kSfdoorsDat,
     .name = "SFDOORS.DAT",
     .readTag = kSfdoorsReadTag,
     .writeTag = kSfdoorsWriteTag,
     .readLines = [](const File& f, CS& s) { readSfdoorsLines(f.lines, f.now, s); },
     .writeText = sfdoorsText},
    {.kind = DropKind::kUserinfoDat,
     .name = "USERINFO.DAT",
     .readTag = kUserinfoReadTag,
     .writeTag = kUserinfoWriteTag,
     .readLines = [](const File& f, CS& s) { readUserinfoLines(f.lines, s); },
     .writeText = userinfoText,
     .readFirst = readDoorSysBeside,
     .beforeWrite = markUserinfoLogoff,
     .hangUpExitCode = 1},
    {.kind = DropKind::kGtuserBbs,
     .name = "GTUSER.BBS",
     .readTag = kGtuserReadTag,
     .readLines = [](const File& f, CS& s) { readGtuserLine(lineAt(f.lines, 1), f.now, s); },
     .portAndNodeFromConfiguration = true},
    {.kind = DropKind::kTribbsSys,
     .name = "TRIBBS.SYS",
     .readTag = kTribbsReadTag,
     .writeTag = kTribbsWriteTag,
     .readLines = [](const File& f, CS& s) { readTribbsLines(f.lines, f.now, s); },
     .writeText = tribbsText},
    {.kind = DropKind::kDoor32Sys,
     .name = "DOOR32.SYS",
     .readTag = kDoor32SysReadTag,
     .writeTag = kDoor32SysWriteTag,
     .readLines = [](const File& f, CS& s) { readDoor32SysFile(f.lines, f.now, s); },
     .writeText = door32SysText},
};

}  // namespace

std::span<const DropKindRow> dropKinds() {
  return kKinds;
}

const DropKindRow* dropKindRow(DropKind kind) {
  for (const DropKindRow& row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace quorel
