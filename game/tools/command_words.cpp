/*
 * Decides whether the program's arguments name one of the shell commands or belong to the door,
 * and runs the command in the first case. The one table, kCommandWords, drives the lookup of the
 * first word, the test for a help word and the middle part of the usage text, so a row added there
 * shows up in all three. runCommandWords does the deciding: it hands back the command's exit code,
 * or nothing when the door should take the arguments.
 */
#include "game/tools/command_words.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "game/tools/league_command.h"
#include "game/tools/odds_command.h"
#include "game/tools/scores_command.h"
#include "game/tools/trace_command.h"
#include "game/tools/watch_command.h"

// Set by the build, for this file alone: a new commit recompiles nothing else.
#ifndef VEXLOT_BUILD_ID
#define VEXLOT_BUILD_ID "unknown"
#endif

namespace vexlot {

namespace {

using Words = std::vector<std::string>;

// Flushed here, so the text has left the buffer before the exit code goes back to the caller.
void say(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Takes the words only to fit the table's "run" and ignores them. Its address also marks the help
// row: isHelp compares against it.
int printUsage(const Words&) {
  say(usageText());
  return 0;
}

int printVersion(const Words&) {
  say(versionText() + "\n");
  return 0;
}

// One of the sysop's commands at a shell: its words (a second spelling, or
// none), its lines in `vexlot --help`, and what runs it with the words after
// it.  A command with `helpAmongWords` prints the usage instead when
// `--help` or `-h` is among those words.
struct CommandWord {
  // An unused spelling is an empty string, which commandWordNamed skips; otherwise an empty first
  // argument would match the first row and start "watch".
  std::array<std::string_view, 2> words;
  // Goes into the usage text as it stands, so it must end with a line end and bring its own
  // indent.
  std::string_view usage;
  int (*run)(const Words& rest);
  bool helpAmongWords;
};

// The row order is the order of the help lines. The lookup stops at the first match, so a spelling
// used twice would reach only the earlier row.
constexpr std::array kCommandWords = {
    CommandWord{
        {"watch", ""},
        "  vexlot watch [--folder DIR]\n"
        "                            list the live nodes of the game folder\n"
        "  vexlot watch N [--folder DIR]\n"
        "                            watch node N on this terminal and use the sysop keys\n",
        runWatchCommand,
        true},
    CommandWord{{"odds", ""},
                "  vexlot odds [CONFIG] [--bet N] [--json]\n"
                "                            the machine's exact odds from its pay table\n",
                runOddsCommand,
                true},
    CommandWord{{"scores", ""},
                "  vexlot scores [--league] [--html] [--folder DIR]\n"
                "                            this week's standings from player.dat, or the\n"
                "                            league's from the newest table the hub sent\n",
                runScoresCommand,
                true},
    CommandWord{{"league", ""},
                "  vexlot league key|send|toss|status [--folder DIR]\n"
                "                            the league between boards (docs/league.md)\n",
                runLeagueCommand,
                true},
    CommandWord{{"trace", ""},
                "  vexlot trace FILE         a visit's trace (VEXLOT_TRACE, /TRACE=), readable\n",
                runTraceCommand,
                true},
    CommandWord{{"--help", "-h"}, "  vexlot --help, -h         this text\n", printUsage, false},
    CommandWord{{"--version", ""},
                "  vexlot --version          the version and the build\n",
                printVersion,
                false},
};

// The match is exact, letter case included. The pointer leads into the constant table, so it stays
// valid as long as the program runs.
const CommandWord* commandWordNamed(std::string_view word) {
  for (const CommandWord& command : kCommandWords)
    for (std::string_view name : command.words)
      if (!name.empty() && word == name) return &command;
  return nullptr;
}

// `--help` or `-h`, as the table spells them.
bool isHelp(std::string_view word) {
  const CommandWord* command = commandWordNamed(word);
  // Comparing the function covers both spellings: "-h" and "--help" find the row that runs
  // printUsage, while "--version" finds a row with another function.
  return command != nullptr && command->run == printUsage;
}

// Plain ranges rather than std::isalpha, which depends on the locale and must not be given a
// negative char.
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A word that looks like an option and is none of the commands'.  "-"
// alone and "-5" (an interrupt number) are the door's, as they were.
bool isUnknownOption(std::string_view word) {
  // The size test comes first so that word[1] exists. "--" and "-x" count as options, "-5" and "-"
  // do not; "-odd.cfg" counts too, which is why the usage text asks for "./-name".
  return word.starts_with("--") || (word.size() > 1 && word[0] == '-' && isLetter(word[1]));
}

}  // namespace

std::optional<int> runCommandWords(const std::vector<std::string>& args) {
  // front() needs at least one element; a start without arguments is the door's.
  if (args.empty()) return std::nullopt;
  const std::string& word = args.front();
  const CommandWord* command = commandWordNamed(word);
  if (command == nullptr) {
    // Nothing here means the door gets the words, so a configuration path such as "my.cfg" passes
    // through.
    if (!isUnknownOption(word)) return std::nullopt;
    std::fprintf(stderr, "vexlot: unknown option %s (vexlot --help tells the usage)\n",
                 word.c_str());
    return 2;
  }
  const Words rest(args.begin() + 1, args.end());
  // The help word counts in any position, even as an option's value: "watch --folder -h" prints
  // the usage and starts nothing. "--version --help" still prints the version, since that row has
  // the flag off.
  if (command->helpAmongWords) {
    for (const std::string& after : rest)
      if (isHelp(after)) return printUsage(rest);
  }
  return command->run(rest);
}

std::string versionText() {
  return std::string("Vexlot 1.3 (build ") + VEXLOT_BUILD_ID + ")";
}

std::string usageText() {
  std::string text =
      "Usage:\n"
      "  vexlot CONFIG /FD         a board's caller on standard input and output\n"
      "  vexlot CONFIG             a caller on the serial port of the drop file, or on\n"
      "                            the socket or line DOOR32.SYS names\n"
      "  vexlot [CONFIG] LOCAL     the sysop plays at this terminal\n";
  // Each row brings its own line ends, so nothing goes between them; the text that follows opens
  // with an empty line to close the list.
  for (const CommandWord& command : kCommandWords) text += command.usage;
  text +=
      "\n"
      "CONFIG is the door's configuration file: line 1 names the board's drop file\n"
      "(DOOR.SYS, DOOR32.SYS, ...).  A CONFIG whose name starts with \"-\" is\n"
      "written ./-name.  Switches after CONFIG, in any letter case:\n"
      "  /FD     the caller is on standard input and output (the board's driver)\n"
      "  /RAW    no telnet handling on the board's socket\n"
      "  /UTF8   the caller's terminal takes UTF-8\n"
      "  /CP437  the caller's terminal takes code page 437\n"
      "  /UTF8BOARD\n"
      "          the board decodes the door's output as UTF-8 (ENiGMA's encoding: utf8)\n"
      "  /TRACE=FILE\n"
      "          append the visit's trace to FILE (as VEXLOT_TRACE=FILE does)\n"
      "  LOCAL   local play\n"
      "  /5, *5, /%IRQ%\n"
      "          an interrupt number: accepted and not needed\n"
      "\n"
      "Files, in the game folder (the current directory unless --folder names\n"
      "another): player.dat (the week's contest, locked with player.lck),\n"
      "QUOREL.ERR (every error that stopped the door), the bulletins the\n"
      "configuration names (rewritten at every exit after a visit).  The drop file\n"
      "is written back where the board left it.  Why a start failed is also one\n"
      "line on standard error.\n"
      "\n"
      "A trace (VEXLOT_TRACE=FILE in the environment, or /TRACE=FILE) appends\n"
      "every byte to and from the caller, each key, the terminal's answers and\n"
      "the drop file's lines to FILE, with their times, for a fault report.  It\n"
      "holds the caller's name and what was typed: the file is made readable by\n"
      "its owner alone.  vexlot trace FILE shows it.\n"
      "\n"
      "Exit codes:\n"
      "  0   the visit ended (the caller quit, ran out of time, hung up; the\n"
      "      sysop's F8), or a start was refused (no configuration, a missing or\n"
      "      bad drop file: the reason is on standard error and in QUOREL.ERR)\n"
      "  1   the game stopped on an error it could not get past (player.dat\n"
      "      damaged, a file that cannot be written); a command that failed\n"
      "  2   a usage error\n"
      "\n"
      "Sysop keys (LOCAL play and vexlot watch):\n"
      "  Home        the key help\n"
      "  Up / Down   give or take 5 minutes\n"
      "  Left/Right  lower or raise the security level\n"
      "  F3 F4 F7    switch the printer, page-bell and alarm flags\n"
      "  F5          a shell (LOCAL play only)\n"
      "  F8          throw the caller out\n"
      "  F9          switch the local display\n"
      "  F10         chat with the caller (Escape ends it)\n"
      "  Alt-X Alt-N switch the PCBoard sysop flags X and N\n"
      "  Ctrl-]      leave vexlot watch; the caller's visit goes on\n";
  return text;
}

}  // namespace vexlot
