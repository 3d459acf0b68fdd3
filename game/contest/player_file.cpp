#include "game/contest/player_file.h"

#include <algorithm>
#include <numeric>

#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/text/ascii.h"
#include "game/contest/week.h"
#include "game/dos_date.h"
#include "game/game.h"

namespace vexlot {

namespace {

// Where a failure happened, for the error's location.
constexpr int16_t kReadLocation = kPlayerFileReadLocation;
constexpr int16_t kWriteLocation = 2102;
constexpr int16_t kLockLocation = 2103;
constexpr int16_t kDamagedCopyLocation = 2104;

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return quorel::asciiLower(x) == quorel::asciiLower(y); });
}

// Sorts by bankroll, highest first, keeping equal bankrolls in their order.
// Returns where the record at `keep` has gone (-1 stays -1).
int sortByBankroll(std::vector<PlayerRecord>& players, int keep) {
  std::vector<size_t> order(players.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&players](size_t a, size_t b) {
    return players[a].bankroll > players[b].bankroll;
  });
  std::vector<PlayerRecord> sorted;
  sorted.reserve(players.size());
  int kept = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    if (static_cast<int>(order[i]) == keep) kept = static_cast<int>(i);
    sorted.push_back(std::move(players[order[i]]));
  }
  players = std::move(sorted);
  return kept;
}

// A leader strictly above the all-time high takes it, on the day of the check.
void takeAllTimeHigh(ContestHeader& header, const std::vector<PlayerRecord>& players,
                     const std::string& today) {
  if (players.empty()) return;
  const PlayerRecord& leader = players.front();
  if (leader.bankroll > header.allTimeHigh.amount)
    header.allTimeHigh = {leader.name, today, leader.bankrollText, leader.bankroll};
}

// The caller holds the lock, so no other door is between writing and
// renaming a temporary of its own.
void writePlayerFile(const ContestHeader& header, const std::vector<PlayerRecord>& players) {
  quorel::replaceFileClearingLeftovers(kPlayerFileName, formatPlayerFile(header, players),
                                       kWriteLocation);
}

// A new week's file where `missing` found none; the caller holds the lock
// it looked under, so its listing of the folder still holds.
void writeNewPlayerFile(Game& game, const quorel::FileToRead& missing) {
  DAYNUMBER(game);
  ContestHeader header;
  header.nextResetDay = NEXTMONDAY(game.today);
  quorel::replaceFileClearingLeftovers(missing, formatPlayerFile(header, {}), kWriteLocation);
}

// A file the game cannot trust: left as it is, with a copy for the sysop
// when there is anything to copy, and the caller told before the error
// goes on to the game's error handler.
[[noreturn]] void closedForRepairs(Game& game, const quorel::RunError& error,
                                   const std::string* text) {
  if (text != nullptr) {
    try {
      quorel::replaceFile(kDamagedCopyName, *text, kDamagedCopyLocation);
    } catch (const quorel::RunError&) {
      // The file itself is still there, whole: the copy only saves the
      // sysop a step, and the error to report is the file's own.
    }
  }
  quorel::Door& door = game.door;
  door.CLRSCR(0);
  door.DISPTEXT(kClosedForRepairs, {.fg = 12, .row = 10, .newline = 1, .centre = 1, .codes = 0});
  door.WAITSECS(2);
  throw error;
}

// player.dat, which is there, through its one open: read whole and
// well-formed, or closed for repairs.
PlayerFileOnDisk readExistingFile(Game& game, quorel::FileToRead& file) {
  // What does not open is told apart by its status: a link to nothing is no
  // regular file, a file the door may not read fails with its own error.
  const bool regular = file.isOpen() ? file.isRegular() : quorel::isRegularFile(kPlayerFileName);
  if (!regular) {
    closedForRepairs(game,
                     quorel::RunError(quorel::kPathFileAccessError, kReadLocation,
                                      std::string(kPlayerFileName) + " is not a regular file"),
                     nullptr);
  }
  PlayerFileOnDisk read{file.readAll(kReadLocation), {}};
  try {
    read.table = parsePlayerFile(read.text);
  } catch (const quorel::RunError& error) {
    closedForRepairs(game, error, &read.text);
  }
  return read;
}

// player.dat as it is on disk now; a missing file is created first.
PlayerFileOnDisk readOrCreateFile(Game& game, bool lockHeld) {
  quorel::FileToRead file(kPlayerFileName);
  if (!file.entryFound()) {
    if (lockHeld) {
      writeNewPlayerFile(game, file);
    } else {
      NEWPLAYERFILE(game);
    }
    file = quorel::FileToRead(kPlayerFileName);
  }
  return readExistingFile(game, file);
}

// The amount of a display text such as "1,234,567"; 0 for one that is none.
double amountOfText(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (c != ',') digits += c;
  return fieldNumber(digits).value_or(0);
}

}  // namespace

std::string TITLECASE(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = quorel::asciiLower(c);
  if (result.empty()) return result;
  result[0] = quorel::asciiUpper(result[0]);
  const size_t lastBlank = result.rfind(' ');
  // A name that ends in a blank has nothing after it to raise.
  if (lastBlank != std::string::npos && lastBlank + 1 < result.size())
    result[lastBlank + 1] = quorel::asciiUpper(result[lastBlank + 1]);
  return result;
}

std::string newPlayerName(std::string_view userName) {
  std::string name;
  for (const char c : userName) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"') {
      name += '\'';
    } else if (code < 32 || code == 127) {
      name += ' ';
    } else {
      name += c;
    }
  }
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "Unknown";
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  return TITLECASE(name);
}

void NEWPLAYERFILE(Game& game) {
  quorel::FileLock lock(kPlayerLockName, kLockLocation);
  // Whatever stands under the name, even what the game cannot read, is the
  // file: never written over.
  const quorel::FileToRead file(kPlayerFileName);
  if (file.entryFound()) return;
  writeNewPlayerFile(game, file);
}

void LOADPLAYERS(Game& game) {
  LOADPLAYERS(game, std::nullopt);
}

void LOADPLAYERS(Game& game, std::optional<PlayerTable> checked) {
  if (!checked) checked = readOrCreateFile(game, false).table;
  PlayerTable& table = *checked;
  game.contest = table.header;
  game.contestAsRead = table.header;
  game.players = std::move(table.players);
  game.currentPlayer = 0;
  game.hasRecord = false;
}

PlayerFileOnDisk readPlayerFileLocked(Game& game) {
  return readOrCreateFile(game, true);
}

void writePlayerFileLocked(const ContestHeader& header, const std::vector<PlayerRecord>& players) {
  writePlayerFile(header, players);
}

Step FINDPLAYER(Game& game) {
  const std::string& userName = game.door.session.userName;
  // A record made for a name that had to be mended is found again by the
  // mended name.
  const std::string mended = newPlayerName(userName);
  for (size_t i = 0; i < game.players.size(); ++i) {
    PlayerRecord& r = game.players[i];
    if (!sameName(r.name, userName) && !sameName(r.name, mended)) continue;
    if (const auto refused = LOGINCHECKS(game, r)) return *refused;
    r.lastPlayDate = dosDate(game.door.clock().now());
    ++r.gamesThisWeek;
    game.currentPlayer = static_cast<int>(i);
    game.hasRecord = true;
    game.liveBankroll = r.bankroll;
    game.liveBankrollText = r.bankrollText;
    return Step::kStartVisit;
  }
  // A new player keeps the start-up bankroll text, plain digits.
  game.players.push_back({.name = mended,
                          .lastPlayDate = dosDate(game.door.clock().now()),
                          .bankrollText = "500,000",
                          .bankroll = game.liveBankroll,
                          .gamesThisWeek = 1});
  game.currentPlayer = game.playerCount() - 1;
  game.hasRecord = true;
  return Step::kStartVisit;
}

void SORTPLAYERS(Game& game) {
  const int kept = sortByBankroll(game.players, game.hasRecord ? game.currentPlayer : -1);
  if (game.hasRecord) game.currentPlayer = kept;
  takeAllTimeHigh(game.contest, game.players, dosDate(game.door.clock().now()));
}

void SAVEPLAYERS(Game& game) {
  quorel::FileLock lock(kPlayerLockName, kLockLocation);
  const std::string today = dosDate(game.door.clock().now());
  const PlayerRecord* visit = game.hasRecord ? &game.currentRecord() : nullptr;

  PlayerTable merged;
  int visitAt = -1;
  quorel::FileToRead file(kPlayerFileName);
  if (!file.entryFound()) {
    // Nothing on disk to merge with: the visit's own table is the file.
    merged = {game.contest, game.players};
    visitAt = visit != nullptr ? game.currentPlayer : -1;
  } else {
    merged = readExistingFile(game, file).table;
    ContestHeader& h = merged.header;
    // Honours this visit won replace what the file holds; honours it did
    // not touch stay as the other nodes left them.
    const HighScore& high = game.contest.allTimeHigh;
    if (high != game.contestAsRead.allTimeHigh && high.amount > h.allTimeHigh.amount)
      h.allTimeHigh = high;
    if (game.contest.lastJackpot != game.contestAsRead.lastJackpot)
      h.lastJackpot = game.contest.lastJackpot;

    if (h.nextResetDay == game.contestAsRead.nextResetDay) {
      if (visit != nullptr) {
        const auto same =
            std::find_if(merged.players.begin(), merged.players.end(),
                         [visit](const PlayerRecord& r) { return sameName(r.name, visit->name); });
        if (same != merged.players.end()) {
          *same = *visit;
          visitAt = static_cast<int>(same - merged.players.begin());
        } else {
          merged.players.push_back(*visit);
          visitAt = static_cast<int>(merged.players.size()) - 1;
        }
      }
    } else if (visit != nullptr && h.nextResetDay > game.contestAsRead.nextResetDay &&
               visit->bankroll > amountOfText(h.lastWeekWinner.amountText)) {
      // Another node has closed this visit's week and dropped its records.
      // The visit ends as if it had been saved just before that reset: its
      // record stays out of the new week, but a bankroll above the winner
      // the reset found would have led the week.
      h.lastWeekWinner = {visit->name, visit->bankrollText};
    }
  }

  visitAt = sortByBankroll(merged.players, visitAt);
  takeAllTimeHigh(merged.header, merged.players, today);
  writePlayerFile(merged.header, merged.players);
  if (game.afterSave) game.afterSave(merged.header, merged.players);

  game.contest = merged.header;
  game.contestAsRead = merged.header;
  game.players = std::move(merged.players);
  game.hasRecord = visitAt >= 0;
  game.currentPlayer = std::max(visitAt, 0);
}

}  // namespace vexlot
