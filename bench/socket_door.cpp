#include "socket_door.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "exec_words.h"

namespace vexlot::bench {

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Both ends of one connection to 127.0.0.1: the board's (accepted) first.
std::pair<int, int> loopbackPair() {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    fail("listening on the loopback");
  const int caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (caller < 0 || ::connect(caller, reinterpret_cast<sockaddr*>(&address), size) != 0)
    fail("connecting on the loopback");
  const int board = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (board < 0) fail("accept");
  ::close(listener);
  return {board, caller};
}

constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;

}  // namespace

SocketDoor::SocketDoor(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                       const std::filesystem::path& errFile, int handle) {
  const auto [board, caller] = loopbackPair();
  caller_ = caller;
  const ExecWords exec(argv, doorEnvironment());
  const std::string dir = cwd.string(), err = errFile.string();
  const std::string out = (cwd.parent_path() / "vexlot.out").string();

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(126);
    ::setsid();
    const int in = ::open("/dev/null", O_RDONLY);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    // dup2 clears close-on-exec on a copy, but makes none of a descriptor
    // that already has the number.
    if (board == handle)
      ::fcntl(board, F_SETFD, 0);
    else
      ::dup2(board, handle);
    ::close_range(3, static_cast<unsigned>(handle - 1), 0);
    ::close_range(static_cast<unsigned>(handle + 1), ~0U, 0);
    ::execve(exec.argv()[0], exec.argv(), exec.envp());
    std::_Exit(127);
  }
  ::close(board);
}

SocketDoor::~SocketDoor() {
  if (caller_ >= 0) ::close(caller_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string SocketDoor::untelnet(std::string_view bytes) {
  std::string data;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (telnet_) {
      case Telnet::kData:
        if (b == kIac)
          telnet_ = Telnet::kCommand;
        else
          data += c;
        break;
      case Telnet::kCommand:
        if (b == kIac) {
          data += c;
          telnet_ = Telnet::kData;
        } else if (b == kSb) {
          telnet_ = Telnet::kSub;
        } else if (b >= kWill && b <= kDont) {
          telnet_ = Telnet::kOption;
        } else {
          telnet_ = Telnet::kData;
        }
        break;
      case Telnet::kOption:
        telnet_ = Telnet::kData;
        break;
      case Telnet::kSub:
        if (b == kIac) telnet_ = Telnet::kSubCommand;
        break;
      case Telnet::kSubCommand:
        telnet_ = b == kSe ? Telnet::kData : Telnet::kSub;
        break;
    }
  }
  return data;
}

std::string SocketDoor::read(std::chrono::milliseconds patience) {
  return untelnet(readWithin(caller_, patience, hungUp_));
}

void SocketDoor::type(std::string_view keys) {
  typeAll(caller_, keys, /*socket=*/true);
}

std::optional<Ending> SocketDoor::finish(Steady::time_point deadline) {
  return finishReading(pid_, *this, deadline);
}

}  // namespace vexlot::bench
