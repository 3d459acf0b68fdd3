#include "support/telnet_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace quorel::testing {

namespace telnet {

std::string command(uint8_t verb, uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

std::string windowSize(uint16_t cols, uint16_t rows) {
  std::string out = {static_cast<char>(kIac), static_cast<char>(kSb),
                     static_cast<char>(kWindowSize)};
  for (const uint16_t v : {cols, rows}) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xff);
  }
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSe);
  return out;
}

}  // namespace telnet

LoopbackConnection connectOnLoopback() {
  LoopbackConnection c;
  Descriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = 0;
  socklen_t size = sizeof at;
  if (!listener.isOpen() || ::bind(listener.get(), reinterpret_cast<sockaddr*>(&at), size) != 0 ||
      ::listen(listener.get(), 1) != 0 ||
      ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    ADD_FAILURE() << "no loopback listener: " << std::strerror(errno);
    return c;
  }
  c.caller = Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(c.caller.get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ADD_FAILURE() << "connect: " << std::strerror(errno);
    return c;
  }
  c.board = Descriptor(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!c.board.isOpen()) ADD_FAILURE() << "accept: " << std::strerror(errno);
  // Each write of the caller's goes out as it is, so that a command split
  // across two writes arrives in two parts.
  const int on = 1;
  ::setsockopt(c.caller.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return c;
}

bool doorHasReadAll(int boardEnd, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    int unread = 0;
    if (::ioctl(boardEnd, FIONREAD, &unread) != 0) return false;
    if (unread == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The door reads within one pass of its input loop; nothing signals it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TelnetClient::sendRaw(std::string_view bytes) {
  while (!bytes.empty() && socket_.isOpen()) {
    const ssize_t n = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string TelnetClient::receive(std::chrono::milliseconds patience) {
  std::string data;
  if (!socket_.isOpen() || ended_) return data;
  pollfd p{.fd = socket_.get(), .events = POLLIN, .revents = 0};
  int ready = ::poll(&p, 1, static_cast<int>(patience.count()));
  while (ready > 0) {
    char buf[8192];
    const ssize_t n = ::recv(socket_.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // nothing more for now
    if (n == 0) {
      ended_ = true;
      break;
    }
    raw_.append(buf, static_cast<size_t>(n));
    decode(std::string_view(buf, static_cast<size_t>(n)), data);
    ready = ::poll(&p, 1, 0);
  }
  return data;
}

void TelnetClient::decode(std::string_view in, std::string& data) {
  const auto endCommand = [this] {
    std::string hex;
    for (const char c : command_) {
      char two[4];
      std::snprintf(two, sizeof two, "%02X ", static_cast<uint8_t>(c));
      hex += two;
    }
    if (!hex.empty()) hex.pop_back();
    commands_.push_back(hex);
    command_.clear();
    state_ = State::kData;
  };
  for (const char c : in) {
    const auto b = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kData:
        if (b == telnet::kIac) {
          state_ = State::kIac;
        } else {
          data += c;
        }
        break;
      case State::kIac:
        if (b == telnet::kIac) {
          data += c;
          ++doubled_;
          state_ = State::kData;
          break;
        }
        command_ = {static_cast<char>(telnet::kIac), c};
        if (b >= telnet::kWill && b <= telnet::kDont) {
          state_ = State::kOption;
        } else if (b == telnet::kSb) {
          state_ = State::kSub;
        } else {
          endCommand();
        }
        break;
      case State::kOption:
        command_ += c;
        endCommand();
        break;
      case State::kSub:
        command_ += c;
        if (b == telnet::kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        command_ += c;
        if (b == telnet::kSe) {
          endCommand();
        } else {
          state_ = State::kSub;
        }
        break;
    }
  }
}

}  // namespace quorel::testing
