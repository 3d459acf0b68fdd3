#include "game/command_words.h"

#include <cstdio>
#include <string_view>

#include "game/odds_command.h"
#include "game/scores_command.h"
#include "game/trace_command.h"
#include "game/watch_command.h"

// Set by the build, for this file alone: a new commit recompiles nothing else.
#ifndef VEXLOT_BUILD_ID
#define VEXLOT_BUILD_ID "unknown"
#endif

namespace vexlot {

namespace {

bool isHelp(std::string_view word) {
  return word == "--help" || word == "-h";
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void say(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

CommandWord commandWordOf(const std::vector<std::string>& args) {
  if (args.empty()) return CommandWord::kDoor;
  const std::string& word = args.front();
  if (isHelp(word)) return CommandWord::kHelp;
  if (word == "--version") return CommandWord::kVersion;
  if (word == "watch") return CommandWord::kWatch;
  if (word == "odds") return CommandWord::kOdds;
  if (word == "scores") return CommandWord::kScores;
  if (word == "trace") return CommandWord::kTrace;
  // "-" alone and "-5" (an interrupt number) are the door's, as they were.
  if (word.starts_with("--") || (word.size() > 1 && word[0] == '-' && isLetter(word[1])))
    return CommandWord::kUnknownOption;
  return CommandWord::kDoor;
}

std::optional<int> runCommandWords(const std::vector<std::string>& args) {
  const CommandWord command = commandWordOf(args);
  switch (command) {
    case CommandWord::kDoor:
      return std::nullopt;
    case CommandWord::kHelp:
      say(usageText());
      return 0;
    case CommandWord::kVersion:
      say(versionText() + "\n");
      return 0;
    case CommandWord::kUnknownOption:
      std::fprintf(stderr, "vexlot: unknown option %s (vexlot --help tells the usage)\n",
                   args.front().c_str());
      return 2;
    case CommandWord::kWatch:
    case CommandWord::kOdds:
    case CommandWord::kScores:
    case CommandWord::kTrace:
      break;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  for (const std::string& word : rest) {
    if (isHelp(word)) {
      say(usageText());
      return 0;
    }
  }
  if (command == CommandWord::kWatch) return runWatchCommand(rest);
  if (command == CommandWord::kOdds) return runOddsCommand(rest);
  if (command == CommandWord::kTrace) return runTraceCommand(rest);
  return runScoresCommand(rest);
}

std::string versionText() {
  return std::string("Vexlot 1.3 (build ") + VEXLOT_BUILD_ID + ")";
}

std::string usageText() {
  return "Usage:\n"
         "  vexlot CONFIG /FD         a board's caller on standard input and output\n"
         "  vexlot CONFIG             a caller on the serial port of the drop file, or on\n"
         "                            the socket or line DOOR32.SYS names\n"
         "  vexlot [CONFIG] LOCAL     the sysop plays at this terminal\n"
         "  vexlot watch [--folder DIR]\n"
         "                            list the live nodes of the game folder\n"
         "  vexlot watch N [--folder DIR]\n"
         "                            watch node N on this terminal and use the sysop keys\n"
         "  vexlot odds [CONFIG] [--bet N] [--json]\n"
         "                            the machine's exact odds from its pay table\n"
         "  vexlot scores [--html] [--folder DIR]\n"
         "                            this week's standings from player.dat\n"
         "  vexlot trace FILE         a visit's trace (VEXLOT_TRACE, /TRACE=), readable\n"
         "  vexlot --help, -h         this text\n"
         "  vexlot --version          the version and the build\n"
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
}

}  // namespace vexlot
