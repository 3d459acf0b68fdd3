/*
 * Lays out a league table as coloured lines and renders them as plain text or as a web page. Both
 * public functions take their lines from leagueLines, so the two outputs agree in rows, order and
 * colours. Places, column parts and shown names come from the shared standings helpers; this code
 * adds the headings, the inks and the closing note.
 */
#include "game/league/league_scores.h"

#include <vector>

#include "door/text/text_values.h"
#include "game/contest/scores.h"
#include "game/league/league_standings.h"

namespace vexlot {

namespace {

// Centres by byte count on 80 columns: the 16 bytes of "LEAGUE STANDINGS" get (80 - 16) / 2 = 32
// blanks. Text of 80 bytes or more gets none, as the unsigned subtraction would wrap.
InkLine heading(Ink ink, const std::string& text) {
  const size_t indent = text.size() < 80 ? (80 - text.size()) / 2 : 0;
  return {{Ink::kWhite, std::string(indent, ' ')}, {ink, text}};
}

std::vector<InkLine> leagueLines(const LeagueTable& table, int32_t ownBoard) {
  std::vector<InkLine> lines;
  lines.push_back(heading(Ink::kMagenta, "LEAGUE STANDINGS"));
  lines.push_back({});
  lines.push_back(
      heading(Ink::kRed, "-=-=  " + quorel::upperAscii(shownLeagueName(table.league, 40)) + "  =-=-"));
  lines.push_back({});
  lines.push_back(heading(Ink::kBlue, leagueWeekLine(table)));
  lines.push_back({});
  lines.push_back({});
  const std::vector<size_t> order = placeOrder(table);
  if (order.empty())
    lines.push_back({{Ink::kWhite, "      "}, {Ink::kCyan, std::string(kNoLeaguePlayers)}});
  // Set once a row is ownBoard's, so the closing note is left out when this board has no player in
  // the table.
  bool ours = false;
  for (size_t i = 0; i < order.size(); ++i) {
    const LeagueRow row = leagueRow(table, order, i, ownBoard);
    PlaceParts parts = placeParts(row);
    ours |= row.ours;
    lines.push_back({{Ink::kRed, std::move(parts.place)},
                     {row.ours ? Ink::kGreen : Ink::kCyan, std::move(parts.name)},
                     {Ink::kMagenta, std::move(parts.board)},
                     {Ink::kWhite, std::move(parts.fill)},
                     {Ink::kYellow, std::move(parts.amount)}});
  }
  if (ours) {
    lines.push_back({});
    lines.push_back(
        {{Ink::kWhite, "        "},
         {Ink::kGreen, "* plays on " + leagueBoardName(table, ownBoard, 40)}});
  }
  return lines;
}

}  // namespace

std::string leagueScoresText(const LeagueTable& table, int32_t ownBoard) {
  return inkLinesText(leagueLines(table, ownBoard));
}

std::string leagueScoresHtml(const LeagueTable& table, int32_t ownBoard) {
  return inkLinesPage(leagueLines(table, ownBoard), "Vexlot Slots: the league's standings");
}

}  // namespace vexlot
