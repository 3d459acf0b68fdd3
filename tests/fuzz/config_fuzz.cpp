// Arbitrary bytes as a configuration file and a command tail: the command
// tail parsed, the drop-file path's placeholders expanded and its kind told,
// and the game's four lines read.  Checks: the configuration path is one
// word of the tail; expansion without variables only takes placeholders
// out; turns per day are a whole number from 0 that counts down to 0; the
// make-up allowance is a finite number; a bulletin field holds no comma
// unless it was quoted.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/dropfile/drop_file_path.h"
#include "door/lifecycle/command_tail.h"
#include "door/os/files.h"
#include "game/visit/game_config.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "config_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = quorel::splitLines(bytes);

  const std::string tail = lines.empty() ? std::string() : lines[0];
  const quorel::CommandTail parsed = quorel::parseCommandTail(tail);
  require(parsed.configPath.find(' ') == std::string::npos, "the path is one word");
  require(parsed.configPath.empty() || tail.find(parsed.configPath) != std::string::npos,
          "the path comes from the tail");
  require(quorel::commandTailIsLocal(tail) == parsed.local, "shutdown agrees on LOCAL");

  const std::string path = lines.size() > 1 ? lines[1] : std::string();
  const std::string expanded = quorel::expandPlaceholders(path, nullptr);
  require(expanded.size() <= path.size(), "unset variables only take placeholders out");
  (void)quorel::dropKindOfPath(expanded);

  lines.resize(std::max<size_t>(lines.size(), 6));
  const vexlot::GameSettings s = vexlot::settingsFromLines(lines[2], lines[3], lines[4], lines[5]);
  require(s.turnsPerDay >= 0 && s.turnsPerDay == std::trunc(s.turnsPerDay), "whole turns from 0");
  require(s.turnsPerDay == 0 || s.turnsPerDay - 1 != s.turnsPerDay, "the turns count down");
  require(std::isfinite(s.makeUpAllowance), "a finite make-up allowance");
  const auto unquoted = [](const std::string& line) {
    const size_t start = line.find_first_not_of(' ');
    return start == std::string::npos || line[start] != '"';
  };
  if (unquoted(lines[3]))
    require(s.ansiBulletinPath.find(',') == std::string::npos, "an unquoted field ends at a comma");
  return 0;
}
