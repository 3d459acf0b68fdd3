// The week's standings for the sysop's `vexlot scores`: every player of the
// week in the ANSI bulletin's columns, as plain text or as one web page in
// the bulletin's colours.  Both are UTF-8: the names in player.dat are code
// page 437, as the callers typed them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/contest/player_file_text.h"
#include "game/player_record.h"

namespace vexlot {

// Shown in place of the standings when the week has no players yet.
inline constexpr std::string_view kNobodyPlayed = "No one has played this week.";

// A line of the standings as runs of text (code page 437) in the
// bulletin's colours, the bright half of the PC's sixteen: what the text
// and the page are both made from.
enum class Ink { kWhite, kMagenta, kRed, kBlue, kCyan, kYellow, kGreen };
struct InkRun {
  Ink ink;
  std::string cp437;
};
using InkLine = std::vector<InkRun>;

// The lines as UTF-8 text, each ended by LF.
std::string inkLinesText(const std::vector<InkLine>& lines);
// The lines as one HTML5 page titled `title` (UTF-8, taken as it is: it
// comes from the program, never from a file).
std::string inkLinesPage(const std::vector<InkLine>& lines, std::string_view title);

// The players highest bankroll first; equal bankrolls keep the file's order.
std::vector<PlayerRecord> standingsOrder(std::vector<PlayerRecord> players);

// The standings as plain text, lines ended by LF: the headings, one line per
// place with the name and the amount right-aligned as on the bulletin, then
// the all-time high and last week's winner when someone holds them.
std::string scoresText(const PlayerTable& table);

// The same lines as one HTML5 page that needs nothing else: the style is in
// the page, the glyphs are Unicode and every text from the file is escaped.
std::string scoresHtml(const PlayerTable& table);

// `text` (UTF-8) with the characters that HTML gives a meaning escaped, for
// the body and for a quoted attribute alike.
std::string htmlEscaped(std::string_view text);

}  // namespace vexlot
