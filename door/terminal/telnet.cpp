#include "door/terminal/telnet.h"

#include <cstring>

namespace quorel {

namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kWill = 251;  // WILL, WONT, DO, DONT: 251-254, an option byte follows
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

}  // namespace

void appendTelnetData(std::string_view data, std::string& out) {
  for (size_t at = 0; at < data.size();) {
    const void* found = std::memchr(data.data() + at, kIac, data.size() - at);
    const size_t end =
        found ? static_cast<size_t>(static_cast<const char*>(found) - data.data()) : data.size();
    out.append(data.data() + at, end - at);
    if (end == data.size()) return;
    out.append(2, static_cast<char>(kIac));
    at = end + 1;
  }
}

void TelnetInput::feed(std::string_view in, std::string& out) {
  size_t at = 0;
  while (at < in.size()) {
    if (state_ == State::kData) {
      // Nearly every byte is plain data: take the run up to the next IAC in
      // one append.
      size_t end = at;
      while (end < in.size() && static_cast<uint8_t>(in[end]) != kIac) ++end;
      out.append(in.data() + at, end - at);
      if (end == in.size()) return;
      at = end;
    }
    const auto byte = static_cast<uint8_t>(in[at++]);
    switch (state_) {
      case State::kData:
        state_ = State::kIac;  // the run stopped at it
        break;

      case State::kIac:
        if (byte == kIac) {
          out += static_cast<char>(kIac);
          state_ = State::kData;
        } else if (byte >= kWill && byte <= kDont) {
          state_ = State::kOption;
        } else if (byte == kSb) {
          state_ = State::kSub;
          subBytes_ = 0;
        } else {
          state_ = State::kData;
        }
        break;

      case State::kOption:
        state_ = State::kData;
        break;

      case State::kSub:
        // A client that never sends IAC SE must not swallow the caller's
        // keys for the rest of the call: past the cap this byte is data.
        if (subBytes_ >= kMaxSubnegotiation) {
          state_ = State::kData;
          --at;
        } else {
          ++subBytes_;
          if (byte == kIac) state_ = State::kSubIac;
        }
        break;

      case State::kSubIac:
        if (byte == kSe) {
          state_ = State::kData;
        } else if (byte == kIac) {
          ++subBytes_;
          state_ = State::kSub;
        } else {
          // The SE went missing: the subnegotiation is over, and this IAC
          // starts a command.
          state_ = State::kIac;
          --at;
        }
        break;
    }
  }
}

}  // namespace quorel
