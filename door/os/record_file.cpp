/*
 * Reads, measures and overwrites byte ranges of files that already exist. Each call opens the file
 * through openExisting() and closes it before returning, so no descriptor or file position lasts
 * between calls. `location` is only passed on into whatever error is raised.
 */
#include "door/os/record_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "door/os/descriptor.h"
#include "door/os/errors.h"
#include "door/os/files.h"

namespace quorel {

namespace {

// The existing file, opened with `flags`.  Non-blocking, so that a FIFO in
// the file's place cannot hold the door waiting for its other end; only a
// regular file is a file of records.
Descriptor openExisting(std::string_view name, int flags, int16_t location) {
  if (name.empty()) throw RunError(kBadFileName, location, "an empty file name");
  const std::optional<std::string> path = findFile(name);
  if (!path) throw RunError(kFileNotFound, location, "opening " + std::string(name));
  Descriptor fd(::open(path->c_str(), flags | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) throwErrno(errno, location, "opening " + *path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throwErrno(errno, location, "opening " + *path);
  if (!S_ISREG(st.st_mode))
    throw RunError(kPathFileAccessError, location, *path + " is not a regular file");
  return fd;
}

}  // namespace

std::string readFileRange(std::string_view name, int64_t offset, size_t length, int16_t location) {
  const Descriptor fd = openExisting(name, O_RDONLY, location);
  std::string bytes(length, '\0');
  size_t got = 0;
  // A short read goes on where it stopped: with offset 256 and length 128, a first read of 100
  // bytes leaves 28 to read at 356.
  while (got < length) {
    const ssize_t n = ::pread(fd.get(), bytes.data() + got, length - got,
                              static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, location, "reading " + std::string(name));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

int64_t fileLength(std::string_view name, int16_t location) {
  const Descriptor fd = openExisting(name, O_RDONLY, location);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throwErrno(errno, location, "reading " + std::string(name));
  return static_cast<int64_t>(st.st_size);
}

// A failure partway leaves the bytes already written in place. A range that runs past the end
// makes the file longer.
void writeFileRange(std::string_view name, int64_t offset, std::string_view bytes,
                    int16_t location) {
  Descriptor fd = openExisting(name, O_WRONLY, location);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd.get(), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, location, "writing " + std::string(name));
    }
    done += static_cast<size_t>(n);
  }
  // Reached for empty `bytes` too: the file is still opened, flushed and closed.
  if (::fsync(fd.get()) != 0) throwErrno(errno, location, "flushing " + std::string(name));
  // Closed by hand, and so not const as in the readers, because an error from close() can then be
  // thrown.
  if (fd.close() != 0) throwErrno(errno, location, "closing " + std::string(name));
}

}  // namespace quorel
