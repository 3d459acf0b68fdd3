// The drop file's path: the board's placeholders and the kind its name says.
#include "door/dropfile/drop_file_path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quorel {
namespace {

EnvironmentLookup environmentOf(const std::map<std::string, std::string>& vars) {
  return [vars](const char* name) -> const char* {
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(Placeholders, EachIsReplacedOnceByItsVariable) {
  const EnvironmentLookup env = environmentOf({{"PCBDRIVE", "C:"},
                                               {"PCBDIR", "/bbs/pcb/"},
                                               {"PCBNODE", "2"},
                                               {"WCNODEID", "7"},
                                               {"IRQ", "5"}});
  const struct {
    const char* name;
    const char* path;
    const char* expanded;
  } cases[] = {
      {"drive", "%PCBDRIVE%\\PCB\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS"},
      {"directory", "%PCBDIR%PCBOARD.SYS", "/bbs/pcb/PCBOARD.SYS"},
      {"node in the middle", "/bbs/node%PCBNODE%/door.sys", "/bbs/node2/door.sys"},
      {"Wildcat's node id", "/wc/node%WCNODEID%/CALLINFO.BBS", "/wc/node7/CALLINFO.BBS"},
      {"all four", "%PCBDRIVE%%PCBDIR%%PCBNODE%%WCNODEID%", "C:/bbs/pcb/27"},
      {"only the first of two stays expanded", "/n%PCBNODE%/%PCBNODE%/DOOR.SYS",
       "/n2/%PCBNODE%/DOOR.SYS"},
      {"a placeholder in lower case", "/bbs/node%pcbnode%/door.sys", "/bbs/node2/door.sys"},
      {"the rest keeps its letter case", "/BBS/Node%PCBNODE%/Door.Sys", "/BBS/Node2/Door.Sys"},
      {"a variable that is no placeholder stays", "/bbs/%IRQ%/DOOR.SYS", "/bbs/%IRQ%/DOOR.SYS"},
      {"an unclosed placeholder stays", "/bbs/%PCBNODE/DOOR.SYS", "/bbs/%PCBNODE/DOOR.SYS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expandPlaceholders(c.path, env), c.expanded);
  }
}

TEST(Placeholders, AnUnsetVariableLeavesNothing) {
  const EnvironmentLookup env = environmentOf({});
  EXPECT_EQ(expandPlaceholders("%PCBDIR%PCBOARD.SYS", env), "PCBOARD.SYS");
  EXPECT_EQ(dropKindOfPath(expandPlaceholders("%PCBDIR%PCBOARD.SYS", env)), DropKind::kPcboardSys);
}

TEST(DropKind, IsToldByTheEndOfThePath) {
  const struct {
    const char* path;
    DropKind kind;
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", DropKind::kPcboardSys},
      {"/bbs/node1/users.sys", DropKind::kUsersSys},
      {"/bbs/node1/DOOR.SYS", DropKind::kDoorSys},
      {"/bbs/node1/door.sys", DropKind::kDoorSys},
      {"DOOR.SYS", DropKind::kDoorSys},
      {"/wc/CALLINFO.BBS", DropKind::kCallinfoBbs},
      {"/wwiv/chain.txt", DropKind::kChainTxt},
      {"C:\\RA\\DORINFO.DEF", DropKind::kDorinfoDef},
      {"/bbs/DORINFO3.DEF", DropKind::kDorinfoDef},
      {"/bbs/dorinfoa.def", DropKind::kDorinfoDef},
      {"/spitfire/SFDOORS.DAT", DropKind::kSfdoorsDat},
      {"/bbs/USERINFO.DAT", DropKind::kUserinfoDat},
      {"/gt/GTUSER.BBS", DropKind::kGtuserBbs},
      {"/tribbs/TRIBBS.SYS", DropKind::kTribbsSys},
      {"/bbs/node1/door32.sys", DropKind::kDoor32Sys},
      {"DOOR32.SYS", DropKind::kDoor32Sys},
      {"/x/Door32.Sys", DropKind::kDoor32Sys},
      {"/bbs/door32/DOOR.SYS", DropKind::kDoorSys},
      // No known name at the end.
      {"/bbs/node1/door33.sys", DropKind::kNone},
      {"/bbs/node1/door32.sys.bak", DropKind::kNone},
      {"/bbs/node1/DOOR.SYS.bak", DropKind::kNone},
      {"/bbs/node1/", DropKind::kNone},
      {"", DropKind::kNone},
      {"SYS", DropKind::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dropKindOfPath(c.path), c.kind);
  }
}

}  // namespace
}  // namespace quorel
