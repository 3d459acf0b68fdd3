/*
 * Turns the text of league.cfg into a set-up or a list of problems. The text goes line by line, in
 * order, to one Reader, which drops the comment, checks the setting's name and stores its value,
 * and carries on after a bad line so that one run reports the faults of many. Rules that span
 * lines, such as what a board or a hub must have, wait for finish(), which comes last because it
 * moves the results out.
 */
#include "game/league/league_config.h"

#include <map>

namespace vexlot {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A `#` at the line's start or after a blank, outside double quotes, starts
// a comment; one inside a word (a path's "#1") does not.
std::string_view withoutComment(std::string_view line) {
  // Tracks whether the scan is between double quotes, so a member named "Bar #1" keeps its whole
  // name. In `board 2 # ours` the cut falls at index 8 and leaves "board 2 ", whose last blank
  // trimmed() takes off.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

// The next blank-separated word of `rest`, taken off it.
std::string_view word(std::string_view& rest) {
  // Trimmed before and after the word, so `rest` starts at the next word or is empty. From "member
  // 1 1:1/1" this returns "member" and leaves "1 1:1/1"; from an empty `rest` it returns an empty
  // word, which the number, address and key checks then get to judge.
  rest = trimmed(rest);
  size_t end = 0;
  while (end < rest.size() && !isBlank(rest[end])) ++end;
  const std::string_view w = rest.substr(0, end);
  rest.remove_prefix(end);
  rest = trimmed(rest);
  return w;
}

std::optional<int32_t> wholeNumber(std::string_view text, int32_t least, int32_t most) {
  // Nine digits at most keep the value at or below 999999999, so the int32_t arithmetic below
  // cannot overflow. "0" passes here, while "007", "+5" and an empty text do not.
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < least || value > most) return std::nullopt;
  return value;
}

std::string quotedForMessage(std::string_view text) {
  std::string out = "\"";
  // Cut to 60 bytes and with control bytes shown as '?', so that whatever the file holds, the
  // message stays short and on one line.
  for (const char c : text.substr(0, 60)) {
    const auto code = static_cast<unsigned char>(c);
    out += code < 32 || code == 127 ? '?' : c;
  }
  if (text.size() > 60) out += "...";
  return out + "\"";
}

// Each name needs its own branch in Reader::value(), whose last branch takes anything left over as
// a member line.
const char* const kSettings[] = {"league",        "role",          "board",    "address",
                                 "hub",           "hub-key",       "outbound", "inbound",
                                 "ansi-bulletin", "text-bulletin", "member",   "grace-hours",
                                 "flavour",       "resend-minutes"};

bool isSetting(std::string_view name) {
  for (const char* s : kSettings)
    if (name == s) return true;
  return false;
}

// Collects the set-up and the problems over one file. Call line() for each line in order, then
// finish() once.
class Reader {
 public:
  void line(size_t number, std::string_view text) {
    at_ = number;
    std::string_view rest = trimmed(withoutComment(text));
    if (rest.empty()) return;
    const std::string name(word(rest));
    if (!isSetting(name)) return problem(quotedForMessage(name) + " is no setting of league.cfg");
    if (name != "member") {
      // A repeated setting is reported and its second value ignored, so the first one stands.
      // Member lines are exempt, since the hub has one for each board.
      if (const auto first = seen_.find(name); first != seen_.end())
        return problem(name + " is set again (first at line " + std::to_string(first->second) + ")");
      // Noted before the value is looked at, so a setting with a bad or empty value is not
      // reported as missing by finish() as well.
      seen_[name] = number;
    }
    if (rest.empty()) return problem(name + " has no value");
    value(name, rest);
  }

  LeagueConfigResult finish() {
    // Zero makes problem() leave out the line prefix, as what follows concerns the whole file.
    at_ = 0;
    for (const char* required : {"league", "role", "board", "address", "outbound", "inbound"})
      if (!seen_.count(required)) problem(std::string(required) + " is not set");
    // Without a role line config_.role still holds its default, kBoard, and the checks below would
    // complain about a role the file never chose.
    if (seen_.count("role")) {
      if (config_.role == LeagueRole::kBoard) {
        if (!seen_.count("hub")) problem("a board needs hub, the hub's address");
        if (!seen_.count("hub-key")) problem("a board needs hub-key, the hub's public key");
        if (!config_.members.empty())
          problem("member lines belong in the hub's league.cfg, not a board's");
      } else {
        if (seen_.count("hub")) problem("hub is a board's setting: the hub is this board");
        if (seen_.count("hub-key")) problem("hub-key is a board's setting, not the hub's");
        bool own = false;
        // Looks for the hub's own entry in the roster. The address is compared only when it was
        // set, since the default one would give a second, misleading problem on top of "address is
        // not set".
        for (const LeagueMember& m : config_.members) {
          if (m.number != config_.board) continue;
          own = true;
          // The hub's own saves are merged as its member's: the two must agree.
          if (seen_.count("address") && m.address != config_.address)
            problem("member " + std::to_string(m.number) + " is at " + formatFtnAddress(m.address) +
                    ", but this board's address is " + formatFtnAddress(config_.address));
        }
        if (seen_.count("board") && !own)
          problem("the hub needs a member line of its own board (" + std::to_string(config_.board) +
                  ")");
      }
    }
    // A single problem withholds the whole set-up: the result holds either a config or problems,
    // not both.
    if (!problems_.empty()) return {std::nullopt, std::move(problems_)};
    return {std::move(config_), {}};
  }

 private:
  void problem(const std::string& what) {
    problems_.push_back(at_ == 0 ? what : "line " + std::to_string(at_) + ": " + what);
  }

  // Stores one setting. A value that fails its check is reported and leaves the field at its
  // default, which does no harm because finish() then returns no config.
  void value(const std::string& name, std::string_view rest) {
    if (name == "league") {
      if (!isLeagueName(rest))
        return problem("league is " + quotedForMessage(rest) +
                       ", not 1 to 40 letters, digits, '.', '-' or '_'");
      config_.league = rest;
    } else if (name == "role") {
      if (rest == "board") config_.role = LeagueRole::kBoard;
      else if (rest == "hub") config_.role = LeagueRole::kHub;
      else return problem("role is " + quotedForMessage(rest) + ", not board or hub");
    } else if (name == "board") {
      const auto n = wholeNumber(rest, 1, kMostBoardNumber);
      if (!n) return problem("board is " + quotedForMessage(rest) + ", not a number from 1 to 65535");
      config_.board = *n;
    } else if (name == "address" || name == "hub") {
      const auto a = parseFtnAddress(rest);
      if (!a) return problem(name + " is " + quotedForMessage(rest) + ", not an address zone:net/node");
      if (name == "hub") config_.hub = *a;
      else config_.address = *a;
    } else if (name == "hub-key") {
      const auto key = parsePublicKey(rest);
      if (!key) return problem("hub-key is not a public key (" + std::string(kPublicKeyPrefix) + "...)");
      config_.hubKey = *key;
    } else if (name == "outbound") {
      config_.outbound = rest;
    } else if (name == "inbound") {
      config_.inbound = rest;
    } else if (name == "ansi-bulletin") {
      config_.ansiBulletin = rest;
    } else if (name == "text-bulletin") {
      config_.textBulletin = rest;
    } else if (name == "grace-hours") {
      // Up to a year: a longer grace would hold a week open past the next.
      const auto n = wholeNumber(rest, 0, 8760);
      if (!n) return problem("grace-hours is " + quotedForMessage(rest) + ", not a number from 0 to 8760");
      config_.graceHours = *n;
    } else if (name == "resend-minutes") {
      // Up to a week: the week is over by then.
      const auto n = wholeNumber(rest, 1, 10080);
      if (!n)
        return problem("resend-minutes is " + quotedForMessage(rest) +
                       ", not a number from 1 to 10080");
      config_.resendMinutes = *n;
    } else if (name == "flavour") {
      if (rest == "hold") config_.flavour = Flavour::kHold;
      else if (rest == "crash") config_.flavour = Flavour::kCrash;
      else if (rest == "normal") config_.flavour = Flavour::kNormal;
      else return problem("flavour is " + quotedForMessage(rest) + ", not hold, crash or normal");
    } else {
      member(rest);
    }
  }

  // member N ADDRESS KEY "NAME"
  void member(std::string_view rest) {
    // Three words come off the front and what is left must be the quoted name, which may itself
    // hold blanks: `1 1:1/1 KEY "Hub Board"` leaves `"Hub Board"`. The size test below keeps a
    // lone quote from passing as both the opening and the closing one.
    const std::string_view numberText = word(rest);
    const std::string_view addressText = word(rest);
    const std::string_view keyText = word(rest);
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
      return problem("member needs: number, address, public key, \"name\" in double quotes");
    const std::string_view name = rest.substr(1, rest.size() - 2);
    const auto number = wholeNumber(numberText, 1, kMostBoardNumber);
    if (!number) return problem("member's number is " + quotedForMessage(numberText) + ", not 1 to 65535");
    const auto address = parseFtnAddress(addressText);
    if (!address) return problem("member's address is " + quotedForMessage(addressText) + ", not zone:net/node");
    const auto key = parsePublicKey(keyText);
    if (!key) return problem("member's key is not a public key (" + std::string(kPublicKeyPrefix) + "...)");
    if (name.empty() || name.size() > kMostLeagueNameBytes || name.find('"') != std::string_view::npos)
      return problem("member's name must be 1 to 40 characters without a double quote");
    for (const char c : name) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code == 127) return problem("member's name holds a control character");
    }
    // Checked against the members already kept, so of two clashing lines the later one is
    // reported. Numbers and addresses must each be unique in the roster.
    for (const LeagueMember& m : config_.members) {
      if (m.number == *number) return problem("member " + std::to_string(*number) + " is listed twice");
      if (m.address == *address)
        return problem("member address " + formatFtnAddress(*address) + " is listed twice");
    }
    config_.members.push_back({*number, *address, *key, std::string(name)});
  }

  LeagueConfig config_;
  // From a setting's name to the line that first set it, for the repeat message and for finish()'s
  // checks of what is missing.
  std::map<std::string, size_t> seen_;
  std::vector<std::string> problems_;
  // The line being read, counted from 1; 0 stands for the file as a whole.
  size_t at_ = 0;
};

}  // namespace

bool isLeagueName(std::string_view name) {
  if (name.empty() || name.size() > kMostLeagueNameBytes) return false;
  // Never "." or "..": the name may be part of a file's name.
  if (name.front() == '.') return false;
  // Plain ASCII ranges, so the answer does not depend on the locale and bytes above 127 are
  // refused.
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

LeagueConfigResult parseLeagueConfig(std::string_view text) {
  Reader reader;
  size_t number = 1;
  // `<=` lets an empty text, or one that ends in LF, give a last empty line, which line() skips.
  // For "a\nb" the lines start at 0 and 2; then `from` becomes 4, past the size of 3, and the loop
  // ends.
  for (size_t from = 0; from <= text.size(); ++number) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    reader.line(number, text.substr(from, end - from));
    from = end + 1;
  }
  return reader.finish();
}

}  // namespace vexlot
