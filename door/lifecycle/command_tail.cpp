#include "door/lifecycle/command_tail.h"

#include <algorithm>
#include <vector>

#include "door/text/text_values.h"

namespace quorel {

namespace {

std::vector<std::string_view> wordsOf(std::string_view tail) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while ((at = tail.find_first_not_of(' ', at)) != std::string_view::npos) {
    const size_t end = std::min(tail.find(' ', at), tail.size());
    words.push_back(tail.substr(at, end - at));
    at = end;
  }
  return words;
}

bool isWord(std::string_view word, std::string_view name) {
  return upperAscii(word) == name;
}

constexpr std::string_view kTraceSwitch = "/TRACE=";

bool isTraceSwitch(std::string_view word) {
  return word.size() > kTraceSwitch.size() &&
         upperAscii(word.substr(0, kTraceSwitch.size())) == kTraceSwitch;
}

bool isLineSwitch(std::string_view word) {
  return isTraceSwitch(word) || isWord(word, "/RAW") || isWord(word, "/UTF8") ||
         isWord(word, "/CP437") || isWord(word, "/UTF8BOARD");
}

}  // namespace

CommandTail parseCommandTail(std::string_view tail) {
  CommandTail parsed;
  // The switches as one text, the configuration path taken out: the
  // interrupt line is looked for in what is left, as a board's batch file
  // writes it ("/5", "/ 5", "*5", "/%IRQ%").
  std::string switches;
  const std::vector<std::string_view> words = wordsOf(tail);
  for (size_t i = 0; i < words.size(); ++i) {
    const bool local = isWord(words[i], "LOCAL");
    const bool fossil = isWord(words[i], "/FD");
    parsed.local = parsed.local || local;
    parsed.fossil = parsed.fossil || fossil;
    // The first word is the path, unless the tail starts with a switch.
    if (i == 0 && !local && !fossil && !isLineSwitch(words[i])) {
      parsed.configPath = words[i];
      continue;
    }
    // The line's switches came after the interrupt line's: they are not
    // looked at for it, so "/UTF8 /5" still means interrupt 5.
    if (isWord(words[i], "/RAW")) {
      parsed.raw = true;
      continue;
    }
    if (isWord(words[i], "/UTF8")) {
      parsed.encoding = CallerEncoding::kUtf8;
      continue;
    }
    if (isWord(words[i], "/CP437")) {
      parsed.encoding = CallerEncoding::kCp437;
      continue;
    }
    if (isWord(words[i], "/UTF8BOARD")) {
      parsed.utf8Board = true;
      continue;
    }
    if (isTraceSwitch(words[i])) {
      parsed.tracePath = words[i].substr(kTraceSwitch.size());
      continue;
    }
    if (!switches.empty()) switches += ' ';
    switches += upperAscii(words[i]);
  }

  const size_t slash = switches.find('/');
  const size_t star = switches.find('*');
  if (slash != std::string::npos || star != std::string::npos) {
    if (switches.find("%IRQ%") != std::string::npos) {
      parsed.irqFromEnvironment = true;
    } else {
      const size_t mark = slash != std::string::npos ? slash : star;
      parsed.irqNumber = nearestInt16(numericValue(switches.substr(mark + 1, 2)));
    }
  }
  return parsed;
}

bool commandTailIsLocal(std::string_view tail) {
  return parseCommandTail(tail).local;
}

}  // namespace quorel
