/*
 * Turns monitor messages into bytes and back, and converts between node numbers and socket file
 * names. A payload encoder's result gets its frame from encodeMonitorMessage; at the other end
 * MonitorReader gathers the stream in feed, next cuts off one whole message at a time, and the
 * decoder for its type takes the payload. The decoders refuse a payload whose size does not fit
 * exactly, so a layout must change in encoder and decoder together. Integers pass through
 * putLittle and getLittle, which makes the bytes independent of the host's byte order.
 */
#include "door/monitor/monitor_protocol.h"

#include <algorithm>
#include <cstring>

namespace quorel {

namespace {

constexpr char kMagic[] = "VXM";
constexpr size_t kMagicSize = 3;

// The values have a gap between 3 and 10, so they are listed, not compared with a range. A type
// added to MonitorType must be added here too, or headerSoFarValid refuses its messages.
bool knownType(uint8_t type) {
  switch (static_cast<MonitorType>(type)) {
    case MonitorType::kScreen:
    case MonitorType::kInfo:
    case MonitorType::kFull:
    case MonitorType::kAttach:
    case MonitorType::kKey:
    case MonitorType::kAskInfo:
      return true;
  }
  return false;
}

// Low byte first: 300 in 4 bytes goes out as 44, 1, 0, 0.
void putLittle(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Checks no bounds: the caller makes sure that `at + bytes` lies within `in`. Each char goes
// through uint8_t before it is widened, or a byte of 0x80 and up could spread its sign over the
// higher ones.
uint64_t getLittle(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= uint64_t{static_cast<uint8_t>(in[at + static_cast<size_t>(i)])} << (8 * i);
  return value;
}

// The header's bytes so far, checked as they come: a peer that breaks the
// protocol is known at its first wrong byte, however its bytes are cut.
bool headerSoFarValid(std::string_view header) {
  const size_t n = header.size();
  for (size_t i = 0; i < std::min(n, kMagicSize); ++i)
    if (header[i] != kMagic[i]) return false;
  if (n > 3 && static_cast<uint8_t>(header[3]) != kMonitorVersion) return false;
  if (n > 4 && !knownType(static_cast<uint8_t>(header[4]))) return false;
  // The length can be judged only once all nine bytes are in. Refusing it here keeps the reader
  // from waiting for, and storing, an oversized payload.
  if (n >= kMonitorHeaderSize && getLittle(header, 5, 4) > kMaxMonitorPayload) return false;
  return true;
}

// Layout of kScreen: cursor row, cursor column, cursor shown (0 or 1), the
// number of rows, then each row's number and its 160 bytes, rows rising.
constexpr size_t kScreenHead = 4;
// 161 bytes a row, so a whole screen takes 4 + 25 * 161 = 4029 bytes, within kMaxMonitorPayload.
constexpr size_t kRowSize = 1 + 2 * kMonitorCols;

// Layout of kInfo: node (4), minutes left (4, signed), bankroll (8, signed),
// seconds on (8), the caller's name's length (1) and the name.
constexpr size_t kInfoHead = 4 + 4 + 8 + 8 + 1;
// The most that the single length byte can state.
constexpr size_t kMaxCallerName = 255;

}  // namespace

// The size is not checked here: a payload over kMaxMonitorPayload makes the receiving reader fail.
std::string encodeMonitorMessage(MonitorType type, std::string_view payload) {
  std::string out(kMagic, kMagicSize);
  out += static_cast<char>(kMonitorVersion);
  out += static_cast<char>(type);
  putLittle(out, payload.size(), 4);
  out.append(payload);
  return out;
}

void MonitorReader::feed(std::string_view bytes) {
  if (!failed_) buffer_.append(bytes);
}

// One feed may complete several messages, so call this until it gives nothing. Nothing means
// either that more bytes are needed or that the stream is broken; failed() tells which.
std::optional<MonitorMessage> MonitorReader::next() {
  if (failed_) return std::nullopt;
  const std::string_view held(buffer_);
  // Comes before the size check, so that a wrong first byte fails the stream without waiting for a
  // full header.
  if (!headerSoFarValid(held.substr(0, kMonitorHeaderSize))) {
    failed_ = true;
    buffer_.clear();
    return std::nullopt;
  }
  if (held.size() < kMonitorHeaderSize) return std::nullopt;
  const size_t length = getLittle(held, 5, 4);
  if (held.size() < kMonitorHeaderSize + length) return std::nullopt;
  // `held` only views buffer_, so the payload is copied out before the erase below. What follows
  // it stays at the front as the start of the next message.
  MonitorMessage message{static_cast<MonitorType>(held[4]),
                         std::string(held.substr(kMonitorHeaderSize, length))};
  buffer_.erase(0, kMonitorHeaderSize + length);
  return message;
}

std::string encodeScreenUpdate(const ScreenUpdate& update) {
  std::string out;
  out.reserve(kScreenHead + update.rows.size() * kRowSize);
  out += static_cast<char>(update.cursorRow);
  out += static_cast<char>(update.cursorCol);
  out += static_cast<char>(update.cursorVisible ? 1 : 0);
  out += static_cast<char>(update.rows.size());
  for (const auto& row : update.rows) {
    out += static_cast<char>(row.number);
    out.append(reinterpret_cast<const char*>(row.cells.data()), row.cells.size());
  }
  return out;
}

std::optional<ScreenUpdate> decodeScreenUpdate(std::string_view payload) {
  if (payload.size() < kScreenHead) return std::nullopt;
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(payload[at]); };
  ScreenUpdate update;
  update.cursorRow = byte(0);
  update.cursorCol = byte(1);
  if (update.cursorRow < 1 || update.cursorRow > kMonitorRows) return std::nullopt;
  if (update.cursorCol < 1 || update.cursorCol > kMonitorCols) return std::nullopt;
  if (byte(2) > 1) return std::nullopt;
  update.cursorVisible = byte(2) == 1;
  const size_t count = byte(3);
  // This exact size keeps every read in the loop within the payload; two rows, for example, need 4
  // + 2 * 161 = 326 bytes.
  if (count > kMonitorRows || payload.size() != kScreenHead + count * kRowSize) return std::nullopt;
  int previous = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kScreenHead + i * kRowSize;
    ScreenUpdate::Row row{byte(at), {}};
    // With `previous` starting at 0, this one comparison refuses row 0, repeated rows and falling
    // ones.
    if (row.number <= previous || row.number > kMonitorRows) return std::nullopt;
    previous = row.number;
    std::memcpy(row.cells.data(), payload.data() + at + 1, row.cells.size());
    update.rows.push_back(row);
  }
  return update;
}

// Negative numbers travel as two's complement: a bankroll of -1 becomes eight 0xff bytes, which
// the decoder's signed cast turns back into -1. A name over 255 bytes is cut, so that its length
// byte stays true.
std::string encodeNodeInfo(const NodeInfo& info) {
  const std::string_view caller =
      std::string_view(info.caller).substr(0, std::min(info.caller.size(), kMaxCallerName));
  std::string out;
  putLittle(out, static_cast<uint32_t>(info.node), 4);
  putLittle(out, static_cast<uint32_t>(info.minutesLeft), 4);
  putLittle(out, static_cast<uint64_t>(info.bankroll), 8);
  putLittle(out, static_cast<uint64_t>(info.secondsOn), 8);
  out += static_cast<char>(caller.size());
  out.append(caller);
  return out;
}

std::optional<NodeInfo> decodeNodeInfo(std::string_view payload) {
  if (payload.size() < kInfoHead) return std::nullopt;
  NodeInfo info;
  info.node = static_cast<int32_t>(getLittle(payload, 0, 4));
  info.minutesLeft = static_cast<int32_t>(getLittle(payload, 4, 4));
  info.bankroll = static_cast<int64_t>(getLittle(payload, 8, 8));
  info.secondsOn = static_cast<int64_t>(getLittle(payload, 16, 8));
  const size_t nameSize = static_cast<uint8_t>(payload[24]);
  // minutesLeft may be any signed value; a bankroll may go down to -1, which stands for no game
  // yet.
  if (info.node < 0 || info.bankroll < -1 || info.secondsOn < 0) return std::nullopt;
  if (payload.size() != kInfoHead + nameSize) return std::nullopt;
  info.caller = std::string(payload.substr(kInfoHead));
  return info;
}

namespace {
constexpr std::string_view kSocketPrefix = "vexlot-node";
constexpr std::string_view kSocketSuffix = ".sock";
}  // namespace

bool monitorableNode(int node) {
  return node >= 0 && node <= kMaxMonitorNode;
}

std::optional<int> nodeNumberText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int node = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    node = node * 10 + (c - '0');
    // Tested after each digit, so `node` cannot overflow however long the text is: at most 32767
    // goes into the next step, giving 327679 at worst.
    if (!monitorableNode(node)) return std::nullopt;
  }
  return node;
}

std::string monitorSocketName(int node) {
  return std::string(kSocketPrefix) + std::to_string(node) + std::string(kSocketSuffix);
}

std::optional<int> nodeOfMonitorSocketName(std::string_view name) {
  if (!name.starts_with(kSocketPrefix) || !name.ends_with(kSocketSuffix)) return std::nullopt;
  name.remove_prefix(kSocketPrefix.size());
  name.remove_suffix(kSocketSuffix.size());
  const std::optional<int> node = nodeNumberText(name);
  // Printing the number again refuses leading zeros, which nodeNumberText allows: "007" reads as
  // 7, and "7" is not "007".
  if (!node || std::to_string(*node) != name) return std::nullopt;
  return node;
}

std::string encodeNodeLimit(const NodeLimit& limit) {
  std::string out(1, static_cast<char>(limit.of));
  putLittle(out, static_cast<uint32_t>(limit.most), 4);
  return out;
}

std::optional<NodeLimit> decodeNodeLimit(std::string_view payload) {
  if (payload.size() != 5) return std::nullopt;
  NodeLimit limit;
  limit.of = static_cast<NodeLimit::Of>(payload[0]);
  // The cast accepts any byte, so the value is compared with the two known ones before it is used.
  if (limit.of != NodeLimit::Of::kWatchers && limit.of != NodeLimit::Of::kConnections)
    return std::nullopt;
  const uint64_t most = getLittle(payload, 1, 4);
  if (most > 0xffff) return std::nullopt;
  limit.most = static_cast<int>(most);
  return limit;
}

std::string nodeLimitText(int node, const NodeLimit& limit) {
  const char* what = limit.of == NodeLimit::Of::kWatchers ? " watchers" : " connections";
  return "node " + std::to_string(node) + " has " + std::to_string(limit.most) + what +
         ", the most it takes";
}

}  // namespace quorel
