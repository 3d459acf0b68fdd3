#include "game/visit/league_screen.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "door/os/errors.h"
#include "door/text/ascii.h"
#include "game/contest/player_file.h"
#include "game/game.h"
#include "game/key_prompt.h"
#include "game/league/league_standings.h"
#include "game/league/board_tables.h"

namespace vexlot {

namespace {

constexpr int16_t kFirstPlaceRow = 7;
constexpr int16_t kBestPlaceRow = 18;
constexpr int16_t kMarkRow = 19;
constexpr int16_t kCallerRow = 21;

struct NewestTable {
  std::optional<LeagueTable> table;
  bool unreadable = false;
};

// A table that cannot be read is the sysop's to see (vexlot league status);
// the caller is told the standings are not there and plays on.
NewestTable readNewestTable(const LeagueSetUp& setUp) {
  try {
    // What does not read is the sysop's to see (vexlot league status).
    std::vector<std::string> problems;
    return {newestKeptTable(setUp, &problems), false};
  } catch (const quorel::RunError&) {
    return {std::nullopt, true};
  }
}

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return quorel::asciiLower(x) == quorel::asciiLower(y);
  });
}

// The caller as this board's snapshot names the caller: the record's name,
// or, for a caller who left before the login found it, the record the login
// would have found.
std::optional<std::string> callerName(Game& game) {
  if (game.hasRecord) return packetName(game.currentRecord().name);
  const std::string& userName = game.door.session.userName;
  const std::string mended = newPlayerName(userName);
  for (const PlayerRecord& r : game.players)
    if (sameName(r.name, userName) || sameName(r.name, mended)) return packetName(r.name);
  return std::nullopt;
}

std::string placeLine(Game& game, const NewestTable& newest) {
  if (newest.unreadable) return "The league's standings cannot be read just now.";
  const std::optional<std::string> name = callerName(game);
  return callerPlaceLine(newest.table ? &*newest.table : nullptr, game.league->config.league,
                         game.league->config.board,
                         name ? std::optional<std::string_view>(*name) : std::nullopt);
}

// One place in its colours, each part on its own: a name's characters are
// never read as the door's colour codes.
void drawPlace(quorel::Door& door, int16_t row, const LeagueRow& place) {
  const PlaceParts parts = placeParts(place);
  int16_t col = 2;
  const auto draw = [&](const std::string& text, int16_t fg) {
    door.DISPTEXT(text, {.fg = fg, .row = row, .col = col, .codes = 0});
    col = static_cast<int16_t>(col + text.size());
  };
  draw(parts.place, 12);
  draw(parts.name, place.ours ? 10 : 11);
  draw(parts.board, 13);
  col = static_cast<int16_t>(col + parts.fill.size());
  draw(parts.amount, 14);
}

void drawStandings(Game& game, const LeagueTable& table) {
  quorel::Door& door = game.door;
  const int32_t board = game.league->config.board;
  door.DISPTEXT(leagueWeekLine(table), {.fg = 9, .row = 3, .centre = 1, .codes = 0});
  const std::vector<size_t> order = placeOrder(table);
  if (order.empty()) {
    door.DISPTEXT(kNoLeaguePlayers, {.fg = 11, .row = kFirstPlaceRow, .centre = 1, .codes = 0});
    return;
  }
  door.DISPTEXT("Place   Player                Board", {.fg = 5, .row = 5, .col = 4, .codes = 0});
  door.DISPTEXT("Bankroll", {.fg = 5, .row = 5, .col = 72, .codes = 0});
  const size_t shown = std::min(order.size(), kLeaguePlacesShown);
  for (size_t i = 0; i < shown; ++i)
    drawPlace(door, static_cast<int16_t>(kFirstPlaceRow + i), leagueRow(table, order, i, board));
  const std::optional<size_t> best = bestPlaceOf(table, order, board);
  if (!best) return;
  if (*best > shown) drawPlace(door, kBestPlaceRow, leagueRow(table, order, *best - 1, board));
  door.DISPTEXT("* plays on " + leagueBoardName(table, board, 40),
                {.fg = 10, .row = kMarkRow, .col = 10, .codes = 0});
}

}  // namespace

void drawLeagueKey(Game& game) {
  if (!game.league) return;
  // slot.ans's legend, with L beside S: white keys, their words in cyan.
  game.door.DISPTEXT(
      "}S} Scores   }L} League   }C} Config   }O} Odds   }B} Beep   }R} Rules   }Q} Quit",
      {.fg = 3, .row = 23, .col = 7});
}

Step LEAGUESCREEN(Game& game) {
  quorel::Door& door = game.door;
  const NewestTable newest = readNewestTable(*game.league);
  door.CLRSCR(0);
  door.DISPTEXT("\xB2\xB1\xB0  -=-= LEAGUE STANDINGS =-=-  \xB0\xB1\xB2",
                {.fg = 15, .bg = 4, .row = 1, .centre = 1, .codes = 0});
  if (newest.table) drawStandings(game, *newest.table);
  door.DISPTEXT(placeLine(game, newest), {.fg = 14, .row = kCallerRow, .centre = 1, .codes = 0});
  door.FLUSHIN(quorel::kFlushBoth);
  askOneKey(door, {.fg = 7, .row = 23});
  if (door.session.carrierLost.value == 1) return Step::kLeaveGame;
  door.CLRSCR(0);
  door.SHOWFILE("slot.ans", 0, 1);
  drawLeagueKey(game);
  return Step::kReadCommand;
}

std::string leagueExitLine(Game& game) {
  if (!game.league) return "";
  return placeLine(game, readNewestTable(*game.league));
}

}  // namespace vexlot
