// The door on a board's socket, as a socket board starts it: the accepted
// end of a loopback TCP connection as the descriptor its DOOR32.SYS names,
// standard input /dev/null, standard output a file.  The bench holds the
// other end as a telnet caller's client, which takes the telnet out of what
// comes and sends none of its own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "caller_end.h"
#include "pty_program.h"

namespace vexlot::bench {

class SocketDoor final : public CallerEnd {
 public:
  // `argv[0]` is the program's path; `handle` the descriptor it gets.
  SocketDoor(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
             const std::filesystem::path& errFile, int handle);
  ~SocketDoor() override;
  SocketDoor(const SocketDoor&) = delete;
  SocketDoor& operator=(const SocketDoor&) = delete;

  std::string read(std::chrono::milliseconds patience) override;
  void type(std::string_view keys) override;
  bool hungUp() const override { return hungUp_; }

  // Waits for the end; nothing if it is still running at `deadline`.
  std::optional<Ending> finish(Steady::time_point deadline);

 private:
  std::string untelnet(std::string_view bytes);

  pid_t pid_ = -1;
  int caller_ = -1;
  bool hungUp_ = false;
  enum class Telnet { kData, kCommand, kOption, kSub, kSubCommand } telnet_ = Telnet::kData;
};

}  // namespace vexlot::bench
