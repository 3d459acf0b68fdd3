// The league's standings as this board shows them: the hub's table in
// places, with each player's board by its roster name and this board's own
// players marked, for the league bulletins, the game's `L` screen, the exit
// scoreboard's line and `vexlot scores --league`.  Pure.
//
// Names come from other boards: whatever the packet reader let through, a
// name shown here has no control byte (ESC among them) and no character a
// board reads as a code in a display file, and is cut to its column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/league_packet.h"

namespace vexlot {

// The columns of a place line: the place right-aligned in 5, " - ", the
// mark, the name in 21, the board in 19, then "$amount" ending in column 78.
inline constexpr size_t kLeagueNameColumns = 20;
inline constexpr size_t kLeagueBoardColumns = 18;
inline constexpr size_t kLeagueLineColumns = 78;
// The league bulletins show this many places.
inline constexpr size_t kLeaguePlacesShown = 10;

inline constexpr std::string_view kNoLeaguePlayers = "No one has played in the league this week.";

// `name` with each control byte (0 to 31 and 127, ESC among them) and each
// '|' and '@' (pipe colours and @-codes, which boards expand in the files
// they display) made '?', cut to `columns` bytes: one byte a column, as
// code page 437 draws them.
std::string shownLeagueName(std::string_view name, size_t columns);

// The standings' indices in place order: highest bankroll first, equal
// bankrolls in the hub's order.  Places are numbered 1, 2, 3 ... down this
// order, equal bankrolls too, as the game's scoreboard and bulletins number
// them.
std::vector<size_t> placeOrder(const LeagueTable& table);

// The roster name of `board`, or "Board N" when the roster lacks it, as
// shownLeagueName makes it.
std::string leagueBoardName(const LeagueTable& table, int32_t board, size_t columns);

// One place of the standings, ready for its columns.
struct LeagueRow {
  size_t place = 0;
  std::string name;    // cut to kLeagueNameColumns
  std::string board;   // cut to kLeagueBoardColumns
  std::string amount;  // "1,250,000", without the dollar
  int32_t games = 0;
  bool ours = false;  // a player of this board
};

LeagueRow leagueRow(const LeagueTable& table, const std::vector<size_t>& order, size_t index,
                    int32_t ownBoard);

// A place line's parts in their columns, each drawn in its own colour:
// "    1 - ", "*Ada Lovelace" padded, the board padded, the blanks before the
// amount, "$1,250,000".
struct PlaceParts {
  std::string place;
  std::string name;  // with the mark in front: '*' for this board's, else a blank
  std::string board;
  std::string fill;
  std::string amount;
};
PlaceParts placeParts(const LeagueRow& row);

// The place line without colours, the parts together.
std::string plainPlaceLine(const LeagueRow& row);

// The place (from 1) of this board's player `name` (as the board put it in
// its snapshot: packetName of the player's record), or nothing.
std::optional<size_t> leaguePlaceOf(const LeagueTable& table, const std::vector<size_t>& order,
                                    int32_t ownBoard, std::string_view name);

// The first place held by one of this board's players, or nothing.
std::optional<size_t> bestPlaceOf(const LeagueTable& table, const std::vector<size_t>& order,
                                  int32_t ownBoard);

// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 1,000th.
std::string ordinalText(size_t place);

// "Week 2027-W01, open, table of 2027-01-04 10:00:00 UTC".
std::string leagueWeekLine(const LeagueTable& table);

// What the caller is told of the caller's own place: "You are 12th of 3,456
// players in the demo league", that the hub's table does not hold the
// caller yet, or that no table has come.  At most kLeagueLineColumns.
std::string callerPlaceLine(const LeagueTable* table, std::string_view league, int32_t ownBoard,
                            std::optional<std::string_view> name);

// The league bulletins' bytes, code page 437, lines ended by CR LF as the
// top-ten bulletins are: 24 lines, the headings, the first ten places, this
// board's best place when it is not among them, and what the mark means.
std::string ansiLeagueBulletin(const LeagueTable& table, int32_t ownBoard);
std::string plainLeagueBulletin(const LeagueTable& table, int32_t ownBoard);

}  // namespace vexlot
