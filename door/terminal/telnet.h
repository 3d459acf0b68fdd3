// Telnet on a socket the board hands over, after the board has negotiated
// the session: the door sends no negotiation of its own, doubles the byte
// 255 (IAC) in what it sends, and takes the caller's data out from among
// the telnet commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorel {

// Appends `data` to `out` with every byte 255 doubled (IAC IAC).
void appendTelnetData(std::string_view data, std::string& out);

// The caller's data out of a telnet stream, fed as it arrives: a command
// split across two reads is taken whole.
//  - IAC IAC is one data byte 255;
//  - WILL, WONT, DO, DONT and their option byte are dropped;
//  - a subnegotiation IAC SB ... IAC SE (a window-size report among them)
//    is dropped whole, IAC IAC inside it included; IAC and any other
//    command inside it ends it, and the command is taken as such;
//  - the other commands (NOP, GA, AYT, BRK, IP ...) are dropped, and so is
//    IAC with a byte that is no command;
//  - CR NUL and CR LF go on as they came: the door's key reading is the
//    one place that makes Enter of a line end (door/input/input.cpp).
// Appends to `out`; what comes out is never longer than what went in.
class TelnetInput {
 public:
  // A subnegotiation still open after this many bytes is taken for a broken
  // one, and what follows is data again.
  static constexpr uint32_t kMaxSubnegotiation = 512;

  void feed(std::string_view in, std::string& out);

 private:
  enum class State : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
  uint32_t subBytes_ = 0;  // bytes of the subnegotiation so far
};

}  // namespace quorel
