// The caller's side of a board's telnet session, scripted by a test: a TCP
// connection on the loopback interface whose accepted end goes to the door,
// and a client that writes exactly the bytes the test gives it (telnet
// commands included) and takes the telnet out of what the door sends,
// keeping note of every command the door sent of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/os/descriptor.h"

namespace quorel::testing {

namespace telnet {
inline constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                         kSe = 240;
inline constexpr uint8_t kEcho = 1, kSuppressGoAhead = 3, kTerminalType = 24, kWindowSize = 31,
                         kLinemode = 34;
// IAC `verb` `option`.
std::string command(uint8_t verb, uint8_t option);
// IAC SB NAWS `cols` `rows` IAC SE, the window-size report.
std::string windowSize(uint16_t cols, uint16_t rows);
}  // namespace telnet

// Both ends of one TCP connection to 127.0.0.1: `board` is the accepted end
// a board hands its door, `caller` the end the caller's client holds.
struct LoopbackConnection {
  Descriptor board, caller;
};
LoopbackConnection connectOnLoopback();

// Waits until nothing the caller sent is left unread at the board's end
// (the door has read it from its copy), at most `patience`; false then.
// The test must still hold its own copy of the board's end.
bool doorHasReadAll(int boardEnd, std::chrono::milliseconds patience);

class TelnetClient {
 public:
  explicit TelnetClient(Descriptor socket) : socket_(std::move(socket)) {}

  // The bytes as they are, in one write.
  void sendRaw(std::string_view bytes);
  // Waits at most `patience` for bytes from the door, then takes all that
  // are there; returns their data, the telnet taken out (IAC IAC is one
  // 255, the door's own commands dropped).
  std::string receive(std::chrono::milliseconds patience);
  // Hangs up: the connection closes, as a caller's client does.
  void close() { socket_.close(); }

  bool endedByDoor() const { return ended_; }
  // Every byte the door sent, telnet and all.
  const std::string& received() const { return raw_; }
  // How many IAC IAC pairs the door sent: its data bytes 255.
  int doubledIacs() const { return doubled_; }
  // The door's own telnet commands, each as the bytes in hex.
  const std::vector<std::string>& commandsFromDoor() const { return commands_; }

 private:
  void decode(std::string_view in, std::string& data);

  enum class State : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  Descriptor socket_;
  std::string raw_;
  State state_ = State::kData;
  std::string command_;
  std::vector<std::string> commands_;
  int doubled_ = 0;
  bool ended_ = false;
};

}  // namespace quorel::testing
