#include "door/os/trace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorel {

namespace {
constexpr size_t kMostHeld = 64 * 1024;
}  // namespace

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& why) {
  Descriptor fd(::open(path.c_str(),
                       O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
  if (!fd.isOpen()) {
    why = path + ": " + std::strerror(errno);
    return nullptr;
  }
  // A file the sysop made beforehand is narrowed to its owner as well.
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
    (void)::fchmod(fd.get(), 0600);
  return std::unique_ptr<TraceFile>(new TraceFile(std::move(fd)));
}

void TraceFile::record(LocalTime at, TraceKind kind, std::string_view bytes) {
  if (!fd_.isOpen()) return;
  appendTraceLine(held_, at.time_since_epoch().count(), kind, bytes);
  // A long burst (a scoreboard of thousands) is not held whole.
  if (held_.size() >= kMostHeld) flush();
}

void TraceFile::flush() {
  size_t done = 0;
  while (fd_.isOpen() && done < held_.size()) {
    const ssize_t n = ::write(fd_.get(), held_.data() + done, held_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fd_.close();
      break;
    }
    done += static_cast<size_t>(n);
  }
  held_.clear();
}

}  // namespace quorel
