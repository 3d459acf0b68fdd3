#include "config/vexcfg_check.h"

#include <filesystem>
#include <sstream>

#include "door/dropfile/drop_file_path.h"
#include "door/dropfile/drop_kinds.h"
#include "door/lifecycle/door_init.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/text/text_values.h"
#include "game/league/league_config.h"
#include "game/league/league_setup.h"
#include "game/visit/game_config.h"

namespace vexcfg {

namespace {

// Where the door reports the configuration file's failures from.
constexpr int16_t kConfigurationTag = 10;

class Report {
 public:
  void line(const std::string& text) { out_ << text << '\n'; }
  void note(const std::string& text) { out_ << "  " << text << '\n'; }
  void warning(const std::string& text) {
    out_ << "  warning: " << text << '\n';
    ++warnings_;
  }
  void refusal(const std::string& text) {
    out_ << "  error: " << text << '\n';
    refused_ = true;
  }
  // The door starts, and plays without the league.
  void leagueProblem(const std::string& text) {
    out_ << "  error: " << text << '\n';
    leagueBroken_ = true;
  }
  CheckReport finish() {
    if (refused_) {
      line("The door would refuse to start with this configuration.");
    } else {
      const std::string warnings =
          warnings_ == 0
              ? ""
              : " (" + std::to_string(warnings_) + (warnings_ == 1 ? " warning)" : " warnings)");
      line("The door will start with this configuration" + warnings +
           (leagueBroken_ ? ", but the game will play without the league." : "."));
    }
    return {.text = out_.str(), .doorStarts = !refused_, .leagueWorks = !leagueBroken_};
  }

 private:
  std::ostringstream out_;
  int warnings_ = 0;
  bool refused_ = false;
  bool leagueBroken_ = false;
};

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string lineLabel(size_t number, std::string_view what) {
  return "Line " + std::to_string(number) + ", " + std::string(what) + ": ";
}

std::string numberText(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// A number as the game took it, with the line beside it when the line says
// something else ("10.7", "many").
std::string numberFromLine(float value, std::string_view line) {
  const std::string taken = numberText(value);
  const std::string field = vexlot::oneField(line);
  return field == taken ? taken : taken + " (the line reads " + inQuotes(line) + ")";
}

// A GTUSER.BBS set-up's port or node line, as start-up takes it: 1 when it
// is missing or not above 0.
void portOrNodeLine(quorel::ConfigurationFile& config, size_t number, std::string_view what,
                    Report& report) {
  if (config.atEnd()) {
    report.line(lineLabel(number, what) + "1 (the line is missing)");
    return;
  }
  const std::string line = config.readLine(kConfigurationTag);
  const int16_t value = quorel::portOrNodeOfLine(line);
  const bool asWritten = value == quorel::nearestInt16(quorel::numericValue(line));
  report.line(lineLabel(number, what) + std::to_string(value) +
              (asWritten ? "" : " (the line reads " + inQuotes(line) + ")"));
}

void bulletinLine(size_t number, std::string_view what, const std::string& path,
                  const Surroundings& around, Report& report) {
  report.line(lineLabel(number, what) + path);
  if (path.empty()) {
    report.warning("no path: the game has nowhere to write this bulletin");
    return;
  }
  if (const auto found = around.findFile(path); found && around.isFolder(*found)) {
    report.refusal("that is a folder, not a file: the game cannot write this bulletin, and "
                   "every visit would end with exit 1");
  } else if (const auto folder = around.folderOf(path)) {
    report.note("its folder is there: " + *folder);
  } else {
    report.warning("its folder is not there now: the game cannot write this bulletin");
  }
}

// The game folder's league, as the door reads it at the start of a visit.
// Nothing at all without league.cfg.
void leagueFiles(const std::string& gameFolder, Report& report) {
  const vexlot::LeaguePaths paths = vexlot::leaguePaths(gameFolder);
  const std::optional<vexlot::LeagueConfigResult> read = vexlot::readLeagueConfigFile(paths);
  if (!read) return;
  report.line("League file " + paths.config() + ":");
  for (const std::string& problem : read->problems) report.leagueProblem(problem);
  if (const auto& config = read->config) {
    if (config->role == vexlot::LeagueRole::kHub)
      report.note("the hub of the league " + config->league + ", " +
                  std::to_string(config->members.size()) +
                  (config->members.size() == 1 ? " board" : " boards") + " in its roster");
    else
      report.note("board " + std::to_string(config->board) + " in the league " + config->league);
  }
  report.line("League key " + paths.key() + ":");
  try {
    vexlot::readLeagueKey(paths);
    report.note("there, readable by its owner only");
  } catch (const vexlot::LeagueSetUpError& error) {
    report.leagueProblem(error.what());
    return;
  }
  if (!read->config) return;
  // What is left to the whole set-up: the hub's own member line and key.
  try {
    vexlot::loadLeagueSetUp(gameFolder);
  } catch (const vexlot::LeagueSetUpError& error) {
    report.leagueProblem(error.what());
  }
}

// The report on the configuration's text; with the league's files of
// `gameFolder` when it is given.
CheckReport checkText(std::string_view name, std::string_view text, const Surroundings& around,
                      const std::optional<std::string>& gameFolder) {
  Report report;
  const std::vector<std::string> lines = quorel::splitLines(text);
  report.line("Configuration file " + std::string(name) + ": " + std::to_string(lines.size()) +
              (lines.size() == 1 ? " line" : " lines"));
  quorel::ConfigurationFile config(lines);
  size_t linesNeeded = 8;
  try {
    // The door's four lines, read as start-up reads them.
    const std::string written(quorel::trimBlanks(config.readLine(kConfigurationTag)));
    const std::string dropPath = quorel::expandPlaceholders(written, around.environment);
    report.line(lineLabel(1, "drop file") + written);
    if (dropPath != written) report.note("with the placeholders from the environment: " + dropPath);
    const quorel::DropKindRow* row = quorel::dropKindRow(quorel::dropKindOfPath(dropPath));
    if (row == nullptr) {
      report.refusal("no known kind: the door will refuse to start");
    } else {
      report.note("kind: " + std::string(row->name));
      if (const auto found = around.findFile(dropPath)) {
        if (around.isFolder(*found)) {
          report.refusal("that is a folder, not a file: no board can write the drop file "
                         "there, and the door cannot read it");
        } else {
          report.note(*found == dropPath ? "there now" : "there now, as " + *found);
        }
      } else if (around.folderOf(dropPath)) {
        report.warning("not there now (the board writes it for each call)");
      } else {
        report.refusal("its folder is not there: no board can write the drop file there");
      }
    }
    const std::string bbs(quorel::trimBlanks(config.readLine(kConfigurationTag)));
    report.line(lineLabel(2, "BBS name") + bbs);
    const std::string first(quorel::trimBlanks(config.readLine(kConfigurationTag)));
    report.line(lineLabel(3, "sysop's first name") + first);
    const std::string last(quorel::trimBlanks(config.readLine(kConfigurationTag)));
    report.line(lineLabel(4, "sysop's last name") + last);
    report.note("the door names the sysop " + inQuotes(first + " " + last));

    if (row != nullptr && row->portAndNodeFromConfiguration) {
      linesNeeded = 10;
      report.note(std::string(row->name) + " takes the port and the node from the next two lines");
      portOrNodeLine(config, 5, "port", report);
      portOrNodeLine(config, 6, "node", report);
    }

    // The game's four lines, after whatever the door took.
    const size_t gameLine = config.nextLineNumber();
    const std::string turns = config.readLine(kConfigurationTag);
    const std::string ansi = config.readLine(kConfigurationTag);
    const std::string plain = config.readLine(kConfigurationTag);
    const std::string makeUp = config.readLine(kConfigurationTag);
    const vexlot::GameSettings settings = vexlot::settingsFromLines(turns, ansi, plain, makeUp);
    report.line(lineLabel(gameLine, "turns a day") + numberFromLine(settings.turnsPerDay, turns));
    bulletinLine(gameLine + 1, "ANSI bulletin", settings.ansiBulletinPath, around, report);
    bulletinLine(gameLine + 2, "text bulletin", settings.plainBulletinPath, around, report);
    report.line(lineLabel(gameLine + 3, "make-up games a day") +
                numberFromLine(settings.makeUpAllowance, makeUp));
  } catch (const quorel::RunError&) {
    report.refusal("the file ends after line " + std::to_string(lines.size()) +
                   ": the door needs " + std::to_string(linesNeeded) + " lines");
  }
  if (!config.atEnd())
    report.note("lines from " + std::to_string(config.nextLineNumber()) + " on are not read");
  if (gameFolder) leagueFiles(*gameFolder, report);
  return report.finish();
}

}  // namespace

CheckReport checkConfigurationText(std::string_view name, std::string_view text,
                                   const Surroundings& around) {
  return checkText(name, text, around, std::nullopt);
}

CheckReport checkConfigurationFile(std::string_view path, const Surroundings& around) {
  std::string text;
  try {
    text = quorel::readWholeFile(path, kConfigurationTag);
  } catch (const quorel::RunError& error) {
    Report report;
    report.line("Configuration file " + std::string(path) + ":");
    report.refusal(std::string("cannot be read: ") + error.what());
    return report.finish();
  }
  // The folder the configuration was found in, as the door found it.
  const std::string found = quorel::findFile(path).value_or(std::string(path));
  std::string folder = std::filesystem::path(found).parent_path().string();
  return checkText(path, text, around, folder.empty() ? "." : folder);
}

Surroundings realSurroundings() {
  return {
      .environment = quorel::processEnvironment(),
      .findFile = [](std::string_view path) { return quorel::findFile(path); },
      .folderOf = [](std::string_view path) -> std::optional<std::string> {
        // Where the game's write of the file would put it.
        std::filesystem::path folder =
            std::filesystem::path(quorel::pathForWriting(path)).parent_path();
        if (folder.empty()) folder = ".";
        std::error_code ignored;
        if (!std::filesystem::is_directory(folder, ignored)) return std::nullopt;
        return folder.string();
      },
      .isFolder =
          [](std::string_view path) {
            std::error_code ignored;
            return std::filesystem::is_directory(std::string(path), ignored);
          },
  };
}

}  // namespace vexcfg
