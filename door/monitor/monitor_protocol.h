// The monitor's own wire protocol between a headless door and `vexlot watch`,
// on the node's Unix-domain socket.  Every message is framed:
//
//   "VXM" | version (1 byte) | type (1 byte) | length (4 bytes, little-endian) | payload
//
// Nothing a caller could send reaches this socket; a peer that sends
// anything else (another magic or version, an unknown type, a length past
// kMaxPayload) is cut off.  Pure: encoding and decoding only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorel {

inline constexpr uint8_t kMonitorVersion = 1;
inline constexpr size_t kMonitorHeaderSize = 9;
// A whole screen is 25 rows of 161 bytes and a little; nothing needs more.
inline constexpr uint32_t kMaxMonitorPayload = 8192;

enum class MonitorType : uint8_t {
  // door -> watcher
  kScreen = 1,  // rows of the local screen that changed, and the cursor
  kInfo = 2,    // who is on the node, for `vexlot watch` with no node
  kFull = 3,    // the node takes no more (then it closes): see NodeLimit
  // watcher -> door
  kAttach = 10,   // a watcher wants frames (the first is whole)
  kKey = 11,      // one sysop key as the DOS keyboard gives it: a character, or NUL and a scan code
  kAskInfo = 12,  // a lister wants kInfo, then closes
};

struct MonitorMessage {
  MonitorType type;
  std::string payload;
};

// The bytes of one message.
std::string encodeMonitorMessage(MonitorType type, std::string_view payload);

// Messages out of a byte stream, fed as it arrives.  Once the stream breaks
// the protocol, failed() is true for good and nothing more is given.
class MonitorReader {
 public:
  void feed(std::string_view bytes);
  std::optional<MonitorMessage> next();
  bool failed() const { return failed_; }
  // Bytes of a message begun and not finished.
  bool partial() const { return !failed_ && !buffer_.empty(); }

 private:
  std::string buffer_;
  bool failed_ = false;
};

// A screen's rows as kScreen sends them: row numbers from 1, each row 80
// cells of code and attribute (160 bytes).
inline constexpr int kMonitorCols = 80;
inline constexpr int kMonitorRows = 25;
struct ScreenUpdate {
  int cursorRow = 1, cursorCol = 1;
  bool cursorVisible = true;
  struct Row {
    int number;
    std::array<uint8_t, 2 * kMonitorCols> cells;  // code, attribute, code, ...
  };
  std::vector<Row> rows;
};
std::string encodeScreenUpdate(const ScreenUpdate& update);
std::optional<ScreenUpdate> decodeScreenUpdate(std::string_view payload);

// The nodes that have a monitor socket: 0 to 32767, every node a drop file
// can give the door (a larger number in it is read as 32767).  One rule for
// the socket's name, the list of live nodes and `vexlot watch N`.
inline constexpr int kMaxMonitorNode = 32767;
bool monitorableNode(int node);
// A node number as a sysop writes it: decimal digits, leading zeros allowed,
// of a monitorable node.
std::optional<int> nodeNumberText(std::string_view text);
// The file name of a monitorable node's socket, "vexlot-node<N>.sock", and
// the node a file name is the socket of: only a name monitorSocketName gives
// (no sign, no leading zero), so that the name of the node listed is the
// name that was found.
std::string monitorSocketName(int node);
std::optional<int> nodeOfMonitorSocketName(std::string_view name);

// Why kFull refuses: the node has as many watchers as it takes, or as many
// connections of any kind (peers that have not yet said what they want).
struct NodeLimit {
  enum class Of : uint8_t { kWatchers = 1, kConnections = 2 };
  Of of = Of::kWatchers;
  int most = 0;
};
std::string encodeNodeLimit(const NodeLimit& limit);
std::optional<NodeLimit> decodeNodeLimit(std::string_view payload);
// "node 1 has 16 watchers, the most it takes", for the sysop.
std::string nodeLimitText(int node, const NodeLimit& limit);

// What `vexlot watch` lists of a live node.
struct NodeInfo {
  int node = 0;
  std::string caller;
  int minutesLeft = 0;
  int64_t bankroll = -1;  // -1: no game yet
  int64_t secondsOn = 0;  // how long the visit has run
};
std::string encodeNodeInfo(const NodeInfo& info);
std::optional<NodeInfo> decodeNodeInfo(std::string_view payload);

}  // namespace quorel
