#include "game/player_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <numeric>

#include "door/platform/files.h"
#include "game/amounts.h"
#include "game/dos_date.h"
#include "game/game.h"
#include "game/week.h"

namespace vexlot {

namespace {

// Where a failure happened, for the error's location.
constexpr int16_t kReadLocation = 2101;
constexpr int16_t kWriteLocation = 2102;
constexpr int16_t kLockLocation = 2103;

constexpr const char* kEnd = "\r\n";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lower(x) == lower(y); });
}

// The decimal number at the start of a field; 0 when there is none.  An
// exponent may follow, with E or with D (BASIC's double-precision mark).
double fieldNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t begin = i;
  bool digits = false;
  for (; i < s.size() && isDigit(s[i]); ++i) digits = true;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && isDigit(s[i]); ++i) digits = true;
  if (!digits) return 0;
  std::string number(s.substr(begin, i - begin));
  bool tinyExponent = false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    const bool minus = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      number += 'e';
      number += s.substr(i + 1, j - i - 1);
      tinyExponent = minus;
    }
  }
  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ec == std::errc::result_out_of_range)
    value = tinyExponent ? 0 : std::numeric_limits<double>::max();
  return negative ? -value : value;
}

int16_t fieldInt16(double v) {
  // A hand-edited number too big for its field is held at the field's limit.
  const double limited = std::clamp(v, -32768.0, 32767.0);
  return static_cast<int16_t>(std::lround(limited));
}

// Reads the fields of the file one after the other.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  std::string text() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    if (at_ >= text_.size())
      throw quorel::RunError(quorel::kInputPastEnd, kReadLocation, "player.dat ends early");
    std::string value;
    if (text_[at_] == '"') {
      // A quote that is never closed ends with its line.
      const size_t close = text_.find_first_of("\"\r\n", at_ + 1);
      const size_t end = close == std::string_view::npos ? text_.size() : close;
      value = text_.substr(at_ + 1, end - at_ - 1);
      at_ = end < text_.size() && text_[end] == '"' ? end + 1 : end;
      // Anything between the closing quote and the separator is dropped.
      at_ = std::min(text_.find_first_of(",\r\n", at_), text_.size());
    } else {
      const size_t end = std::min(text_.find_first_of(",\r\n", at_), text_.size());
      size_t last = end;
      while (last > at_ && isBlank(text_[last - 1])) --last;
      value = text_.substr(at_, last - at_);
      at_ = end;
    }
    // One separator: a comma or one line end.
    if (at_ < text_.size()) {
      if (text_[at_] == ',') {
        ++at_;
      } else if (text_[at_] == '\r') {
        ++at_;
        if (at_ < text_.size() && text_[at_] == '\n') ++at_;
      } else {
        ++at_;  // a lone LF
      }
    }
    return value;
  }

  double number() { return fieldNumber(text()); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// A text field in its quotes.  No path of the game puts a double quote or a
// line end into a text, but should one ever get there it could not be read
// back: it is written as an apostrophe or a blank.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) out += c == '"' ? '\'' : (c == '\r' || c == '\n') ? ' ' : c;
  out += '"';
}

// A number alone on its line, with a blank on each side (a negative one has
// its sign where the first blank would be).
void appendNumberLine(std::string& out, double value) {
  if (!(value < 0)) out += ' ';
  out += plainDigits(value);
  out += ' ';
  out += kEnd;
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

void writePlayerFile(const ContestHeader& header, const std::vector<PlayerRecord>& players) {
  quorel::replaceFile(kPlayerFileName, formatPlayerFile(header, players), kWriteLocation);
}

// A new week's file; the caller holds the lock.
void writeNewPlayerFile(Game& game) {
  DAYNUMBER(game);
  ContestHeader header;
  header.nextResetDay = NEXTMONDAY(game.today);
  writePlayerFile(header, {});
}

// player.dat as it is on disk now.  A missing file is created and read again.
std::string readPlayerFileText(Game& game, bool lockHeld) {
  try {
    return quorel::readWholeFile(kPlayerFileName, kReadLocation);
  } catch (const quorel::RunError& e) {
    if (e.number() != quorel::kFileNotFound) throw;
  }
  if (lockHeld) {
    writeNewPlayerFile(game);
  } else {
    NEWPLAYERFILE(game);
  }
  return quorel::readWholeFile(kPlayerFileName, kReadLocation);
}

// The amount of a display text such as "1,234,567".
double amountOfText(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (c != ',') digits += c;
  return fieldNumber(digits);
}

}  // namespace

PlayerTable parsePlayerFile(std::string_view text, size_t maxPlayers) {
  FieldReader in(text);
  PlayerTable table;
  ContestHeader& h = table.header;
  h.nextResetDay = in.number();
  h.allTimeHigh.name = in.text();
  h.allTimeHigh.date = in.text();
  h.allTimeHigh.amountText = in.text();
  h.allTimeHigh.amount = in.number();
  h.lastWeekWinner.name = in.text();
  h.lastWeekWinner.amountText = in.text();
  h.lastJackpot.name = in.text();
  h.lastJackpot.date = in.text();
  h.lastJackpot.amountText = in.text();
  h.lastJackpot.symbolText = in.text();
  h.lastJackpot.symbolColour = fieldInt16(in.number());

  // A count below 1 reads no records; a fraction counts its whole records.
  const double count = in.number();
  const size_t wanted = count >= 1 ? static_cast<size_t>(std::min(count, 1e18)) : 0;
  const size_t records = std::min(wanted, maxPlayers);
  // Every record takes a dozen characters at least: a count larger than the
  // text could hold must not reserve memory for it.
  table.players.reserve(std::min(records, text.size() / 12 + 1));
  for (size_t i = 0; i < records; ++i) {
    PlayerRecord r;
    r.name = in.text();
    r.lastPlayDate = in.text();
    r.bankrollText = in.text();
    r.bankroll = in.number();
    r.gamesThisWeek = fieldInt16(in.number());
    table.players.push_back(std::move(r));
  }
  return table;
}

std::string formatPlayerFile(const ContestHeader& header,
                             const std::vector<PlayerRecord>& players) {
  std::string out;
  out.reserve(256 + players.size() * 64);
  appendNumberLine(out, header.nextResetDay);

  const HighScore& high = header.allTimeHigh;
  appendQuoted(out, high.name);
  out += ',';
  appendQuoted(out, high.date);
  out += ',';
  appendQuoted(out, high.amountText);
  out += ',';
  out += plainDigits(high.amount);
  out += kEnd;

  appendQuoted(out, header.lastWeekWinner.name);
  out += ',';
  appendQuoted(out, header.lastWeekWinner.amountText);
  out += kEnd;

  const JackpotRecord& jackpot = header.lastJackpot;
  appendQuoted(out, jackpot.name);
  out += ',';
  appendQuoted(out, jackpot.date);
  out += ',';
  appendQuoted(out, jackpot.amountText);
  out += ',';
  appendQuoted(out, jackpot.symbolText);
  out += ',';
  out += std::to_string(jackpot.symbolColour);
  out += kEnd;

  appendNumberLine(out, static_cast<double>(players.size()));
  for (const PlayerRecord& r : players) {
    appendQuoted(out, r.name);
    out += ',';
    appendQuoted(out, r.lastPlayDate);
    out += ',';
    appendQuoted(out, r.bankrollText);
    out += ',';
    out += plainDigits(r.bankroll);
    out += ',';
    out += std::to_string(r.gamesThisWeek);
    out += kEnd;
  }
  return out;
}

std::string TITLECASE(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = lower(c);
  if (result.empty()) return result;
  result[0] = upper(result[0]);
  const size_t lastBlank = result.rfind(' ');
  // A name that ends in a blank has nothing after it to raise.
  if (lastBlank != std::string::npos && lastBlank + 1 < result.size())
    result[lastBlank + 1] = upper(result[lastBlank + 1]);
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
  if (quorel::fileExists(kPlayerFileName)) return;
  writeNewPlayerFile(game);
}

void LOADPLAYERS(Game& game) {
  PlayerTable table = parsePlayerFile(readPlayerFileText(game, false));
  game.contest = table.header;
  game.contestAsRead = table.header;
  game.players = std::move(table.players);
  game.currentPlayer = 0;
  game.hasRecord = false;
}

PlayerTable readPlayerFileLocked(Game& game, size_t maxPlayers) {
  return parsePlayerFile(readPlayerFileText(game, true), maxPlayers);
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
  if (!quorel::fileExists(kPlayerFileName)) {
    // Nothing on disk to merge with: the visit's own table is the file.
    merged = {game.contest, game.players};
    visitAt = visit != nullptr ? game.currentPlayer : -1;
  } else {
    merged = parsePlayerFile(quorel::readWholeFile(kPlayerFileName, kReadLocation));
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

  game.contest = merged.header;
  game.contestAsRead = merged.header;
  game.players = std::move(merged.players);
  game.hasRecord = visitAt >= 0;
  game.currentPlayer = std::max(visitAt, 0);
}

void GAMEERROR(Game& game, const quorel::RunError& error) {
  // On the local screen only, in plain text, where the cursor stands.
  quorel::LocalScreen& screen = game.door.screen();
  for (const char c : "Error =  " + std::to_string(error.number()))
    screen.teletype(static_cast<uint8_t>(c));
  screen.newLine();
  game.door.presentLocal();
  throw quorel::ProgramEnd{1};
}

}  // namespace vexlot
