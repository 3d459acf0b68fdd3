#include "door/dropfile/drop_file_path.h"

#include "door/dropfile/drop_kinds.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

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
  const std::string_view last12 = view.substr(view.size() > 12 ? view.size() - 12 : 0);
  for (const DropKindRow& row : dropKinds()) {
    const bool named = row.heldInLast12.empty()
                           ? view.ends_with(row.name)
                           : last12.find(row.heldInLast12) != std::string_view::npos;
    if (named) return row.kind;
  }
  return DropKind::kNone;
}

}  // namespace quorel
