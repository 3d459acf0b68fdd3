#include "game/contest/player_file_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "door/os/errors.h"
#include "door/text/ascii.h"
#include "game/amounts.h"

namespace vexlot {

namespace {

constexpr const char* kEnd = "\r\n";
constexpr size_t kExcerpt = 20;

bool isExponentMark(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && quorel::isAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && quorel::isAsciiBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What the game writes for an amount past the largest a double holds.
bool isInfinity(std::string_view s) {
  return s.size() == 3 && (s[0] | 0x20) == 'i' && (s[1] | 0x20) == 'n' && (s[2] | 0x20) == 'f';
}

// The start of a field, for a message: printable, and short.
std::string excerpt(std::string_view field) {
  std::string out;
  for (const char c : field.substr(0, kExcerpt)) {
    const auto code = static_cast<unsigned char>(c);
    out += code < 32 || code == 127 ? '?' : c;
  }
  if (field.size() > kExcerpt) out += "...";
  return out;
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
    while (at_ < text_.size() && quorel::isAsciiBlank(text_[at_])) ++at_;
    fieldStart_ = at_;
    if (at_ >= text_.size()) fail(quorel::kInputPastEnd, "the file ends early");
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
      while (last > at_ && quorel::isAsciiBlank(text_[last - 1])) --last;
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

  double number(std::string_view what) {
    const std::string field = text();
    if (const std::optional<double> value = fieldNumber(field)) return *value;
    fail(kNotANumber, std::string(what) + " is not a number: \"" + excerpt(field) + "\"");
  }

  // Nothing but blanks and line ends is left.
  bool atEnd() const { return text_.find_first_not_of(" \t\r\n", at_) == std::string_view::npos; }

  // Stops the reading at the field read last.
  [[noreturn]] void fail(int16_t number, const std::string& what) const {
    throw quorel::RunError(number, kPlayerFileReadLocation,
                           "player.dat line " + std::to_string(lineOf(fieldStart_)) + ": " + what);
  }

 private:
  // Lines end with CR LF, LF or CR.
  size_t lineOf(size_t at) const {
    size_t line = 1;
    for (size_t i = 0; i < at && i < text_.size(); ++i) {
      if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n')))
        ++line;
    }
    return line;
  }

  std::string_view text_;
  size_t at_ = 0;
  size_t fieldStart_ = 0;
};

// A text field in its quotes.  No path of the game puts a double quote or a
// line end into a text, but should one ever get there it could not be read
// back: it is written as an apostrophe or a blank.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) out += c == '"' ? '\'' : (c == '\r' || c == '\n') ? ' ' : c;
  out += '"';
}

// Text fields in their quotes, each followed by its comma: a line whose
// last fields are numbers starts so.
void appendTexts(std::string& out, std::initializer_list<std::string_view> texts) {
  for (const std::string_view text : texts) {
    appendQuoted(out, text);
    out += ',';
  }
}

// A number alone on its line, with a blank on each side (a negative one has
// its sign where the first blank would be).
void appendNumberLine(std::string& out, double value) {
  if (!(value < 0)) out += ' ';
  out += plainDigits(value);
  out += ' ';
  out += kEnd;
}

}  // namespace

std::optional<double> fieldNumber(std::string_view field) {
  std::string_view s = trimmed(field);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (isInfinity(s)) {
    const double huge = std::numeric_limits<double>::infinity();
    return negative ? -huge : huge;
  }
  size_t i = 0;
  bool digits = false;
  for (; i < s.size() && quorel::isAsciiDigit(s[i]); ++i) digits = true;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && quorel::isAsciiDigit(s[i]); ++i) digits = true;
  if (!digits) return std::nullopt;
  std::string number(s.substr(0, i));
  bool tinyExponent = false;
  if (i < s.size()) {
    if (!isExponentMark(s[i])) return std::nullopt;
    size_t j = i + 1;
    tinyExponent = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exponentDigits = j;
    while (j < s.size() && quorel::isAsciiDigit(s[j])) ++j;
    if (j == exponentDigits || j != s.size()) return std::nullopt;
    number += 'e';
    number += s.substr(i + 1);
  }
  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ec == std::errc::result_out_of_range)
    value = tinyExponent ? 0 : std::numeric_limits<double>::max();
  else if (r.ec != std::errc() || r.ptr != number.data() + number.size())
    return std::nullopt;
  return negative ? -value : value;
}

PlayerTable parsePlayerFile(std::string_view text) {
  FieldReader in(text);
  PlayerTable table;
  ContestHeader& h = table.header;
  h.nextResetDay = in.number("the day of the next reset");
  h.allTimeHigh.name = in.text();
  h.allTimeHigh.date = in.text();
  h.allTimeHigh.amountText = in.text();
  h.allTimeHigh.amount = in.number("the all-time high");
  h.lastWeekWinner.name = in.text();
  h.lastWeekWinner.amountText = in.text();
  h.lastJackpot.name = in.text();
  h.lastJackpot.date = in.text();
  h.lastJackpot.amountText = in.text();
  h.lastJackpot.symbolText = in.text();
  h.lastJackpot.symbolColour = fieldInt16(in.number("the jackpot's colour"));

  const double count = in.number("the count of players");
  // The count only sizes the table, and never beyond what the text could
  // hold: every record takes a dozen characters at least.
  if (count >= 1)
    table.players.reserve(
        std::min(static_cast<size_t>(std::min(count, 1e18)), text.size() / 12 + 1));
  const FieldReader atCount = in;
  while (!in.atEnd()) {
    PlayerRecord r;
    r.name = in.text();
    r.lastPlayDate = in.text();
    r.bankrollText = in.text();
    r.bankroll = in.number("a player's bankroll");
    r.gamesThisWeek = fieldInt16(in.number("a player's games this week"));
    table.players.push_back(std::move(r));
  }
  const auto present = static_cast<double>(table.players.size());
  if (count != present) {
    atCount.fail(count > present ? int16_t{quorel::kInputPastEnd} : kCountDisagrees,
                 "the count says " + plainDigits(count) + " players, the file holds " +
                     std::to_string(table.players.size()));
  }
  return table;
}

std::string formatPlayerFile(const ContestHeader& header,
                             const std::vector<PlayerRecord>& players) {
  std::string out;
  out.reserve(256 + players.size() * 64);
  appendNumberLine(out, header.nextResetDay);

  const HighScore& high = header.allTimeHigh;
  appendTexts(out, {high.name, high.date, high.amountText});
  out += plainDigits(high.amount);
  out += kEnd;

  appendQuoted(out, header.lastWeekWinner.name);
  out += ',';
  appendQuoted(out, header.lastWeekWinner.amountText);
  out += kEnd;

  const JackpotRecord& jackpot = header.lastJackpot;
  appendTexts(out, {jackpot.name, jackpot.date, jackpot.amountText, jackpot.symbolText});
  out += std::to_string(jackpot.symbolColour);
  out += kEnd;

  appendNumberLine(out, static_cast<double>(players.size()));
  for (const PlayerRecord& r : players) {
    appendTexts(out, {r.name, r.lastPlayDate, r.bankrollText});
    out += plainDigits(r.bankroll);
    out += ',';
    out += std::to_string(r.gamesThisWeek);
    out += kEnd;
  }
  return out;
}

}  // namespace vexlot
