/*
 * Writes league packets as signed lines of text and reads them back strictly. Encoding builds the
 * body, signs exactly those bytes and adds the signature as the last line. Decoding goes by size,
 * form, league, sender's key and signature, in that order, and hands out the packet only when the
 * last has passed. The writers and readers below mirror each other line by line, so a change to
 * the order or fields of one must be made in the other.
 */
#include "game/league/league_packet.h"

#include <cmath>

namespace vexlot {

namespace {

// The reader compares the whole first line with these, so a packet with another number or kind in
// its header is refused before any field is read.
constexpr std::string_view kSnapshotHeader = "vexlot-league 1 snapshot";
constexpr std::string_view kTableHeader = "vexlot-league 1 table";
// Carries its own blank for the writer; the reader asks for "signature" without one, as expect()
// adds it.
constexpr std::string_view kSignatureWord = "signature ";

bool isControl(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

// A quote inside the name needs no escaping: the name ends its line, and the reader strips just
// the first and last quote. packetName() turns control bytes into '?', so a LF in a name cannot
// start a new line.
void appendName(std::string& out, std::string_view name) {
  out += '"';
  out += packetName(name);
  out += "\"\n";
}

std::string body(const Snapshot& s) {
  std::string out;
  // A rough guess that spares reallocations; a longer body simply grows past it.
  out.reserve(128 + s.players.size() * 48);
  out += kSnapshotHeader;
  out += "\nleague " + s.league + "\nweek " + weekIdText(s.week) +
         "\nboard " + std::to_string(s.board) + "\nsequence " + std::to_string(s.sequence) +
         "\nclock " + std::to_string(s.clockMs) + "\n";
  for (const LeaguePlayer& p : s.players) {
    out += "player " + std::to_string(p.bankroll) + " " + std::to_string(p.games) + " ";
    appendName(out, p.name);
  }
  return out;
}

std::string body(const LeagueTable& t) {
  std::string out;
  out.reserve(128 + (t.roster.size() + t.standings.size()) * 48 + t.receipts.size() * 24);
  out += kTableHeader;
  out += "\nleague " + t.league + "\nweek " + weekIdText(t.week) + "\nversion " +
         std::to_string(t.version) + "\nstate " + (t.state == TableState::kFinal ? "final" : "open") +
         "\n";
  // Members, standings, then receipts: readTable() takes the three groups in this order and no
  // other.
  for (const RosterEntry& r : t.roster) {
    out += "member " + std::to_string(r.number) + " " + formatFtnAddress(r.address) + " ";
    appendName(out, r.name);
  }
  for (const Standing& s : t.standings) {
    out += "standing " + std::to_string(s.board) + " " + std::to_string(s.bankroll) + " " +
           std::to_string(s.games) + " ";
    appendName(out, s.name);
  }
  for (const Receipt& r : t.receipts)
    out += "receipt " + std::to_string(r.board) + " " + std::to_string(r.sequence) + "\n";
  return out;
}

// Thrown by LineReader::fail() and row(), and caught in parseLeaguePacket(), which returns the
// text as its reason.
struct Malformed {
  std::string what;
};

// Reads the packet's lines in their one order; any departure throws.
class LineReader {
 public:
  LineReader(std::string_view text, const PacketLimits& limits) : text_(text), limits_(limits) {}

  // The next line, without its LF; a text that does not end in LF is cut.
  std::string_view line() {
    // Raised before anything can fail, so the message names the line being read, counted from 1.
    ++number_;
    if (at_ >= text_.size()) fail("the packet ends early");
    const size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) fail("the packet's last line has no line end");
    lineStart_ = at_;
    const std::string_view l = text_.substr(at_, end - at_);
    at_ = end + 1;
    return l;
  }

  // What follows "word " on the next line.
  std::string_view expect(std::string_view word) {
    const std::string_view l = line();
    if (!startsWith(l, word)) fail("expected \"" + std::string(word) + "\"");
    // Skips the word and its blank. "week " passes with nothing after it, so the caller has to
    // judge an empty rest.
    return l.substr(word.size() + 1);
  }

  // The word a row line starts with, without taking the line.
  bool nextIs(std::string_view word) const {
    // at_ goes no further than the text's size, where substr() gives an empty view and the answer
    // is false.
    return startsWith(text_.substr(at_, word.size() + 1), word);
  }

  // Counted before the row's line is read: it names the line to come.
  void row() {
    // One count for the whole packet: members, standings and receipts of a table share the limit.
    if (++rows_ > limits_.rows)
      throw Malformed{"line " + std::to_string(number_ + 1) + ": more than " +
                      std::to_string(limits_.rows) + " rows"};
  }

  size_t lineStart() const { return lineStart_; }
  bool atEnd() const { return at_ == text_.size(); }

  // A number from 0 to `most`, digits only, no leading zero.
  int64_t number(std::string_view& rest, int64_t most, const char* what) {
    const std::string_view f = field(rest);
    // INT64_MAX has 19 digits, so a longer field cannot be in range.
    bool ok = !f.empty() && f.size() <= 19 && (f.size() == 1 || f[0] != '0');
    int64_t value = 0;
    for (size_t i = 0; ok && i < f.size(); ++i) {
      ok = f[i] >= '0' && f[i] <= '9';
      const int64_t digit = f[i] - '0';
      // Tests the next value against `most` before it is computed, so nothing overflows. With
      // 65535 as the most and 6553 read so far, a digit 5 gives (65535 - 5) / 10 = 6553 and
      // passes; a digit 6 gives 6552 and fails.
      ok = ok && value <= (most - digit) / 10;
      if (ok) value = value * 10 + digit;
    }
    if (!ok) fail(std::string(what) + " is not a number from 0 to " + std::to_string(most));
    return value;
  }

  int32_t board(std::string_view& rest) {
    const int64_t n = number(rest, 65535, "the board");
    if (n == 0) fail("board 0 is no board");
    return static_cast<int32_t>(n);
  }

  // One field up to the next blank; the blank is taken.
  std::string_view field(std::string_view& rest) {
    const size_t blank = rest.find(' ');
    // A blank ends a field only when another follows it.
    if (blank != std::string_view::npos && blank + 1 == rest.size()) fail("a blank at the line's end");
    const std::string_view f = rest.substr(0, blank);
    // "12 34" yields "12" and leaves "34". Two blanks in a row yield an empty field, which
    // number() refuses, so numbers are parted by exactly one blank.
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    return f;
  }

  // The line's last field: a name in double quotes.
  std::string name(std::string_view rest) {
    // The closing quote must be the line's last byte, so rows that end in a name need no done()
    // after it.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') fail("a name is not in quotes");
    const std::string_view n = rest.substr(1, rest.size() - 2);
    if (n.size() > limits_.nameBytes)
      fail("a name is longer than " + std::to_string(limits_.nameBytes) + " bytes");
    for (const char c : n)
      if (isControl(c)) fail("a name holds a control byte");
    return std::string(n);
  }

  void done(std::string_view rest) {
    // For lines that end in a number: number() has taken the last field, and whatever is left is
    // one too many.
    if (!rest.empty()) fail("more fields than the line has");
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw Malformed{"line " + std::to_string(number_) + ": " + what};
  }

 private:
  static bool startsWith(std::string_view l, std::string_view word) {
    // The blank after the word is part of the match, so "players 5" is no "player" line. The size
    // test comes first to keep l[word.size()] inside the line.
    return l.size() > word.size() && l.substr(0, word.size()) == word && l[word.size()] == ' ';
  }

  std::string_view text_;
  const PacketLimits& limits_;
  // Where the next line starts, just past the last LF taken.
  size_t at_ = 0;
  // Where the line last read starts. After the signature line this is also the length of the
  // signed bytes.
  size_t lineStart_ = 0;
  size_t number_ = 0;
  size_t rows_ = 0;
};

std::string leagueOf(LineReader& in) {
  const std::string_view league = in.expect("league");
  // The same rule league.cfg's name keeps: one word, no path.
  bool ok = !league.empty() && league.size() <= 40 && league.front() != '.';
  for (const char c : league)
    ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '-' || c == '_');
  if (!ok) in.fail("the league's name is not one word of letters, digits, '.', '-', '_'");
  return std::string(league);
}

WeekId weekOf(LineReader& in) {
  const auto week = parseWeekId(in.expect("week"));
  // fail() does not return, so the week is dereferenced only when there is one.
  if (!week) in.fail("the week is not a week id like 2027-W01");
  return *week;
}

Snapshot readSnapshot(LineReader& in) {
  Snapshot s;
  s.league = leagueOf(in);
  s.week = weekOf(in);
  std::string_view rest = in.expect("board");
  s.board = in.board(rest);
  in.done(rest);
  rest = in.expect("sequence");
  s.sequence = in.number(rest, INT64_MAX, "the sequence");
  in.done(rest);
  rest = in.expect("clock");
  s.clockMs = in.number(rest, INT64_MAX, "the clock");
  in.done(rest);
  // No players at all is a valid snapshot. The first line of another kind ends the loop, and
  // parseLeaguePacket() then insists that it is the signature.
  while (in.nextIs("player")) {
    in.row();
    rest = in.expect("player");
    LeaguePlayer p;
    p.bankroll = in.number(rest, kMostBankroll, "the bankroll");
    p.games = static_cast<int32_t>(in.number(rest, kMostGames, "the games"));
    p.name = in.name(rest);
    s.players.push_back(std::move(p));
  }
  return s;
}

LeagueTable readTable(LineReader& in) {
  LeagueTable t;
  t.league = leagueOf(in);
  t.week = weekOf(in);
  std::string_view rest = in.expect("version");
  t.version = in.number(rest, INT64_MAX, "the version");
  in.done(rest);
  const std::string_view state = in.expect("state");
  // The whole rest of the line is compared, so a trailing blank or a further field fails here
  // without done().
  if (state == "open") t.state = TableState::kOpen;
  else if (state == "final") t.state = TableState::kFinal;
  else in.fail("the state is neither open nor final");
  while (in.nextIs("member")) {
    in.row();
    rest = in.expect("member");
    RosterEntry r;
    r.number = in.board(rest);
    const std::string_view addressText = in.field(rest);
    const auto address = parseFtnAddress(addressText);
    // In its one spelling: "1:1/1", never "1:1/1.0".
    if (!address || formatFtnAddress(*address) != addressText)
      in.fail("the member's address is not zone:net/node");
    r.address = *address;
    r.name = in.name(rest);
    t.roster.push_back(std::move(r));
  }
  // A member line after the first standing matches none of the loops left, and is refused when the
  // signature is expected in its place.
  while (in.nextIs("standing")) {
    in.row();
    rest = in.expect("standing");
    Standing s;
    s.board = in.board(rest);
    s.bankroll = in.number(rest, kMostBankroll, "the bankroll");
    s.games = static_cast<int32_t>(in.number(rest, kMostGames, "the games"));
    s.name = in.name(rest);
    t.standings.push_back(std::move(s));
  }
  while (in.nextIs("receipt")) {
    in.row();
    rest = in.expect("receipt");
    Receipt r;
    r.board = in.board(rest);
    r.sequence = in.number(rest, INT64_MAX, "the sequence");
    in.done(rest);
    t.receipts.push_back(r);
  }
  return t;
}

}  // namespace

std::string packetName(std::string_view name, size_t nameBytes) {
  std::string out(name.substr(0, nameBytes));
  // Replaced one for one, so the name stays within `nameBytes`.
  for (char& c : out)
    if (isControl(c)) c = '?';
  return out;
}

int64_t packetBankroll(double bankroll) {
  if (!(bankroll > 0)) return 0;  // NaN too
  // The cap comes before the rounding, because llround() gives no defined value for a number
  // beyond its range. Below the cap halves round away from zero: 2.5 becomes 3, and 0.4 becomes 0.
  if (bankroll >= static_cast<double>(kMostBankroll)) return kMostBankroll;
  return std::llround(bankroll);
}

std::string encodeLeaguePacket(const LeaguePacket& packet, const SecretKey& key) {
  std::string text = std::visit([](const auto& p) { return body(p); }, packet);
  // Covers the header to the last row, with that row's LF; the signature line added below is
  // outside it.
  const Signature signature = sign(text, key);
  text += kSignatureWord;
  text += signatureText(signature);
  text += '\n';
  return text;
}

std::variant<ParsedPacket, std::string> parseLeaguePacket(std::string_view bytes,
                                                          const PacketLimits& limits) {
  if (bytes.size() > limits.bytes)
    return "the packet has " + std::to_string(bytes.size()) + " bytes, more than " +
           std::to_string(limits.bytes);
  LineReader in(bytes, limits);
  try {
    const std::string_view header = in.line();
    LeaguePacket packet;
    if (header == kSnapshotHeader) packet = readSnapshot(in);
    else if (header == kTableHeader) packet = readTable(in);
    else in.fail("not a Vexlot league packet");
    const auto signature = parseSignature(in.expect("signature"));
    if (!signature) in.fail("the signature is not 64 bytes in base64");
    // The signature line must close the packet, as bytes after it would be covered by no
    // signature.
    if (!in.atEnd()) in.fail("bytes follow the signature");
    // The signed bytes are cut from the input as it came, not encoded again, so the check runs on
    // exactly what was received.
    return ParsedPacket{std::move(packet), bytes.substr(0, in.lineStart()), *signature};
  } catch (const Malformed& m) {
    return m.what;
  }
}

DecodedPacket decodeLeaguePacket(std::string_view bytes, std::string_view league,
                                 const KeyLookup& keys, const PacketLimits& limits) {
  // parseLeaguePacket() makes the same test but gives only a text; asking here first lets the
  // caller tell kTooBig from kMalformed.
  if (bytes.size() > limits.bytes) {
    return {std::nullopt, Refusal::kTooBig,
            "the packet has " + std::to_string(bytes.size()) + " bytes, more than " +
                std::to_string(limits.bytes)};
  }
  // The fields are read before the signature is checked, since the league, kind and board in them
  // say which key to use. Until verify() passes they are just the packet's own claims.
  auto parsed = parseLeaguePacket(bytes, limits);
  if (auto* reason = std::get_if<std::string>(&parsed))
    return {std::nullopt, Refusal::kMalformed, std::move(*reason)};
  ParsedPacket& p = std::get<ParsedPacket>(parsed);
  const auto* snapshot = std::get_if<Snapshot>(&p.packet);
  const std::string& itsLeague = snapshot ? snapshot->league : std::get<LeagueTable>(p.packet).league;
  // Settled before the key lookup, which is therefore asked only about packets of this league.
  if (itsLeague != league)
    return {std::nullopt, Refusal::kOtherLeague,
            "the packet is of league " + itsLeague + ", not " + std::string(league)};
  const PacketKind kind = snapshot ? PacketKind::kSnapshot : PacketKind::kTable;
  // A table names no sending board, so 0 goes to the lookup. It cannot be mistaken for a
  // snapshot's board, as the reader refuses board 0.
  const int32_t board = snapshot ? snapshot->board : 0;
  const std::optional<PublicKey> key = keys(kind, board);
  if (!key) {
    return {std::nullopt, Refusal::kUnknownSender,
            snapshot ? "board " + std::to_string(board) + " is not in the roster"
                     : std::string("no key of the hub to check a table with")};
  }
  if (!verify(p.signedBytes, p.signature, *key))
    return {std::nullopt, Refusal::kBadSignature,
            snapshot ? "the signature is not board " + std::to_string(board) + "'s"
                     : std::string("the signature is not the hub's")};
  // kMalformed merely fills the field here: success is told by the packet being present, not by
  // the refusal's value.
  return {std::move(p.packet), Refusal::kMalformed, {}};
}

}  // namespace vexlot
