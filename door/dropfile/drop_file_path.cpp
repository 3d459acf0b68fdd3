#include "door/dropfile/drop_file_path.h"

#include "door/text/text_values.h"

namespace quorel {

namespace {

struct KindRow {
  DropKind kind;
  std::string_view name;    // as a sysop writes it
  std::string_view ending;  // what the upper-cased path ends in, or holds
  bool containedInLast12;   // DORINFO1.DEF .. DORINFOZ.DEF, DORINFO.DEF
};

// Tested in this order; the first match wins.
constexpr KindRow kKinds[] = {
    {DropKind::kPcboardSys, "PCBOARD.SYS", "PCBOARD.SYS", false},
    {DropKind::kUsersSys, "USERS.SYS", "USERS.SYS", false},
    {DropKind::kDoorSys, "DOOR.SYS", "DOOR.SYS", false},
    {DropKind::kCallinfoBbs, "CALLINFO.BBS", "CALLINFO.BBS", false},
    {DropKind::kChainTxt, "CHAIN.TXT", "CHAIN.TXT", false},
    {DropKind::kDorinfoDef, "DORINFOx.DEF", "DORINFO", true},
    {DropKind::kSfdoorsDat, "SFDOORS.DAT", "SFDOORS.DAT", false},
    {DropKind::kUserinfoDat, "USERINFO.DAT", "USERINFO.DAT", false},
    {DropKind::kGtuserBbs, "GTUSER.BBS", "GTUSER.BBS", false},
    {DropKind::kTribbsSys, "TRIBBS.SYS", "TRIBBS.SYS", false},
};

constexpr std::string_view kPlaceholders[] = {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"};

}  // namespace

std::string expandPlaceholders(std::string_view path, const EnvironmentLookup& environment) {
  std::string expanded(path);
  for (const std::string_view name : kPlaceholders) {
    const std::string placeholder = "%" + std::string(name) + "%";
    const size_t at = upperAscii(expanded).find(placeholder);
    if (at == std::string::npos) continue;
    const char* value = environment ? environment(std::string(name).c_str()) : nullptr;
    expanded.replace(at, placeholder.size(), value != nullptr ? value : "");
  }
  return expanded;
}

DropKind dropKindOfPath(std::string_view path) {
  const std::string upper = upperAscii(path);
  const std::string_view view = upper;
  for (const KindRow& row : kKinds) {
    if (row.containedInLast12) {
      const std::string_view last12 = view.substr(view.size() > 12 ? view.size() - 12 : 0);
      if (last12.find(row.ending) != std::string_view::npos) return row.kind;
    } else if (view.ends_with(row.ending)) {
      return row.kind;
    }
  }
  return DropKind::kNone;
}

std::string_view dropKindName(DropKind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row.name;
  return {};
}

}  // namespace quorel
