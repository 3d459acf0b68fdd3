/*
 * Turns the hub's LeagueTable into what this board shows: place rows, one-line sentences and two
 * whole bulletins. placeOrder sorts indices into the standings once, and the caller hands that
 * same order, with the same table, to leagueRow, leaguePlaceOf and bestPlaceOf, since places are
 * positions in it. leagueRow makes the texts fit to show and placeParts sets them in columns. Both
 * bulletins render the coloured runs that bulletinLines lays out, one with colour codes and one
 * without. No state is kept between calls.
 */
#include "game/league/league_standings.h"

#include <algorithm>

#include "door/text/text_values.h"
#include "game/amounts.h"
#include "game/league/league_setup.h"

namespace vexlot {

namespace {

constexpr const char* kEnd = "\r\n";
constexpr size_t kWidth = 80;
// bulletinLines fills 23 of these; the closing line with the colour reset that ansiLeagueBulletin
// adds is the 24th.
constexpr size_t kBulletinLines = 24;
// Columns before the amount: place, " - ", mark, name, board.
constexpr size_t kAmountFrom = 5 + 3 + 1 + (kLeagueNameColumns + 1) + (kLeagueBoardColumns + 1);

// A run of a bulletin's line in one colour; no colour keeps the last one.
struct Run {
  // Not owned: one of the colour constants below, or null to send no code.
  const char* sgr;
  std::string text;
};
using Line = std::vector<Run>;

// SGR parameters, which ansiLeagueBulletin puts between ESC [ and m: 1 is bold, 31 to 37 the
// foreground, 40 a black background. A value without a background leaves the one already set.
constexpr const char* kMagenta = "1;35";
constexpr const char* kRed = "1;31;40";
constexpr const char* kBlue = "1;34";
constexpr const char* kCyan = "1;36;40";
constexpr const char* kGreen = "1;32;40";
constexpr const char* kBoardInk = "1;35";
constexpr const char* kYellow = "1;33";
constexpr const char* kWhite = "1;37;40";

// Only pads: a longer text comes back whole, so it is leagueRow's cut that keeps the columns
// straight.
std::string padded(std::string text, size_t columns) {
  if (text.size() < columns) text.resize(columns, ' ');
  return text;
}

std::string rightAligned(const std::string& text, size_t columns) {
  return text.size() < columns ? std::string(columns - text.size(), ' ') + text : text;
}

// The indent rounds down: "LEAGUE TOP TEN" has 14 characters and gets (80 - 14) / 2 = 33 blanks. A
// text of 80 or more gets none.
Line centred(const char* sgr, const std::string& text) {
  const size_t indent = text.size() < kWidth ? (kWidth - text.size()) / 2 : 0;
  return {{nullptr, std::string(indent, ' ')}, {sgr, text}};
}

Line placeRuns(const LeagueRow& row) {
  PlaceParts parts = placeParts(row);
  return {{kRed, std::move(parts.place)},
          {row.ours ? kGreen : kCyan, std::move(parts.name)},
          {kBoardInk, std::move(parts.board)},
          {nullptr, std::move(parts.fill)},
          {kYellow, std::move(parts.amount)}};
}

std::vector<Line> bulletinLines(const LeagueTable& table, int32_t ownBoard) {
  std::vector<Line> lines;
  lines.push_back({});
  lines.push_back({});
  lines.push_back(centred(kMagenta, "LEAGUE TOP TEN"));
  lines.push_back({});
  lines.push_back(centred(kRed, "-=-=  " + quorel::upperAscii(shownLeagueName(table.league, 40)) + "  =-=-"));
  lines.push_back({});
  lines.push_back(centred(kBlue, leagueWeekLine(table)));
  // Prints no character, but in the ANSI form it sends the colour, which holds until the next
  // code.
  lines.push_back({{kWhite, ""}});
  lines.push_back({});

  const std::vector<size_t> order = placeOrder(table);
  const size_t shown = std::min(order.size(), kLeaguePlacesShown);
  if (order.empty()) lines.push_back({{nullptr, "      "}, {kCyan, std::string(kNoLeaguePlayers)}});
  for (size_t i = 0; i < shown; ++i) lines.push_back(placeRuns(leagueRow(table, order, i, ownBoard)));
  while (lines.size() < 9 + kLeaguePlacesShown + 1) lines.push_back({});

  // This board's best, when the first ten leave its players out.
  const std::optional<size_t> best = bestPlaceOf(table, order, ownBoard);
  // best counts from 1 and the row index from 0. With 30 players and this board's best at place
  // 14, 14 > 10, so index 13 is drawn below the ten.
  if (best && *best > shown) {
    lines.push_back(placeRuns(leagueRow(table, order, *best - 1, ownBoard)));
  } else {
    lines.push_back({});
  }
  if (best) {
    lines.push_back({{nullptr, "        "},
                     {kGreen, "* plays on " + leagueBoardName(table, ownBoard, 40)}});
  } else {
    lines.push_back({});
  }
  while (lines.size() < kBulletinLines - 1) lines.push_back({});
  return lines;
}

std::string withCommas(size_t n) {
  return COMMAS(std::to_string(n));
}

}  // namespace

std::string shownLeagueName(std::string_view name, size_t columns) {
  std::string out(name.substr(0, columns));
  for (char& c : out) {
    // char may be signed: without the cast a code page 437 letter such as 0x82 would be negative,
    // count as below 32 and turn into '?'.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '|' || c == '@') c = '?';
  }
  return out;
}

std::vector<size_t> placeOrder(const LeagueTable& table) {
  std::vector<size_t> order(table.standings.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort is what keeps equal bankrolls in the hub's order; a plain sort could swap them
  // from one call to the next.
  std::stable_sort(order.begin(), order.end(), [&table](size_t a, size_t b) {
    return table.standings[a].bankroll > table.standings[b].bankroll;
  });
  return order;
}

std::string leagueBoardName(const LeagueTable& table, int32_t board, size_t columns) {
  // The first roster entry with the number wins.
  for (const RosterEntry& entry : table.roster)
    if (entry.number == board) return shownLeagueName(entry.name, columns);
  return shownLeagueName("Board " + std::to_string(board), columns);
}

LeagueRow leagueRow(const LeagueTable& table, const std::vector<size_t>& order, size_t index,
                    int32_t ownBoard) {
  // index counts from 0; at() throws std::out_of_range for one past the order, or for an order
  // made from a longer table.
  const Standing& s = table.standings.at(order.at(index));
  return {.place = index + 1,
          .name = shownLeagueName(s.name, kLeagueNameColumns),
          .board = leagueBoardName(table, s.board, kLeagueBoardColumns),
          .amount = COMMAS(std::to_string(s.bankroll)),
          .games = s.games,
          .ours = s.board == ownBoard};
}

PlaceParts placeParts(const LeagueRow& row) {
  // For "1,250,000" used is 49 + 1 + 9 = 59, so 78 - 59 = 19 blanks follow the board and the
  // amount ends in column 78. An amount too long for that still gets one blank before it.
  const size_t used = kAmountFrom + 1 + row.amount.size();
  const size_t fill = used < kLeagueLineColumns ? kLeagueLineColumns - used : 1;
  return {.place = rightAligned(std::to_string(row.place), 5) + " - ",
          .name = (row.ours ? "*" : " ") + padded(row.name, kLeagueNameColumns + 1),
          .board = padded(row.board, kLeagueBoardColumns + 1),
          .fill = std::string(fill, ' '),
          .amount = "$" + row.amount};
}

std::string plainPlaceLine(const LeagueRow& row) {
  const PlaceParts p = placeParts(row);
  return p.place + p.name + p.board + p.fill + p.amount;
}

std::optional<size_t> leaguePlaceOf(const LeagueTable& table, const std::vector<size_t>& order,
                                    int32_t ownBoard, std::string_view name) {
  for (size_t i = 0; i < order.size(); ++i) {
    const Standing& s = table.standings[order[i]];
    // Compares the name as the table holds it, not as shownLeagueName shows it, so a name with a
    // '|' is still found.
    if (s.board == ownBoard && s.name == name) return i + 1;
  }
  return std::nullopt;
}

std::optional<size_t> bestPlaceOf(const LeagueTable& table, const std::vector<size_t>& order,
                                  int32_t ownBoard) {
  // The order runs from the highest bankroll down, so the first hit is the best place.
  for (size_t i = 0; i < order.size(); ++i)
    if (table.standings[order[i]].board == ownBoard) return i + 1;
  return std::nullopt;
}

std::string ordinalText(size_t place) {
  // The last two digits are looked at first: 111 ends in 11 and gets "th", though its last digit
  // alone would give "st"; 121 gets "st".
  const size_t lastTwo = place % 100;
  const size_t last = place % 10;
  const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                       : last == 1                      ? "st"
                       : last == 2                      ? "nd"
                       : last == 3                      ? "rd"
                                                        : "th";
  return withCommas(place) + suffix;
}

std::string leagueWeekLine(const LeagueTable& table) {
  return "Week " + weekIdText(table.week) + ", " +
         (table.state == TableState::kFinal ? "final" : "open") + ", table of " +
         utcText(table.version) + " UTC";
}

std::string callerPlaceLine(const LeagueTable* table, std::string_view league, int32_t ownBoard,
                            std::optional<std::string_view> name) {
  if (table == nullptr) return "No league table has come from the hub yet.";
  const std::string leagueName = shownLeagueName(league, 40);
  const std::vector<size_t> order = placeOrder(*table);
  // A caller without a name is answered like one whom the table lacks.
  const std::optional<size_t> place =
      name ? leaguePlaceOf(*table, order, ownBoard, *name) : std::nullopt;
  std::string line;
  if (!place) {
    line = "You are not in the hub's table of the " + leagueName + " league yet.";
    // The words around the name take 50 columns, so a league name of up to 28 fits in 78; a longer
    // one is left out rather than cut.
    if (line.size() > kLeagueLineColumns) line = "You are not in the hub's league table yet.";
    return line;
  }
  const std::string of = "You are " + ordinalText(*place) + " of " + withCommas(order.size()) +
                         (order.size() == 1 ? " player" : " players");
  line = of + " in the " + leagueName + " league";
  if (line.size() > kLeagueLineColumns) line = of + " in the league";
  return line;
}

std::string ansiLeagueBulletin(const LeagueTable& table, int32_t ownBoard) {
  std::string out;
  for (const Line& line : bulletinLines(table, ownBoard)) {
    for (const Run& run : line) {
      if (run.sgr != nullptr) out += std::string("\x1b[") + run.sgr + "m";
      out += run.text;
    }
    out += kEnd;
  }
  // Without the reset, the last colour would run on into whatever the board displays next.
  out += std::string("\x1b[0m") + kEnd;
  return out;
}

std::string plainLeagueBulletin(const LeagueTable& table, int32_t ownBoard) {
  std::string out;
  for (const Line& line : bulletinLines(table, ownBoard)) {
    std::string text;
    for (const Run& run : line) text += run.text;
    // A plain line ends at its last character.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + kEnd;
  }
  return out;
}

}  // namespace vexlot
