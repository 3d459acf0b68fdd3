// The league's packets: their exact text, read back, and every way a
// packet from another board is refused.
#include "game/league/league_packet.h"

#include <gtest/gtest.h>

namespace vexlot {
namespace {

// A seed of one repeated byte gives the same key pair on each run, and a different byte gives a
// different pair.
KeyPair pairOf(uint8_t fill) {
  std::array<uint8_t, 32> seed{};
  seed.fill(fill);
  return keyPairFromSeed(seed);
}

KeyPair board2() {
  return pairOf(2);
}
KeyPair hub() {
  return pairOf(1);
}

// The roster of the tests: board 2 signs snapshots, the hub tables.
std::optional<PublicKey> rosterKeys(PacketKind kind, int32_t board) {
  // A table has one rightful signer, the hub, so the board number is not looked at for this kind.
  // For a snapshot the board named in the packet picks the key, and an empty answer makes the
  // decoder refuse the sender as unknown.
  if (kind == PacketKind::kTable) return hub().publicKey;
  if (board == 2) return board2().publicKey;
  return std::nullopt;
}

// Bo's bankroll of 0 is the lowest a packet can carry and has to read back like any other.
Snapshot snapshot() {
  return {.league = "demo",
          .week = {2027, 1},
          .board = 2,
          .sequence = 1799020800123,
          .clockMs = 1799020800123,
          .players = {{"Ada Lovelace", 1250000, 3}, {"Bo", 0, 7}}};
}

// The quotes inside the second board's name are there on purpose: they are written without an
// escape, and the reader must still find where the name ends.
LeagueTable table() {
  return {.league = "demo",
          .week = {2027, 1},
          .version = 1799020800456,
          .state = TableState::kFinal,
          .roster = {{1, {1, 1, 1, 0}, "Hub Board"}, {2, {1, 1, 2, 0}, "Second \"2\" Board"}},
          .standings = {{"Ada Lovelace", 2, 1250000, 3}, {"Cy", 1, 600000, 1}},
          .receipts = {{1, 1799020800001}, {2, 1799020800123}}};
}

// The text before the signature line.
std::string body(const std::string& packet) {
  // The search runs from the end, so the cut falls at the signature line even if a name further up
  // holds the same word.
  return packet.substr(0, packet.rfind("signature "));
}

DecodedPacket decode(std::string_view bytes, const PacketLimits& limits = {}) {
  return decodeLeaguePacket(bytes, "demo", rosterKeys, limits);
}

TEST(LeaguePacket, ASnapshotIsWrittenLineByLineAndReadsBack) {
  const std::string text = encodeLeaguePacket(snapshot(), board2().secretKey);
  EXPECT_EQ(body(text),
            "vexlot-league 1 snapshot\n"
            "league demo\n"
            "week 2027-W01\n"
            "board 2\n"
            "sequence 1799020800123\n"
            "clock 1799020800123\n"
            "player 1250000 3 \"Ada Lovelace\"\n"
            "player 0 7 \"Bo\"\n");
  const std::string last = text.substr(body(text).size());
  // The signature covers the exact bytes above its own line. Signing them again here and comparing
  // the text relies on one key and one text giving one signature.
  EXPECT_EQ(last, "signature " + signatureText(sign(body(text), board2().secretKey)) + "\n");
  const DecodedPacket d = decode(text);
  // The reason is printed when decoding fails, and the test stops here because the next line reads
  // the packet.
  ASSERT_TRUE(d.packet) << d.reason;
  EXPECT_EQ(std::get<Snapshot>(*d.packet), snapshot());
}

TEST(LeaguePacket, ATableIsWrittenLineByLineAndReadsBack) {
  const std::string text = encodeLeaguePacket(table(), hub().secretKey);
  // The rows come in a fixed order: members, standings, receipts. An address whose point is 0 is
  // written without it, so {1, 1, 1, 0} becomes 1:1/1.
  EXPECT_EQ(body(text),
            "vexlot-league 1 table\n"
            "league demo\n"
            "week 2027-W01\n"
            "version 1799020800456\n"
            "state final\n"
            "member 1 1:1/1 \"Hub Board\"\n"
            "member 2 1:1/2 \"Second \"2\" Board\"\n"
            "standing 2 1250000 3 \"Ada Lovelace\"\n"
            "standing 1 600000 1 \"Cy\"\n"
            "receipt 1 1799020800001\n"
            "receipt 2 1799020800123\n");
  const DecodedPacket d = decode(text);
  ASSERT_TRUE(d.packet) << d.reason;
  EXPECT_EQ(std::get<LeagueTable>(*d.packet), table());
  // An empty week, open, reads back too.
  LeagueTable empty;
  empty.league = "demo";
  // 2026 begins on a Thursday and so has a week 53, the highest week number there is; 2027 has
  // none, and its W53 is refused further down.
  empty.week = {2026, 53};
  empty.version = 1;
  const DecodedPacket e = decode(encodeLeaguePacket(empty, hub().secretKey));
  ASSERT_TRUE(e.packet) << e.reason;
  EXPECT_EQ(std::get<LeagueTable>(*e.packet), empty);
}

TEST(LeaguePacket, EveryByteFlippedIsRefused) {
  for (const std::string& text : {encodeLeaguePacket(snapshot(), board2().secretKey),
                                  encodeLeaguePacket(table(), hub().secretKey)}) {
    for (size_t at = 0; at < text.size(); ++at) {
      // Some flips leave a line well formed, and then the signature has to catch them: 0x01 turns
      // the digit 2 into 3, 0x20 changes a letter's case, and 0x80 turns a letter in a name into a
      // high byte, which names may hold.
      for (const uint8_t bit : {0x01, 0x20, 0x80}) {
        std::string flipped = text;
        flipped[at] = static_cast<char>(flipped[at] ^ bit);
        const DecodedPacket d = decode(flipped);
        // No particular refusal is expected, since it depends on where the flipped byte falls: in
        // the layout, in the sender or in the signature.
        ASSERT_FALSE(d.packet) << "byte " << at << " bit " << int(bit);
      }
    }
  }
}

TEST(LeaguePacket, RefusesPacketsNotSignedByTheirSender) {
  struct Case {
    const char* name;
    std::string text;
    Refusal refusal;
    const char* reason;
  };
  // This one is signed with board 2's key but names board 3. With no key on the roster for board
  // 3, the answer is an unknown sender and not a bad signature.
  Snapshot stranger = snapshot();
  stranger.board = 3;
  // The signature is board 2's own and matches, so the league's name alone is the ground for
  // refusing it.
  Snapshot elsewhere = snapshot();
  elsewhere.league = "other";
  const Case cases[] = {
      {"a snapshot signed by another key", encodeLeaguePacket(snapshot(), hub().secretKey),
       Refusal::kBadSignature, "the signature is not board 2's"},
      {"a table not signed by the hub", encodeLeaguePacket(table(), board2().secretKey),
       Refusal::kBadSignature, "the signature is not the hub's"},
      {"a board not in the roster", encodeLeaguePacket(stranger, board2().secretKey),
       Refusal::kUnknownSender, "board 3 is not in the roster"},
      {"another league", encodeLeaguePacket(elsewhere, board2().secretKey), Refusal::kOtherLeague,
       "the packet is of league other, not demo"},
      // The signature of a packet grafted onto another's lines.
      {"a signature moved", body(encodeLeaguePacket(table(), hub().secretKey)) +
                                encodeLeaguePacket(snapshot(), board2().secretKey)
                                    .substr(body(encodeLeaguePacket(snapshot(), board2().secretKey)).size()),
       Refusal::kBadSignature, "the signature is not the hub's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPacket d = decode(c.text);
    EXPECT_FALSE(d.packet);
    EXPECT_EQ(d.refusal, c.refusal);
    EXPECT_EQ(d.reason, c.reason);
  }
}

// A packet whose lines are `lines`, signed by board 2.
std::string signedLines(const std::string& lines) {
  return lines + "signature " + signatureText(sign(lines, board2().secretKey)) + "\n";
}

std::string head() {
  return "vexlot-league 1 snapshot\nleague demo\nweek 2027-W01\nboard 2\nsequence 5\nclock 5\n";
}

TEST(LeaguePacket, ReadsOnlyTheOneSpellingOfEachLine) {
  struct Case {
    const char* name;
    std::string lines;
    const char* reason;
  };
  // The number cases sit one past their limits: 10^18 for a bankroll, 10^9 for games, 2^63 for a
  // sequence. With two blanks the games field between them is empty, so it is the games that are
  // refused. A CR stands after the closing quote, so the name no longer ends in one. 1:1/1.0 means
  // the same address as 1:1/1, but a second spelling would let one table have two texts.
  const Case cases[] = {
      {"a leading zero", head() + "player 0100 3 \"Ada\"\n", "line 7: the bankroll is not a number from 0 to 999999999999999999"},
      {"a sign", head() + "player +100 3 \"Ada\"\n", "line 7: the bankroll is not a number from 0 to 999999999999999999"},
      {"a negative bankroll", head() + "player -1 3 \"Ada\"\n", "line 7: the bankroll is not a number from 0 to 999999999999999999"},
      {"a bankroll too big", head() + "player 1000000000000000000 3 \"Ada\"\n", "line 7: the bankroll is not a number from 0 to 999999999999999999"},
      {"games too many", head() + "player 1 1000000000 \"Ada\"\n", "line 7: the games is not a number from 0 to 999999999"},
      {"a sequence past 64 bits",
       "vexlot-league 1 snapshot\nleague demo\nweek 2027-W01\nboard 2\nsequence 9223372036854775808\nclock 5\n",
       "line 5: the sequence is not a number from 0 to 9223372036854775807"},
      {"two blanks", head() + "player 1  3 \"Ada\"\n", "line 7: the games is not a number from 0 to 999999999"},
      {"a blank at the line's end",
       "vexlot-league 1 snapshot\nleague demo\nweek 2027-W01\nboard 2\nsequence 5 \n",
       "line 5: a blank at the line's end"},
      {"a CR before the LF", head() + "player 1 3 \"Ada\"\r\n", "line 7: a name is not in quotes"},
      {"a name without quotes", head() + "player 1 3 Ada\n", "line 7: a name is not in quotes"},
      {"an escape in a name", head() + "player 1 3 \"\x1b[2JAda\"\n", "line 7: a name holds a control byte"},
      {"a DEL in a name", head() + "player 1 3 \"Ad\x7f\"\n", "line 7: a name holds a control byte"},
      {"a name of 41 bytes", head() + "player 1 3 \"" + std::string(41, 'a') + "\"\n",
       "line 7: a name is longer than 40 bytes"},
      {"board 0", "vexlot-league 1 snapshot\nleague demo\nweek 2027-W01\nboard 0\n", "line 4: board 0 is no board"},
      {"a week that is none", "vexlot-league 1 snapshot\nleague demo\nweek 2027-W53\n",
       "line 3: the week is not a week id like 2027-W01"},
      {"a league that could be a path", "vexlot-league 1 snapshot\nleague ../x\n",
       "line 2: the league's name is not one word of letters, digits, '.', '-', '_'"},
      {"lines out of order", "vexlot-league 1 snapshot\nweek 2027-W01\nleague demo\n",
       "line 2: expected \"league\""},
      {"a line of another kind", head() + "standing 2 1 3 \"Ada\"\n", "line 7: expected \"signature\""},
      {"an address in a second spelling",
       "vexlot-league 1 table\nleague demo\nweek 2027-W01\nversion 1\nstate open\nmember 1 1:1/1.0 \"Hub\"\n",
       "line 6: the member's address is not zone:net/node"},
      {"another version of the format", "vexlot-league 2 snapshot\n", "line 1: not a Vexlot league packet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPacket d = decode(signedLines(c.lines));
    EXPECT_FALSE(d.packet);
    EXPECT_EQ(d.refusal, Refusal::kMalformed);
    EXPECT_EQ(d.reason, c.reason);
  }
  // Cut short, bytes after the signature line, or a last line without its LF.
  EXPECT_EQ(decode(head()).reason, "line 7: the packet ends early");
  const std::string good = signedLines(head());
  // The same head with its signature line is accepted, which shows that a snapshot may have no
  // players and that the refusals around it come from the added or missing bytes.
  EXPECT_TRUE(decode(good).packet);
  EXPECT_EQ(decode(good + "x").reason, "line 7: bytes follow the signature");
  EXPECT_EQ(decode(good + "\n").reason, "line 7: bytes follow the signature");
  EXPECT_EQ(decode(good.substr(0, good.size() - 1)).reason, "line 7: the packet's last line has no line end");
}

PacketLimits limits(size_t bytes, size_t rows) {
  PacketLimits l;
  l.bytes = bytes;
  l.rows = rows;
  return l;
}

TEST(LeaguePacket, KeepsToItsLimits) {
  Snapshot big = snapshot();
  // The eleven rows are equal on purpose: the reader counts rows and does not refuse a name that
  // comes twice.
  big.players.assign(11, {"Ada", 1, 1});
  const std::string text = encodeLeaguePacket(big, board2().secretKey);
  EXPECT_TRUE(decode(text, limits(1 << 20, 11)).packet);
  const DecodedPacket rows = decode(text, limits(1 << 20, 10));
  EXPECT_EQ(rows.reason, "line 17: more than 10 rows");
  // The size limit is inclusive: one byte less than the text refuses it, and exactly its size,
  // checked below, lets it through.
  const DecodedPacket bytes = decode(text, limits(text.size() - 1, 100));
  EXPECT_EQ(bytes.refusal, Refusal::kTooBig);
  EXPECT_EQ(bytes.reason, "the packet has " + std::to_string(text.size()) + " bytes, more than " +
                              std::to_string(text.size() - 1));
  EXPECT_TRUE(decode(text, limits(text.size(), 100)).packet);
  // The defaults the league runs with.
  EXPECT_EQ(PacketLimits{}.bytes, 4u * 1024 * 1024);
  EXPECT_EQ(PacketLimits{}.rows, 100000u);
  EXPECT_EQ(PacketLimits{}.nameBytes, 40u);
}

TEST(LeaguePacket, NamesAndBankrollsGoInAsAPacketCarriesThem) {
  struct NameCase {
    std::string name;
    std::string carried;
  };
  // Each control byte becomes one question mark, so the rest of an escape sequence stays as plain
  // text, and a name is cut at 40 bytes.
  const NameCase names[] = {
      {"Ada", "Ada"},
      {"\x1b[2JAda\x07", "?[2JAda?"},           // never an escape on a bulletin
      {std::string(45, 'x'), std::string(40, 'x')},
      {"Caf\x82 \xdb", "Caf\x82 \xdb"},        // CP437 letters and blocks stay
  };
  for (const NameCase& c : names) EXPECT_EQ(packetName(c.name), c.carried);
  Snapshot s = snapshot();
  s.players = {{"\x1b[2J" + std::string(50, 'x'), 5, 1}};
  // The encoder has to clean the name itself, because the decoder refuses a name with a control
  // byte or more than 40 bytes. Here 4 + 50 bytes are cut to 40, which leaves the four of "?[2J"
  // and 36 of the x's.
  const DecodedPacket d = decode(encodeLeaguePacket(s, board2().secretKey));
  ASSERT_TRUE(d.packet) << d.reason;
  EXPECT_EQ(std::get<Snapshot>(*d.packet).players[0].name, "?[2J" + std::string(36, 'x'));

  struct BankrollCase {
    double bankroll;
    int64_t carried;
  };
  // A fraction is rounded, a debt or NaN becomes 0, and anything too large becomes kMostBankroll.
  // These limits have to be applied before the conversion, since turning NaN or an out-of-range
  // double into an integer is undefined in C++.
  const BankrollCase bankrolls[] = {
      {1250000, 1250000},
      {1250000.6, 1250001},
      {-5, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {1e300, kMostBankroll},
      {std::numeric_limits<double>::infinity(), kMostBankroll},
  };
  for (const BankrollCase& c : bankrolls) EXPECT_EQ(packetBankroll(c.bankroll), c.carried) << c.bankroll;
}

}  // namespace
}  // namespace vexlot
