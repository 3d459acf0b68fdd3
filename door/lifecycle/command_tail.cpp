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
    if (i == 0 && !local && !fossil) {
      parsed.configPath = words[i];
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
