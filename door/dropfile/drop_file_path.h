// The drop file's path from the configuration: its placeholders and the
// kind of drop file its name says it is.
#pragma once

#include <string>
#include <string_view>

#include "door/dropfile/caller_session.h"
#include "door/os/environment_lookup.h"  // EnvironmentLookup

namespace quorel {

// Replaces the first "%PCBDRIVE%", then the first "%PCBDIR%", "%PCBNODE%"
// and "%WCNODEID%", each by its environment variable as the environment
// holds it (an unset one by nothing); a second occurrence stays as it is.
// The placeholders are found in any letter case, the rest of the path is
// kept as written: on Linux the case of a path matters.
std::string expandPlaceholders(std::string_view path, const EnvironmentLookup& environment);

// The kind of drop file by the end of its path, in any letter case:
// ".../DOOR.SYS" is DOOR.SYS, a name with DORINFO in its last twelve
// characters (DORINFO1.DEF, DORINFO.DEF) is DORINFOx.DEF.  kNone when no
// known name ends the path.  The names are the rows of drop_kinds.h.
DropKind dropKindOfPath(std::string_view path);

}  // namespace quorel
