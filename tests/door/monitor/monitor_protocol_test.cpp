/*
 * Checks the bytes that pass between a node and its watcher: the framed stream, the payloads
 * inside the frames, and the node numbers that appear in socket names. The stream tests feed one
 * reader in two pieces, drain it after each and compare the outcome at every possible cut, so a
 * result that depends on where a read ended shows up. The payload tests encode a value, decode it
 * and compare the fields, then damage a good encoding and expect an empty result. The frame header
 * is also built by hand here, so the reader is tested against fixed bytes and not just against the
 * encoder.
 */
#include "door/monitor/monitor_protocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorel {
namespace {

// Builds the nine bytes before a payload: three of magic, one of version, one of type and four of
// length, low byte first. A length of 8193 (0x2001) goes out as 01 20 00 00. Nothing is checked,
// so the tests can also make headers the reader must refuse.
std::string header(uint8_t version, uint8_t type, uint32_t length) {
  std::string out = "VXM";
  out += static_cast<char>(version);
  out += static_cast<char>(type);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xff);
  return out;
}

struct Read {
  std::vector<MonitorMessage> messages;
  bool failed = false;
  bool partial = false;
};

// The reader comes by reference because unfinished bytes and a failure must carry over to the next
// feed. The two flags are read only after next() has run dry: before that, whole messages could
// still be waiting.
Read readAll(MonitorReader& reader) {
  Read read;
  while (auto message = reader.next()) read.messages.push_back(*message);
  read.failed = reader.failed();
  read.partial = reader.partial();
  return read;
}

// The stream in two reads, cut at `at`, with the reader drained after each.
Read readCut(const std::string& stream, size_t at) {
  // A new reader for each cut, since a failure lasts as long as the reader does.
  MonitorReader reader;
  reader.feed(std::string_view(stream).substr(0, at));
  Read read = readAll(reader);
  reader.feed(std::string_view(stream).substr(at));
  Read rest = readAll(reader);
  read.messages.insert(read.messages.end(), rest.messages.begin(), rest.messages.end());
  // The flags after the second piece replace the first ones. A cut inside a message rightly leaves
  // the first piece partial, and a reader that forgot an early failure would be caught here.
  read.failed = rest.failed;
  read.partial = rest.partial;
  return read;
}

bool sameMessages(const std::vector<MonitorMessage>& a, const std::vector<MonitorMessage>& b) {
  // Comparing the sizes first keeps b[i] in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || a[i].payload != b[i].payload) return false;
  return true;
}

TEST(MonitorReader, MessagesComeOutAsTheyWereSentHoweverTheStreamIsCut) {
  const std::string big(kMaxMonitorPayload, '\xff');
  // The explicit length 2 keeps the leading zero byte; built from the bare literal, the string
  // would end before it and the payload would be empty.
  const std::string stream = encodeMonitorMessage(MonitorType::kAttach, "") +
                             encodeMonitorMessage(MonitorType::kKey, std::string("\0\x3b", 2)) +
                             encodeMonitorMessage(MonitorType::kScreen, big) +
                             encodeMonitorMessage(MonitorType::kKey, "x");
  ASSERT_EQ(stream.substr(0, 9), header(1, 10, 0));
  const std::vector<MonitorMessage> expected = {{MonitorType::kAttach, ""},
                                                {MonitorType::kKey, std::string("\0\x3b", 2)},
                                                {MonitorType::kScreen, big},
                                                {MonitorType::kKey, "x"}};
  // Both ends are included: a cut at 0 or at the full size makes one of the two feeds empty, which
  // must change nothing.
  for (size_t at = 0; at <= stream.size(); ++at) {
    const Read read = readCut(stream, at);
    ASSERT_TRUE(sameMessages(read.messages, expected)) << "cut at " << at;
    ASSERT_FALSE(read.failed);
    ASSERT_FALSE(read.partial);
  }
}

TEST(MonitorReader, HalfAMessageIsPartialUntilItsLastByte) {
  const std::string message = encodeMonitorMessage(MonitorType::kKey, "a");
  MonitorReader reader;
  // The message is nine header bytes and one of payload, so here the header is complete and only
  // the payload is awaited.
  reader.feed(message.substr(0, message.size() - 1));
  EXPECT_FALSE(reader.next());
  EXPECT_TRUE(reader.partial());
  reader.feed(message.substr(message.size() - 1));
  ASSERT_TRUE(reader.next());
  EXPECT_FALSE(reader.partial());
}

TEST(MonitorReader, ABrokenStreamFailsForGoodAtTheSamePlaceHoweverItIsCut) {
  const std::string good = encodeMonitorMessage(MonitorType::kKey, "k");
  struct Case {
    const char* what;
    std::string bad;
  };
  // Each entry breaks one header field and leaves the others valid, except the plain text, which
  // is wrong from its first byte. The oversized lengths come without a payload: they must fail on
  // the header alone, not wait as partial for bytes that never arrive.
  const Case cases[] = {
      {"wrong magic", "VXN" + header(1, 10, 0).substr(3)},
      {"lower-case magic", "vxm" + header(1, 10, 0).substr(3)},
      {"version 2", header(2, 10, 0)},
      {"version 0", header(0, 10, 0)},
      {"unknown type 0", header(1, 0, 0)},
      {"unknown type 4", header(1, 4, 0)},
      {"unknown type 13", header(1, 13, 0)},
      {"length 8193", header(1, 1, kMaxMonitorPayload + 1)},
      {"length 4 GB", header(1, 1, 0xffffffffu)},
      {"text", "GET / HTTP/1.0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    // A message before the break still counts; nothing after it does, not
    // even a good message.
    const std::string stream = good + c.bad + good;
    for (size_t at = 0; at <= stream.size(); ++at) {
      const Read read = readCut(stream, at);
      ASSERT_EQ(read.messages.size(), 1u) << c.what << ", cut at " << at;
      ASSERT_TRUE(read.failed) << c.what << ", cut at " << at;
      ASSERT_FALSE(read.partial) << c.what;
    }
  }
}

// The limit is inclusive; one byte more is among the broken streams above.
TEST(MonitorReader, TheLargestPayloadIsAllowed) {
  MonitorReader reader;
  reader.feed(header(1, 2, kMaxMonitorPayload) + std::string(kMaxMonitorPayload, 'a'));
  const auto message = reader.next();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->payload.size(), kMaxMonitorPayload);
  EXPECT_FALSE(reader.failed());
}

ScreenUpdate::Row row(int number, uint8_t fill) {
  ScreenUpdate::Row out{number, {}};
  // The sum wraps at 256, so a fill of 0xf0 reaches 0 again at index 16. Neighbouring cells
  // differ, and a decoder that is off by a byte gives different cells.
  for (size_t i = 0; i < out.cells.size(); ++i) out.cells[i] = static_cast<uint8_t>(fill + i);
  return out;
}

TEST(ScreenUpdate, RoundTrips) {
  ScreenUpdate none;
  none.cursorRow = 25;
  none.cursorCol = 80;
  none.cursorVisible = false;
  ScreenUpdate some;
  some.cursorRow = 3;
  some.cursorCol = 7;
  some.rows = {row(1, 0), row(12, 0x80), row(25, 0xf0)};
  ScreenUpdate whole;
  // The largest update there is: every row at once must still fit in one message's payload.
  for (int r = 1; r <= kMonitorRows; ++r) whole.rows.push_back(row(r, static_cast<uint8_t>(r)));
  for (const ScreenUpdate& update : {none, some, whole}) {
    const std::string payload = encodeScreenUpdate(update);
    ASSERT_LE(payload.size(), kMaxMonitorPayload);
    const auto back = decodeScreenUpdate(payload);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cursorRow, update.cursorRow);
    EXPECT_EQ(back->cursorCol, update.cursorCol);
    EXPECT_EQ(back->cursorVisible, update.cursorVisible);
    ASSERT_EQ(back->rows.size(), update.rows.size());
    for (size_t i = 0; i < update.rows.size(); ++i) {
      EXPECT_EQ(back->rows[i].number, update.rows[i].number);
      EXPECT_EQ(back->rows[i].cells, update.rows[i].cells);
    }
  }
}

TEST(ScreenUpdate, ABadPayloadDecodesToNothing) {
  ScreenUpdate two;
  two.rows = {row(2, 0), row(5, 0)};
  const std::string good = encodeScreenUpdate(two);
  // Without this, a decoder that refused everything would pass all the cases below.
  ASSERT_TRUE(decodeScreenUpdate(good));
  const auto changed = [&](size_t at, char to) {
    std::string bytes = good;
    bytes[at] = to;
    return bytes;
  };
  struct Case {
    const char* what;
    std::string payload;
  };
  // The offsets follow the payload's layout: cursor row, cursor column, cursor shown, row count,
  // then each row's number before its cells. Byte 4 is thus the first row's number, 2 in the good
  // payload with 5 after it. Setting it to 6 makes the rows fall and 5 repeats one, so the numbers
  // must strictly rise.
  const Case cases[] = {
      {"empty", ""},
      {"short head", good.substr(0, 3)},
      {"cursor row 0", changed(0, 0)},
      {"cursor row 26", changed(0, 26)},
      {"cursor column 0", changed(1, 0)},
      {"cursor column 81", changed(1, 81)},
      {"cursor shown 2", changed(2, 2)},
      {"more rows counted than sent", changed(3, 3)},
      {"fewer rows counted than sent", changed(3, 1)},
      {"a byte short", good.substr(0, good.size() - 1)},
      {"a byte over", good + "x"},
      {"row 0", changed(4, 0)},
      {"row 26", changed(4, 26)},
      {"rows falling", changed(4, 6)},
      {"a row twice", changed(4, 5)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeScreenUpdate(c.payload)) << c.what;
}

TEST(NodeInfo, RoundTrips) {
  // Edge values that must survive: a bankroll of -1, the lowest accepted, one too large for 32
  // bits, negative minutes, an empty name and one of 255 characters.
  const NodeInfo cases[] = {
      {1, "Mabel Quist", 42, -1, 0},
      {250, "", -3, 0, 1},
      {7, std::string(255, 'z'), 0, 9'000'000'000'000LL, 86'400LL * 365},
  };
  for (const auto& info : cases) {
    const auto back = decodeNodeInfo(encodeNodeInfo(info));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->node, info.node);
    EXPECT_EQ(back->caller, info.caller);
    EXPECT_EQ(back->minutesLeft, info.minutesLeft);
    EXPECT_EQ(back->bankroll, info.bankroll);
    EXPECT_EQ(back->secondsOn, info.secondsOn);
  }
}

// The encoder shortens the name and does not refuse it, so the rest of the node's details still
// arrive.
TEST(NodeInfo, ALongNameIsCutToWhatTheFieldHolds) {
  const auto back = decodeNodeInfo(encodeNodeInfo({1, std::string(300, 'n'), 0, -1, 0}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->caller, std::string(255, 'n'));
}

TEST(NodeInfo, ABadPayloadDecodesToNothing) {
  const std::string good = encodeNodeInfo({3, "Ida", 10, 500, 60});
  ASSERT_TRUE(decodeNodeInfo(good));
  // Overwrites a field in a copy of the good payload, low byte first: the node in 4 bytes at 0,
  // the bankroll in 8 at 8, the time on in 8 at 16. Four bytes of 0xff at 0 read back as node -1.
  const auto withLittle = [&](size_t at, uint64_t value, int bytes) {
    std::string out = good;
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
  };
  struct Case {
    const char* what;
    std::string payload;
  };
  const Case cases[] = {
      {"empty", ""},
      {"head cut", good.substr(0, 20)},
      {"name cut", good.substr(0, good.size() - 1)},
      {"a byte over", good + "x"},
      {"negative node", withLittle(0, 0xffffffffu, 4)},
      {"bankroll below -1", withLittle(8, static_cast<uint64_t>(-2), 8)},
      {"negative time on", withLittle(16, static_cast<uint64_t>(-1), 8)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeNodeInfo(c.payload)) << c.what;
}

// The socket's name, the list and `vexlot watch N` agree on every node: a
// name the list takes is the name of the node it lists, and a number the
// watcher takes is a node a door can listen as.
TEST(NodeNumbers, OneRuleForTheNameTheListAndTheArgument) {
  struct Typed {
    const char* text;
    std::optional<int> node;
  };
  // Leading zeros are allowed at any length shown, so the value decides and not the digit count.
  // 4294967297 is 2^32 + 1 and would pass as node 1 if it were cut to 32 bits.
  const Typed typed[] = {
      {"1", 1},      {"0", 0},      {"32767", 32767}, {"007", 7},         {"000000000012", 12},
      {"32768", {}}, {"99999", {}}, {"123456", {}},   {"4294967297", {}}, {"-5", {}},
      {"+5", {}},    {"", {}},      {"1a", {}},       {" 1", {}},
  };
  for (const Typed& t : typed) EXPECT_EQ(nodeNumberText(t.text), t.node) << t.text;

  struct Named {
    const char* name;
    std::optional<int> node;
  };
  // Stricter than the typed number: node01 is refused though 01 as an argument would do, because a
  // node's socket has just one spelling. The whole name must match, so extra characters before or
  // after it also rule it out.
  const Named named[] = {
      {"vexlot-node1.sock", 1},   {"vexlot-node0.sock", 0},        {"vexlot-node32767.sock", 32767},
      {"vexlot-node-5.sock", {}}, {"vexlot-node01.sock", {}},      {"vexlot-node99999.sock", {}},
      {"vexlot-node.sock", {}},   {".vexlot-node1.sock.4242", {}}, {"vexlot-node1.sock~", {}},
  };
  for (const Named& n : named) EXPECT_EQ(nodeOfMonitorSocketName(n.name), n.node) << n.name;

  // Ties the rules together at the limits and where the digit count changes: a number that may be
  // monitored comes back from its own socket name and from its plain text.
  for (const int node : {0, 1, 9, 10, 255, 32767}) {
    EXPECT_TRUE(monitorableNode(node)) << node;
    EXPECT_EQ(nodeOfMonitorSocketName(monitorSocketName(node)), node);
    EXPECT_EQ(nodeNumberText(std::to_string(node)), node);
  }
  for (const int node : {-32768, -5, -1, 32768, 99999}) EXPECT_FALSE(monitorableNode(node)) << node;
}

TEST(NodeLimit, RoundTripsAndSaysWhatIsFull) {
  const NodeLimit cases[] = {{NodeLimit::Of::kWatchers, 16}, {NodeLimit::Of::kConnections, 32}};
  for (const NodeLimit& limit : cases) {
    const auto back = decodeNodeLimit(encodeNodeLimit(limit));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->of, limit.of);
    EXPECT_EQ(back->most, limit.most);
  }
  EXPECT_EQ(nodeLimitText(1, cases[0]), "node 1 has 16 watchers, the most it takes");
  EXPECT_EQ(nodeLimitText(7, cases[1]), "node 7 has 32 connections, the most it takes");
  const std::string good = encodeNodeLimit(cases[0]);
  // The length must be exact, and the first byte, which tells what is full, must be a known kind;
  // 3 is not.
  for (const std::string& bad :
       {std::string(), good.substr(0, 4), good + "x", std::string(1, '\x03') + good.substr(1)})
    EXPECT_FALSE(decodeNodeLimit(bad));
}

}  // namespace
}  // namespace quorel
