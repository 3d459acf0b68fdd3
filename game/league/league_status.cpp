/*
 * Gathers the state of a league from its folder and reports it as text for the sysop or as JSON.
 * readStatus does the reading and fills one Status; text and json then only format it, so both
 * forms tell the same facts. A file or folder that does not read adds a line to the problems and
 * the reading goes on, so a damaged league still gets a report. The order inside readStatus
 * matters: the hub's merge is looked up by the current week, which comes from the pending
 * snapshots and tables read before it. leagueStatus ties the steps together and sends the problems
 * to the error output as well.
 */
#include "game/league/league_status.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/os/bso_outbound.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "game/league/board_tables.h"
#include "game/league/sent_record.h"

namespace vexlot {

namespace {

// What status reads of files that only the league's own commands write;
// bigger than this is no file of theirs.
constexpr size_t kMostSmallFileBytes = 1024 * 1024;
// The log gains a line for each packet refused, late or held, so it gets far more room than the
// files of one number or one line per week.
constexpr size_t kMostLogBytes = 64 * 1024 * 1024;

struct PendingSnapshot {
  WeekId week;
  int64_t sequence = 0;
  int64_t writtenMs = 0;  // the board's clock in the snapshot
};

// One week of league/sent, with the time its record gives.
struct SentLine {
  WeekId week;
  int64_t sequence = 0;
  int64_t sentMs = 0;
};

// What the held lines of the log tell of clocks. The values are signed: above 0 the sender's clock
// was ahead of the hub's, below 0 behind. They mean something only when count is above 0; the
// reports test that first.
struct Skew {
  int count = 0;
  int64_t lastMs = 0;
  std::string lastAt;  // the log line's time
  int64_t largestMs = 0;
};

// Filled by readStatus and only read after that. An empty optional or container stands for
// "nothing there", which the reports word differently from a number 0.
struct Status {
  std::optional<int64_t> sequence;  // league/sequence
  std::vector<PendingSnapshot> pending;
  std::vector<SentLine> sent;
  BoardTables tables;
  size_t late = 0, bad = 0, held = 0;
  Skew skew;
  // The hub's: each member's last sequence merged, and where that was read.
  std::map<int32_t, int64_t> merged;
  // Empty when there was neither a merge folder nor a table, and on a board that is not the hub.
  std::string mergedFrom;
  std::vector<std::string> problems;
};

// The whole text must be the number: "12x", " 12", "+12", an empty text and a value beyond int64_t
// all give nothing, while "-12" is taken.
std::optional<int64_t> number(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The words are views into the line, so the text behind it must outlive them. Runs of blanks and
// line ends count as one gap, and a line of blanks gives no words.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(" \t\r\n", at);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos) end = line.size();
    out.push_back(line.substr(start, end - start));
    at = end;
  }
  return out;
}

// Nothing comes back in two cases: a file that is not there, which is normal and adds no problem,
// and one that does not read, which adds one. Callers need not report again.
std::optional<std::string> readSmall(const std::string& folder, const std::string& name,
                                     size_t most, std::vector<std::string>& problems) {
  if (!quorel::findFile(folder + "/" + name)) return std::nullopt;
  std::string why;
  std::optional<std::string> bytes = quorel::readRegularFile(folder, name, most, why);
  if (!bytes) problems.push_back(folder + "/" + name + ": " + why);
  return bytes;
}

size_t filesIn(const std::string& folder, std::vector<std::string>& problems) {
  // A folder that is not there counts as empty, without a problem.
  if (!quorel::findFile(folder)) return 0;
  try {
    return quorel::listRegularFiles(folder, "*").size();
  } catch (const quorel::RunError& error) {
    problems.push_back(folder + " does not list: " + error.what());
    return 0;
  }
}

void readPending(const LeaguePaths& paths, Status& status) {
  if (!quorel::findFile(paths.pending())) return;
  std::vector<std::string> names;
  try {
    names = quorel::listRegularFiles(paths.pending(), "*.snapshot");
  } catch (const quorel::RunError& error) {
    status.problems.push_back(paths.pending() + " does not list: " + error.what());
    return;
  }
  for (const std::string& name : names) {
    const std::optional<std::string> bytes =
        readSmall(paths.pending(), name, PacketLimits{}.bytes, status.problems);
    // The reason is already among the problems; the other snapshots still count.
    if (!bytes) continue;
    const auto parsed = parseLeaguePacket(*bytes);
    if (const auto* why = std::get_if<std::string>(&parsed)) {
      status.problems.push_back(paths.pending() + "/" + name + ": " + *why);
      continue;
    }
    // The pointer looks into parsed, so parsed has to stay a named local as long as snapshot is
    // used.
    const auto* snapshot = std::get_if<Snapshot>(&std::get<ParsedPacket>(parsed).packet);
    if (snapshot == nullptr) {
      status.problems.push_back(paths.pending() + "/" + name + ": holds no snapshot");
      continue;
    }
    status.pending.push_back({snapshot->week, snapshot->sequence, snapshot->clockMs});
  }
}

// league/sent, as send writes it.
void readSent(const LeaguePaths& paths, Status& status) {
  const std::optional<std::string> text =
      readSmall(paths.root(), "sent", kMostSmallFileBytes, status.problems);
  if (!text) return;
  // Lines that do not parse are collected on the side, so one damaged line does not hide the weeks
  // of the others. Each is quoted up to 80 bytes.
  std::vector<std::string> badLines;
  for (const auto& [week, entry] : parseSentRecord(*text, &badLines))
    status.sent.push_back({week, entry.sequence, entry.atMs});
  for (const std::string& line : badLines)
    status.problems.push_back(paths.sent() + ": a line that is not \"week sequence time\": " +
                              line.substr(0, 80));
}

// The skew a held line of the log tells, in ms: "... skew <ms> ms", or as
// toss words it, "... the sender's clock is 26.0 h ahead of the hub's"
// ("3 s behind").  Nothing for a line that tells none.
std::optional<int64_t> skewOf(std::string_view line) {
  // The search runs from the end of the line, so an earlier "skew " in the same line does not win.
  // When no number follows, the other wording is tried below.
  if (const size_t at = line.rfind("skew "); at != std::string_view::npos) {
    const std::vector<std::string_view> w = words(line.substr(at + 5));
    // A prefix test, so that "ms," or "ms)" passes too.
    if (w.size() >= 2 && w[1].starts_with("ms")) {
      std::string_view digits = w[0];
      // from_chars refuses a leading '+', so it is taken off first: "+93600000" reads as 93600000.
      if (digits.starts_with('+')) digits.remove_prefix(1);
      if (const std::optional<int64_t> ms = number(digits)) return ms;
    }
  }
  const size_t at = line.rfind("clock is ");
  if (at == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> w = words(line.substr(at + 9));
  // Three words are needed: the size, the unit and the direction, as in "26.0", "h", "ahead".
  if (w.size() < 3) return std::nullopt;
  double size = 0;
  const auto [end, error] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), size);
  if (error != std::errc() || end != w[0].data() + w[0].size() || size < 0 || size > 1e9)
    return std::nullopt;
  const double unit = w[1] == "s" ? 1000 : w[1] == "h" ? kMsPerHour : 0;
  if (unit == 0 || (w[2] != "ahead" && w[2] != "behind")) return std::nullopt;
  // Adding 0.5 before the cast rounds to the nearest ms. "26.0 h ahead" gives 26 * 3,600,000 =
  // 93,600,000, and "3 s behind" gives 3,000, returned as -3,000.
  const auto ms = static_cast<int64_t>(size * unit + 0.5);
  return w[2] == "ahead" ? ms : -ms;
}

// The log's lines of held packets, read loosely: "held" as a word or as
// toss's ": held:", and a skew in either wording.
void readSkew(const LeaguePaths& paths, Status& status) {
  const std::optional<std::string> text =
      readSmall(paths.root(), "league.log", kMostLogBytes, status.problems);
  if (!text) return;
  for (const std::string& line : quorel::splitLines(*text)) {
    if (line.find(" held ") == std::string::npos && line.find(": held:") == std::string::npos)
      continue;
    const std::optional<int64_t> ms = skewOf(line);
    // A held line that tells no skew is not counted, so count can be lower than the number of held
    // lines.
    if (!ms) continue;
    Skew& s = status.skew;
    ++s.count;
    // Overwritten by each match: lines are appended to the log, so the last match is the latest.
    s.lastMs = *ms;
    // A log line starts with utcText's time, and "2027-01-04 10:00:00" is 19 characters.
    s.lastAt = line.substr(0, std::min<size_t>(19, line.size()));
    const int64_t magnitude = *ms < 0 ? -*ms : *ms;
    // Compared by size but kept with its sign: after 5,000, a skew of -9,000 becomes the largest.
    // Of two equal sizes the earlier stays.
    if (magnitude > (s.largestMs < 0 ? -s.largestMs : s.largestMs)) s.largestMs = *ms;
  }
}

// Nothing means the table carries no receipt for the board, which is not the same as a receipt of
// 0.
std::optional<int64_t> receiptOf(const LeagueTable& table, int32_t board) {
  for (const Receipt& r : table.receipts)
    if (r.board == board) return r.sequence;
  return std::nullopt;
}

// The pointer is into status.tables and holds only while that Status lives unchanged.
const LeagueTable* tableOf(const Status& status, WeekId week) {
  const auto found = status.tables.weeks.find(week);
  return found == status.tables.weeks.end() ? nullptr : &found->second;
}

// The week status speaks of: the newest of a pending snapshot's and a table's.
std::optional<WeekId> currentWeek(const Status& status) {
  // Both sources count, since either may be ahead: a board that has just saved a new week has a
  // snapshot but no table of it yet.
  std::optional<WeekId> week;
  for (const PendingSnapshot& p : status.pending)
    if (!week || p.week > *week) week = p.week;
  if (const LeagueTable* table = latestTable(status.tables))
    if (!week || table->week > *week) week = table->week;
  return week;
}

// The hub's merge of the week: league/hub/<week>/<board>.snapshot, the
// winning snapshots as toss keeps them; without that folder, the receipts
// of the newest table.
void readMerged(const LeagueSetUp& setUp, Status& status) {
  const std::optional<WeekId> week = currentWeek(status);
  // Left empty without a week; the test of week on the next line keeps it from being used.
  const std::string folder = week ? setUp.paths.hub() + "/" + weekIdText(*week) : "";
  if (week && quorel::findFile(folder)) {
    status.mergedFrom = "league/hub/" + weekIdText(*week);
    // Goes by the members of league.cfg, not by the folder's files. A member without a snapshot
    // stays out of the map and is shown as having nothing merged.
    for (const LeagueMember& m : setUp.config.members) {
      const std::string name = std::to_string(m.number) + ".snapshot";
      const std::optional<std::string> bytes =
          readSmall(folder, name, PacketLimits{}.bytes, status.problems);
      if (!bytes) continue;
      const auto parsed = parseLeaguePacket(*bytes);
      const auto* packet = std::get_if<ParsedPacket>(&parsed);
      // A packet that does not parse and one that holds something other than a snapshot both end
      // as null here and share one message.
      const auto* snapshot = packet ? std::get_if<Snapshot>(&packet->packet) : nullptr;
      if (snapshot == nullptr) {
        status.problems.push_back(folder + "/" + name + ": holds no snapshot");
        continue;
      }
      status.merged[m.number] = snapshot->sequence;
    }
    // Returns even if the folder gave no snapshot: the numbers come from one source, the one
    // mergedFrom names, and are not mixed with receipts.
    return;
  }
  if (const LeagueTable* table = latestTable(status.tables)) {
    status.mergedFrom = "the table of " + weekIdText(table->week);
    for (const Receipt& r : table->receipts) status.merged[r.board] = r.sequence;
  }
}

// Pending snapshots and tables must be in place before readMerged runs, because currentWeek looks
// at both.
Status readStatus(const LeagueSetUp& setUp) {
  const LeaguePaths& paths = setUp.paths;
  Status status;
  if (const std::optional<std::string> text =
          readSmall(paths.root(), "sequence", kMostSmallFileBytes, status.problems)) {
    // writePendingSnapshot ends the number with a line end; splitting into words drops it.
    // Anything but exactly one word is refused.
    const std::vector<std::string_view> w = words(*text);
    status.sequence = w.size() == 1 ? number(w[0]) : std::nullopt;
    if (!status.sequence) status.problems.push_back(paths.sequence() + " holds no number");
  }
  readPending(paths, status);
  readSent(paths, status);
  // When loading throws, the tables stay empty and the counts, the log and the merge are still
  // read.
  try {
    status.tables = loadBoardTables(setUp, &status.problems);
  } catch (const quorel::RunError& error) {
    status.problems.push_back(paths.tables() + " does not read: " + error.what());
  }
  status.late = filesIn(paths.late(), status.problems);
  status.bad = filesIn(paths.bad(), status.problems);
  status.held = filesIn(paths.held(), status.problems);
  readSkew(paths, status);
  // Only the hub merges, so on any other board the merged map stays empty.
  if (setUp.config.role == LeagueRole::kHub) readMerged(setUp, status);
  return status;
}

// "3 h 2 min", "45 s", "2 d 4 h".
std::string durationText(int64_t ms) {
  const bool negative = ms < 0;
  // Whole seconds, rounded down: 59,999 ms is "59 s". From an hour up two units are shown and the
  // rest is dropped: 10,920 s is "3 h 2 min", and 187,200 s is "2 d 4 h".
  int64_t s = (negative ? -ms : ms) / 1000;
  std::string out;
  if (s < 60) {
    out = std::to_string(s) + " s";
  } else if (s < 3600) {
    out = std::to_string(s / 60) + " min";
  } else if (s < 86400) {
    out = std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
  } else {
    out = std::to_string(s / 86400) + " d " + std::to_string(s % 86400 / 3600) + " h";
  }
  return out;
}

// Subtracts the earlier time from the later, so durationText gets no negative value. A time ahead
// of nowMs can come from another machine's clock, as a table's version does; equal times read "0 s
// ago".
std::string agoText(int64_t atMs, int64_t nowMs) {
  if (atMs > nowMs) return durationText(atMs - nowMs) + " ahead of this clock";
  return durationText(nowMs - atMs) + " ago";
}

// The text and the JSON both print this word, so a change here reaches programs that read the
// JSON.
const char* roleText(LeagueRole role) {
  return role == LeagueRole::kHub ? "hub" : "board";
}

const char* stateText(TableState state) {
  return state == TableState::kFinal ? "final" : "open";
}

// A text of a file (a name of league.cfg, a log's words, a path) as the
// sysop's terminal may take it: no control byte.
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Only control bytes are replaced; bytes from 128 up pass, so names in UTF-8 or a code page
    // stay as they are.
    const auto byte = static_cast<unsigned char>(c);
    out += (byte < 32 || byte == 127) ? '?' : c;
  }
  return out;
}

// Each line starts with a label filled to ten columns, so the values line up. Lists with nothing
// in them still get a line that says so.
std::string text(const LeagueSetUp& setUp, const Status& status, int64_t nowMs) {
  const LeagueConfig& config = setUp.config;
  std::string out;
  const auto line = [&out](const std::string& l) { out += l + "\n"; };
  line("league    " + config.league + ", " + roleText(config.role) + ", board " +
       std::to_string(config.board) + " at " + formatFtnAddress(config.address));
  const std::optional<WeekId> week = currentWeek(status);
  line("week      " + (week ? weekIdText(*week) : std::string("none yet: no snapshot, no table")));
  line("sequence  " + (status.sequence ? std::to_string(*status.sequence)
                                       : std::string("none yet: no save since the league began")));

  if (status.pending.empty()) line("pending   nothing");
  for (const PendingSnapshot& p : status.pending)
    line("pending   " + weekIdText(p.week) + " sequence " + std::to_string(p.sequence) +
         ", written " + utcText(p.writtenMs) + " UTC (" + agoText(p.writtenMs, nowMs) + ")");
  if (status.sent.empty()) line("sent      nothing yet");
  for (const SentLine& s : status.sent)
    line("sent      " + weekIdText(s.week) + " sequence " + std::to_string(s.sequence) + " at " +
         utcText(s.sentMs) + " UTC (" + agoText(s.sentMs, nowMs) + ")");

  // One receipt line for each pending snapshot, against the table of that same week, which need
  // not be the newest table.
  for (const PendingSnapshot& p : status.pending) {
    const LeagueTable* table = tableOf(status, p.week);
    // -1: the table has no receipt for this board.
    const int64_t receipt = table ? receiptOf(*table, config.board).value_or(-1) : -1;
    const std::string ours = "this board's sequence " + std::to_string(p.sequence);
    std::string says = "receipt   " + weekIdText(p.week) + ": ";
    if (!table) {
      says += "no table of the week from the hub yet; " + ours;
    } else if (receipt < 0) {
      says += "the hub's table has nothing of this board; " + ours;
    } else {
      // A week's snapshot is replaced under a higher sequence at each save. With 1798848000456
      // pending, a receipt of 1798848000123 means the hub holds an older one, hence "behind"; an
      // equal or higher receipt covers it.
      says += "the hub has " + std::to_string(receipt) + ", " + ours +
              (receipt >= p.sequence ? ": acknowledged" : ": behind, sent again by send");
    }
    line(says);
  }

  if (const LeagueTable* table = latestTable(status.tables)) {
    // The version doubles as the time the table was made, in Unix ms, so one field gives the
    // number, the date and the age. This is the newest table, perhaps of an older week than the
    // "week" line names.
    line("table     " + weekIdText(table->week) + " version " + std::to_string(table->version) +
         " (" + stateText(table->state) + "), " + utcText(table->version) + " UTC, " +
         agoText(table->version, nowMs) + ", " + std::to_string(table->standings.size()) +
         (table->standings.size() == 1 ? " player" : " players"));
  } else {
    line("table     none from the hub yet");
  }
  // Counted in the folders, while the skew below comes from the log, so the two held counts can
  // differ.
  line("packets   " + std::to_string(status.late) + " late, " + std::to_string(status.bad) +
       " bad, " + std::to_string(status.held) + " held");
  const Skew& skew = status.skew;
  if (skew.count == 0) {
    line("skew      none seen");
  } else {
    line("skew      " + std::to_string(skew.count) + " held in the log, largest " +
         std::to_string(skew.largestMs) + " ms, last " + std::to_string(skew.lastMs) +
         " ms at " + printable(skew.lastAt));
  }
  if (config.role == LeagueRole::kHub) {
    line("members   last sequence merged, from " +
         (status.mergedFrom.empty() ? std::string("nothing yet: no merge, no table")
                                    : status.mergedFrom));
    for (const LeagueMember& m : config.members) {
      // Looked up with find, so that a member without a merge reads "nothing merged" instead of 0.
      const auto found = status.merged.find(m.number);
      const std::optional<int64_t> merged =
          found == status.merged.end() ? std::nullopt : std::optional(found->second);
      line("  " + std::to_string(m.number) + " " + formatFtnAddress(m.address) + " \"" +
           printable(m.name) + "\": " + (merged ? std::to_string(*merged) : "nothing merged"));
    }
  }
  return out;
}

// ---- JSON ------------------------------------------------------------------

// The length of the UTF-8 character at the start of `text`, or 0 when it
// is none (a stray byte, an overlong or cut form).
size_t utf8Length(std::string_view text) {
  // The cast matters where char is signed: bytes from 128 up would compare as negative numbers.
  // text must not be empty, since the first byte is read at once.
  const auto b = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = b(0);
  const size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  // Comes before the loop, so a character cut off at the end of the text is refused without
  // reading past it.
  if (n == 0 || n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  // Some second bytes are ruled out by the first. E0 9F BF would spell U+07FF, which fits in two
  // bytes; ED A0 80 would be the surrogate U+D800; F0 below 90 is overlong again; F4 from 90 up
  // lies beyond U+10FFFF.
  if (n == 3 && lead == 0xE0 && b(1) < 0xA0) return 0;
  if (n == 3 && lead == 0xED && b(1) >= 0xA0) return 0;
  if (n == 4 && lead == 0xF0 && b(1) < 0x90) return 0;
  if (n == 4 && lead == 0xF4 && b(1) >= 0x90) return 0;
  return n;
}

// A JSON string of UTF-8 text: quotes, backslashes and control bytes
// escaped, a byte that is no UTF-8 (a path may hold any) as U+FFFD.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) {
      const size_t n = utf8Length(text.substr(i));
      out += n ? std::string(text.substr(i, n)) : std::string("\xEF\xBF\xBD");
      // A refused byte is skipped alone, so reading picks up at the very next one: C3 28 becomes
      // U+FFFD followed by "(".
      i += n ? n : 1;
      continue;
    }
    ++i;
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (byte < 32 || byte == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A missing value becomes null, so a reader can tell it from 0.
std::string jsonNumber(std::optional<int64_t> n) {
  return n ? std::to_string(*n) : "null";
}

// Builds one object by hand, the keys in a fixed order, each after the first bringing its own
// comma in front. Texts have to go through jsonString, or a quote in a name would break the
// object.
std::string json(const LeagueSetUp& setUp, const Status& status, int64_t nowMs) {
  const LeagueConfig& config = setUp.config;
  const std::optional<WeekId> week = currentWeek(status);
  std::string out = "{";
  out += "\"league\":" + jsonString(config.league);
  out += ",\"role\":" + jsonString(roleText(config.role));
  out += ",\"board\":" + std::to_string(config.board);
  out += ",\"address\":" + jsonString(formatFtnAddress(config.address));
  out += ",\"nowMs\":" + std::to_string(nowMs);
  out += ",\"week\":" + (week ? jsonString(weekIdText(*week)) : "null");
  out += ",\"sequence\":" + jsonNumber(status.sequence);

  out += ",\"pending\":[";
  for (size_t i = 0; i < status.pending.size(); ++i) {
    const PendingSnapshot& p = status.pending[i];
    const LeagueTable* table = tableOf(status, p.week);
    // null both when there is no table of the week and when the table has no receipt for this
    // board; acknowledged is false in both cases.
    const std::optional<int64_t> receipt =
        table ? receiptOf(*table, config.board) : std::nullopt;
    // The std::string is needed: without it the + would try to add two char pointers, which does
    // not compile. The comma goes before every element but the first.
    out += (i ? "," : "") + std::string("{\"week\":") + jsonString(weekIdText(p.week)) +
           ",\"sequence\":" + std::to_string(p.sequence) +
           ",\"writtenMs\":" + std::to_string(p.writtenMs) + ",\"hubReceipt\":" +
           jsonNumber(receipt) + ",\"acknowledged\":" +
           (receipt && *receipt >= p.sequence ? "true" : "false") + "}";
  }
  out += "]";

  out += ",\"sent\":[";
  for (size_t i = 0; i < status.sent.size(); ++i) {
    const SentLine& s = status.sent[i];
    out += (i ? "," : "") + std::string("{\"week\":") + jsonString(weekIdText(s.week)) +
           ",\"sequence\":" + std::to_string(s.sequence) +
           ",\"sentMs\":" + std::to_string(s.sentMs) + "}";
  }
  out += "]";

  const LeagueTable* table = latestTable(status.tables);
  if (table) {
    // ageMs goes below 0 when the hub's clock is ahead of nowMs; the text form says "ahead of this
    // clock" instead.
    out += ",\"table\":{\"week\":" + jsonString(weekIdText(table->week)) +
           ",\"version\":" + std::to_string(table->version) +
           ",\"state\":" + jsonString(stateText(table->state)) +
           ",\"ageMs\":" + std::to_string(nowMs - table->version) +
           ",\"players\":" + std::to_string(table->standings.size()) + "}";
  } else {
    out += ",\"table\":null";
  }
  out += ",\"late\":" + std::to_string(status.late);
  out += ",\"bad\":" + std::to_string(status.bad);
  out += ",\"held\":" + std::to_string(status.held);
  const Skew& skew = status.skew;
  // With no skew seen the values are null, not the zeros that the struct starts with.
  out += ",\"skew\":{\"seen\":" + std::to_string(skew.count) + ",\"largestMs\":" +
         (skew.count ? std::to_string(skew.largestMs) : "null") +
         ",\"lastMs\":" + (skew.count ? std::to_string(skew.lastMs) : "null") +
         ",\"lastAt\":" + (skew.count ? jsonString(skew.lastAt) : "null") + "}";

  out += ",\"mergedFrom\":" + (status.mergedFrom.empty() ? "null" : jsonString(status.mergedFrom));
  out += ",\"members\":[";
  // A board that is not the hub still gets the key, with an empty list, so the object has the same
  // keys for either role.
  if (config.role == LeagueRole::kHub) {
    for (size_t i = 0; i < config.members.size(); ++i) {
      const LeagueMember& m = config.members[i];
      const auto found = status.merged.find(m.number);
      const std::optional<int64_t> merged =
          found == status.merged.end() ? std::nullopt : std::optional(found->second);
      out += (i ? "," : "") + std::string("{\"board\":") + std::to_string(m.number) +
             ",\"address\":" + jsonString(formatFtnAddress(m.address)) +
             ",\"name\":" + jsonString(m.name) + ",\"merged\":" + jsonNumber(merged) + "}";
    }
  }
  out += "]";

  out += ",\"problems\":[";
  for (size_t i = 0; i < status.problems.size(); ++i)
    out += (i ? "," : "") + jsonString(status.problems[i]);
  out += "]}\n";
  return out;
}

}  // namespace

// Reads the folder once and formats with the caller's nowMs, so all ages in one report refer to
// the same moment. Problems go to err in both forms, and the JSON lists them too; beyond out and
// err no field of the outcome is set here.
LeagueOutcome leagueStatus(const LeagueSetUp& setUp, int64_t nowMs, bool asJson) {
  const Status status = readStatus(setUp);
  LeagueOutcome outcome;
  outcome.out = asJson ? json(setUp, status, nowMs) : text(setUp, status, nowMs);
  // A problem may quote a path or a line of a file; printable turns a line break in it into '?',
  // so each problem stays on one line.
  for (const std::string& problem : status.problems)
    outcome.err += "vexlot league status: " + printable(problem) + "\n";
  return outcome;
}

}  // namespace vexlot
