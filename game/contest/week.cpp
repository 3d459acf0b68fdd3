#include "game/contest/week.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "door/os/files.h"
#include "game/amounts.h"
#include "game/contest/player_file.h"
#include "game/dos_date.h"
#include "game/game.h"
#include "game/key_prompt.h"

namespace vexlot {

namespace {

constexpr int16_t kWeekLockLocation = 2201;
constexpr int16_t kLastWeekLocation = 2202;
// The file as the reset found it, for a sysop to see or put back.
constexpr const char* kLastWeekFileName = "player.lastweek";
constexpr int16_t kMostGamesAWeek = 7;

// The refusal of a returning player, on a cleared screen for a moment.
Step refuse(quorel::Door& door, std::string_view message, int16_t colour) {
  door.CLRSCR(0);
  door.DISPTEXT(message, {.fg = colour, .row = 10, .centre = 1, .codes = 0});
  door.WAITSECS(2);
  return Step::kLeaveGame;
}

}  // namespace

int32_t DAYNUMBER(quorel::CivilDate date) {
  // Counted on the calendar itself, so that Mondays stay multiples of 7 past
  // 2100, which has no 29 February; the numbers are those of the files
  // written so far (Monday 1 January 2024 is 738899).
  using namespace std::chrono;
  const sys_days thisDay = year{date.year} / month{date.month} / std::chrono::day{date.day};
  constexpr sys_days kKnownMonday = year{2024} / January / 1;
  return 738899 + static_cast<int32_t>((thisDay - kKnownMonday).count());
}

void DAYNUMBER(Game& game) {
  game.today = DAYNUMBER(quorel::dateOf(game.door.clock().now()));
}

int32_t NEXTMONDAY(int32_t today) {
  return today + 7 - today % 7;
}

std::optional<PlayerTable> WEEKCHECK(Game& game) {
  // Under the lock, so that two nodes starting on the Monday close the week
  // once, and a visit saving meanwhile does not write the old week back.
  quorel::FileLock lock(kPlayerLockName, kWeekLockLocation);
  // Read whole even when no reset is due: a file that does not read must
  // never be taken for an empty week.
  PlayerFileOnDisk file = readPlayerFileLocked(game);
  const PlayerTable& table = file.table;
  ContestHeader header = table.header;
  if (game.today < header.nextResetDay) return std::move(file.table);

  // After a pause of several weeks the next reset is still the coming Monday.
  const double weeksPast = std::floor((game.today - header.nextResetDay) / 7);
  header.nextResetDay += 7 * (weeksPast + 1);
  // The first record is the week's leader: the file is kept sorted.
  if (table.players.empty()) {
    header.lastWeekWinner = {"", ""};
  } else {
    header.lastWeekWinner = {table.players.front().name, table.players.front().bankrollText};
  }
  // Before the week's records are dropped; a copy that cannot be kept
  // stops the reset.
  quorel::replaceFile(kLastWeekFileName, file.text, kLastWeekLocation);
  writePlayerFileLocked(header, {});
  // The new week is loaded from the file as written, once a week.
  return std::nullopt;
}

std::optional<Step> LOGINCHECKS(Game& game, const PlayerRecord& record) {
  quorel::Door& door = game.door;
  // Played today already: straight out, without a word.
  if (record.lastPlayDate == dosDate(door.clock().now())) return Step::kLeaveGame;
  if (record.bankroll == 0) return refuse(door, "Your Busted Till Monday!", 13);
  // A hand-edited count above seven is out of games too.
  if (record.gamesThisWeek >= kMostGamesAWeek)
    return refuse(door, "All Out of Games For The Week!", 10);
  return std::nullopt;
}

int32_t makeUpGamesAvailable(int32_t today, double nextResetDay, int32_t gamesThisWeek) {
  const double daysIntoWeek = today - nextResetDay + 7;
  // A clock set back before the week's Monday has no days to make up.
  if (daysIntoWeek < 0) return 0;
  // A visit that started past the week's last day still has a week of seven.
  const auto days = static_cast<int32_t>(std::min(std::floor(daysIntoWeek), 6.0));
  return std::max(days + 1 - gamesThisWeek, 0);
}

Step MAKEUPOFFER(Game& game) {
  quorel::Door& door = game.door;
  if (!(game.makeUpAllowance > 0)) return Step::kLeaveGame;
  PlayerRecord& record = game.currentRecord();
  const int32_t available =
      makeUpGamesAvailable(game.today, game.contest.nextResetDay, record.gamesThisWeek);
  if (available == 0) return Step::kLeaveGame;
  if (static_cast<float>(available) < game.makeUpAllowance)
    game.makeUpAllowance = static_cast<float>(available);

  door.CLRSCR(0);
  door.DISPTEXT("You Have^ " + plainDigits(game.makeUpAllowance) + "^ Make-Up Game(s) Available!",
                {.fg = 14, .row = 8, .centre = 1});
  door.FLUSHIN(quorel::kFlushBoth);
  askOneKey(door, {.text = "Play (Y/N)", .fg = 10, .row = 10, .col = 34});
  if (door.session.carrierLost.value == 1) return Step::kLeaveGame;
  if (door.inputLine != "Y" && door.inputLine != "y") return Step::kLeaveGame;
  ++record.gamesThisWeek;
  game.makeUpAllowance -= 1;
  return Step::kStartGame;
}

}  // namespace vexlot
