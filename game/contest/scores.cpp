/*
 * Turns a player table that has already been read into the week's standings, as plain text or as
 * one HTML page. Both results start from the same list of lines: headings, the sorted players,
 * then any honours. Column widths are settled there, while one byte is still one column. Only
 * afterwards does a renderer convert each run to UTF-8 and, for the page, escape it, since both
 * steps can lengthen a string. No file is touched and no state is kept between calls.
 */
#include "game/contest/scores.h"

#include <algorithm>
#include <cstdint>

#include "door/terminal/cp437.h"
#include "game/contest/fill_blanks.h"

namespace vexlot {

namespace {

using Run = InkRun;
using Line = InkLine;

// The CSS class of each ink; white is the page's own colour.
const char* inkClass(Ink ink) {
  // Each letter must match a class rule in the style strings above or below. The page writer puts
  // white runs out without a span, so the empty name is not written.
  switch (ink) {
    case Ink::kMagenta:
      return "m";
    case Ink::kRed:
      return "r";
    case Ink::kBlue:
      return "b";
    case Ink::kCyan:
      return "c";
    case Ink::kYellow:
      return "y";
    case Ink::kGreen:
      return "g";
    case Ink::kWhite:
      break;
  }
  return "";
}

// The VGA palette's values, as ansilove draws the bulletin.
constexpr const char* kStyle =
    "html{background:#000}"
    "body{margin:0;background:#000;color:#fff}"
    "pre{margin:16px;font:16px/1.25 \"DejaVu Sans Mono\",\"Liberation Mono\",monospace}"
    ".m{color:#f5f}.r{color:#f55}.b{color:#55f}.c{color:#5ff}.y{color:#ff5}";
// Green only marks the league's own players; the week's page has none.
constexpr const char* kGreenStyle = ".g{color:#5f5}";

bool anyGreen(const std::vector<InkLine>& lines) {
  for (const InkLine& line : lines)
    for (const InkRun& run : line)
      if (run.ink == Ink::kGreen) return true;
  return false;
}

// A heading in the columns the bulletin gives it.
Line heading(size_t column, Ink ink, std::string text) {
  return {{Ink::kWhite, std::string(column, ' ')}, {ink, std::move(text)}};
}

Line placeLine(int place, const PlayerRecord& p) {
  // Place 9 is indented by 15 blanks and place 10 by 14; the test below keeps the unsigned
  // subtraction from wrapping on a longer number.
  const std::string number = std::to_string(place);
  // The dashes stand in one column whatever the number's width.
  const size_t indent = number.size() < 16 ? 16 - number.size() : 1;
  // For "Ada" with "1,000" the fill is 50 - (3 + 5 + 5) = 37. A long name and amount together can
  // make it negative.
  const int fill = 50 - static_cast<int>(p.name.size() + p.bankrollText.size() + 5);
  return {{Ink::kWhite, std::string(indent, ' ')},
          {Ink::kRed, " " + number + " - "},
          {Ink::kCyan, p.name},
          {Ink::kWhite, fillBlanks(fill)},
          {Ink::kYellow, "$" + p.bankrollText}};
}

// An exact match with the name a new file gives to honours that nobody has won yet.
bool held(std::string_view holder) {
  return holder != "Nobody";
}

std::vector<Line> standingsLines(const PlayerTable& table) {
  std::vector<Line> lines;
  lines.push_back(heading(35, Ink::kMagenta, "THIS WEEK"));
  lines.push_back({});
  lines.push_back(heading(29, Ink::kRed, "-=-=  SCOREBOARD =-=-"));
  lines.push_back({});
  lines.push_back(heading(34, Ink::kBlue, "VEXLOT SLOTS"));
  lines.push_back({});
  lines.push_back({});
  const std::vector<PlayerRecord> players = standingsOrder(table.players);
  if (players.empty()) lines.push_back(heading(16, Ink::kWhite, std::string(kNobodyPlayed)));
  for (size_t i = 0; i < players.size(); ++i)
    lines.push_back(placeLine(static_cast<int>(i) + 1, players[i]));

  const HighScore& high = table.header.allTimeHigh;
  const WeekWinner& winner = table.header.lastWeekWinner;
  // One blank line sets off the honours, whether one or both follow.
  if (held(high.name) || held(winner.name)) lines.push_back({});
  if (held(high.name)) {
    // This label and the winner's are both padded to 20 characters, so the two names start in the
    // same column.
    lines.push_back({{Ink::kWhite, std::string(16, ' ') + "All-time high:      "},
                     {Ink::kCyan, high.name},
                     {Ink::kWhite, ", "},
                     {Ink::kYellow, "$" + high.amountText},
                     {Ink::kWhite, " on " + high.date}});
  }
  if (held(winner.name)) {
    lines.push_back({{Ink::kWhite, std::string(16, ' ') + "Last week's winner: "},
                     {Ink::kCyan, winner.name},
                     {Ink::kWhite, ", "},
                     {Ink::kYellow, "$" + winner.amountText}});
  }
  return lines;
}

}  // namespace

std::vector<PlayerRecord> standingsOrder(std::vector<PlayerRecord> players) {
  // The comparison must stay strict: with >= equal bankrolls would each come before the other,
  // which the sort does not allow. The list is the function's own copy, so the caller's table
  // keeps its order.
  std::stable_sort(
      players.begin(), players.end(),
      [](const PlayerRecord& a, const PlayerRecord& b) { return a.bankroll > b.bankroll; });
  return players;
}

std::string inkLinesText(const std::vector<InkLine>& lines) {
  std::string out;
  for (const Line& line : lines) {
    for (const Run& run : line) out += quorel::cp437ToUtf8(run.cp437);
    out += '\n';
  }
  return out;
}

std::string scoresText(const PlayerTable& table) {
  return inkLinesText(standingsLines(table));
}

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersand of an entity just added is not escaped again. Bytes
  // of multi-byte UTF-8 characters are all above 127 and match no case.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string inkLinesPage(const std::vector<InkLine>& lines, std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      // The page is kept as a file anywhere: it may load nothing at all.
      "<meta http-equiv=\"Content-Security-Policy\" "
      "content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  out += title;
  out += "</title>\n<style>";
  out += kStyle;
  if (anyGreen(lines)) out += kGreenStyle;
  // An HTML parser drops a line end directly after the pre tag, so a first line without text would
  // vanish from the page.
  out += "</style>\n</head>\n<body>\n<pre>";
  for (const Line& line : lines) {
    for (const Run& run : line) {
      // Escaping comes last, so that whatever the conversion yields passes through it.
      const std::string text = htmlEscaped(quorel::cp437ToUtf8(run.cp437));
      if (run.ink == Ink::kWhite) {
        out += text;
      } else {
        out += std::string("<span class=\"") + inkClass(run.ink) + "\">" + text + "</span>";
      }
    }
    out += '\n';
  }
  out += "</pre>\n</body>\n</html>\n";
  return out;
}

std::string scoresHtml(const PlayerTable& table) {
  return inkLinesPage(standingsLines(table), "Vexlot Slots: this week's standings");
}

}  // namespace vexlot
