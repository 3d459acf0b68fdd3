// vexcfg --check: a configuration file read the way the door and the game
// read it, line by line, with what each line will make them do.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "door/os/environment_lookup.h"

namespace vexcfg {

// What the report looks at around the file, so that a test can make it up.
struct Surroundings {
  // The drop file's placeholders.
  quorel::EnvironmentLookup environment;
  // The path a file is found under, as written or in another letter case;
  // nothing when it is not there.
  std::function<std::optional<std::string>(std::string_view path)> findFile;
  // The folder a file of that name would be written in, when it is there.
  std::function<std::optional<std::string>(std::string_view path)> folderOf;
  // Whether a path found is a folder.
  std::function<bool(std::string_view path)> isFolder;
};

// The process's environment and the file system, found as the door finds
// its files.
Surroundings realSurroundings();

struct CheckReport {
  std::string text;        // one line per finding, each ended by '\n'
  bool doorStarts = true;  // false: the door (or the game) would stop at once
  // false: the game folder's league.cfg or league.key has a problem, and
  // the game would play without the league.
  bool leagueWorks = true;
  int exitCode() const { return doorStarts && leagueWorks ? 0 : 1; }
};

// The report on a configuration file's text; `name` is how the file is named.
CheckReport checkConfigurationText(std::string_view name, std::string_view text,
                                   const Surroundings& around);

// The file read as the door reads it (in any letter case), then reported on;
// with the league's league.cfg and league.key when league.cfg stands beside
// it (the game folder: the door is run from there, with its configuration).
CheckReport checkConfigurationFile(std::string_view path, const Surroundings& around);

}  // namespace vexcfg
