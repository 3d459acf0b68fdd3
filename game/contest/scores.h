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
