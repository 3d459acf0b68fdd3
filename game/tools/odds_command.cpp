/*
 * Prints the machine's odds for one bet and one number of turns a day. runOddsCommand reads all
 * the words first, then takes the turns from the configuration file if one was named, and passes
 * both to oddsReport. Usage errors return 2 before a file is opened; a file that fails to read
 * returns 1.
 */
#include "game/tools/odds_command.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "door/dropfile/drop_file_path.h"
#include "door/dropfile/drop_kinds.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/text/text_values.h"
#include "game/machine/odds.h"
#include "game/player_record.h"
#include "game/visit/game_config.h"

namespace vexlot {

namespace {

constexpr int16_t kOddsConfigurationTag = 10;

void complain(const std::string& text) {
  std::fprintf(stderr, "vexlot odds: %s\n", text.c_str());
}

int usageError(const std::string& text) {
  complain(text);
  std::fprintf(stderr, "usage: vexlot odds [CONFIG] [--bet N] [--json]\n");
  return 2;
}

std::optional<int64_t> wholeBet(std::string_view text) {
  int64_t value = 0;
  // from_chars skips no blanks and takes no plus sign, and the end test refuses leftovers: "1,000"
  // stops at the comma and gives nothing. A number too big for 64 bits sets the error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The upper limit is a new player's bankroll, 500000; the message in runOddsCommand spells the
  // number out and must change with it.
  if (value < 1 || value > static_cast<int64_t>(kStartBankroll)) return std::nullopt;
  return value;
}

// The game's lines follow the door's four, and a GTUSER.BBS set-up's port and
// node lines when they are there, as start-up reads them.
float turnsFromConfiguration(const std::string& path) {
  const std::vector<std::string> lines =
      quorel::splitLines(quorel::readWholeFile(path, kOddsConfigurationTag));
  size_t next = 4;
  if (!lines.empty()) {
    const quorel::DropKindRow* row =
        quorel::dropKindRow(quorel::dropKindOfPath(quorel::trimBlanks(lines.front())));
    // The two extra lines are skipped only as far as they exist. With 10 lines "next" becomes 6
    // and the four settings are lines[6] to lines[9]; with 5 it becomes 5 and the count below
    // fails. The size test keeps the unsigned subtraction from wrapping.
    if (row != nullptr && row->portAndNodeFromConfiguration)
      next += std::min<size_t>(2, lines.size() > next ? lines.size() - next : 0);
  }
  if (lines.size() < next + 4)
    throw quorel::RunError(quorel::kInputPastEnd, kOddsConfigurationTag,
                           path + " has " + std::to_string(lines.size()) +
                               " lines; the game needs " + std::to_string(next + 4));
  return settingsFromLines(lines[next], lines[next + 1], lines[next + 2], lines[next + 3])
      .turnsPerDay;
}

}  // namespace

int runOddsCommand(const std::vector<std::string>& args) {
  std::optional<std::string> configPath;
  int64_t bet = 1000;
  bool json = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--bet" || arg.starts_with("--bet=")) {
      std::string value;
      if (arg == "--bet") {
        if (i + 1 == args.size()) return usageError("--bet needs a number");
        value = args[++i];
      } else {
        // 6 is the length of "--bet=". With nothing after it the value is empty, which wholeBet
        // refuses.
        value = arg.substr(6);
      }
      const std::optional<int64_t> whole = wholeBet(value);
      if (!whole) return usageError("the bet must be a whole number from 1 to 500000: " + value);
      bet = *whole;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      // A lone "-" does not come here: it is treated as a configuration path.
      return usageError("unknown option " + arg);
    } else if (configPath) {
      return usageError("one configuration file at most");
    } else {
      configPath = arg;
    }
  }

  float turns = kDefaultTurnsPerDay;
  if (configPath) {
    try {
      turns = turnsFromConfiguration(*configPath);
    } catch (const quorel::RunError& error) {
      // The detail names the file and what went wrong with it.
      complain(error.detail().empty() ? *configPath + ": " + error.what() : error.detail());
      return 1;
    }
  }

  const OddsReport report = oddsReport(turns, bet);
  const std::string text = json ? oddsJson(report) : oddsText(report);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace vexlot
