/*
 * Turns the sent record into text and back, one line a week with three fields parted by single
 * spaces. The parser takes a line only when all three fields read; the writer follows the map's
 * order, so the lines come out sorted by week.
 */
#include "game/league/sent_record.h"

#include "door/text/text_values.h"

namespace vexlot {

namespace {

std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

}  // namespace

SentRecord parseSentRecord(std::string_view text, std::vector<std::string>* badLines) {
  SentRecord sent;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = withoutLineEnd(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty()) continue;
    const size_t first = line.find(' ');
    // With no first space, npos + 1 would wrap to 0 and search the line from its start.
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    std::optional<WeekId> week;
    std::optional<int64_t> sequence, at;
    if (second != std::string_view::npos) {
      week = parseWeekId(line.substr(0, first));
      sequence = quorel::countOf(line.substr(first + 1, second - first - 1));
      at = quorel::countOf(line.substr(second + 1));
    }
    // When a week stands on two good lines, the later one wins.
    if (week && sequence && at)
      sent[*week] = {*sequence, *at};
    else if (badLines)
      badLines->emplace_back(line);
  }
  return sent;
}

std::string sentRecordText(const SentRecord& sent) {
  std::string text;
  for (const auto& [week, entry] : sent)
    text += weekIdText(week) + " " + std::to_string(entry.sequence) + " " +
            std::to_string(entry.atMs) + "\n";
  return text;
}

}  // namespace vexlot
