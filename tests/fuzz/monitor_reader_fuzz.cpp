// Arbitrary bytes from a peer of the node's monitor through the message
// reader, cut into reads at arbitrary points: the first byte of the input
// seeds the cuts, the rest is the stream.  Checks: reads cut anywhere give
// the same messages and the same failure as the stream in one read; no
// payload is longer than allowed; each message encodes back to the bytes it
// came from; and whatever decodes as a screen or a node's record encodes
// back to the same payload.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/monitor/monitor_protocol.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "monitor_reader_fuzz: %s\n", what);
  std::abort();
}

struct Read {
  std::vector<quorel::MonitorMessage> messages;
  bool failed = false;
  bool partial = false;
};

void drain(quorel::MonitorReader& reader, Read& read) {
  while (auto message = reader.next()) read.messages.push_back(*message);
}

// Reads of 0 to 64 bytes, their lengths drawn from `seed`; 0 reads it whole.
Read readAll(std::string_view in, uint8_t seed) {
  quorel::MonitorReader reader;
  Read read;
  if (seed == 0) {
    reader.feed(in);
    drain(reader, read);
  } else {
    uint32_t state = seed * 2654435761u + 1;
    for (size_t at = 0; at < in.size();) {
      state = state * 1103515245u + 12345u;
      const size_t length = (state >> 16) % 65;
      reader.feed(in.substr(at, length));
      drain(reader, read);
      at += length;
    }
  }
  read.failed = reader.failed();
  read.partial = reader.partial();
  require(!(read.failed && read.partial), "failed and partial at once");
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 32768) return 0;
  const auto seed = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  const Read whole = readAll(stream, 0);
  const Read cut = readAll(stream, seed);
  require(cut.failed == whole.failed && cut.partial == whole.partial,
          "reads cut elsewhere ended otherwise");
  require(cut.messages.size() == whole.messages.size(), "reads cut elsewhere gave other messages");

  std::string again;
  for (size_t i = 0; i < whole.messages.size(); ++i) {
    const auto& message = whole.messages[i];
    require(message.type == cut.messages[i].type && message.payload == cut.messages[i].payload,
            "reads cut elsewhere gave another message");
    require(message.payload.size() <= quorel::kMaxMonitorPayload, "a payload past the limit");
    again += quorel::encodeMonitorMessage(message.type, message.payload);

    if (const auto update = quorel::decodeScreenUpdate(message.payload)) {
      require(update->rows.size() <= quorel::kMonitorRows, "more rows than the screen");
      require(quorel::encodeScreenUpdate(*update) == message.payload, "a screen changed");
    }
    if (const auto info = quorel::decodeNodeInfo(message.payload))
      require(quorel::encodeNodeInfo(*info) == message.payload, "a node's record changed");
  }
  require(again.size() <= stream.size() && stream.substr(0, again.size()) == again,
          "messages that were not the stream's");
  if (!whole.failed && !whole.partial) require(again == stream, "bytes left over unread");
  return 0;
}
