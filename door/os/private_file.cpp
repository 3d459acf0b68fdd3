/*
 * Creates and reads back small files that only their owner may touch. Both functions hold the file
 * in a Descriptor and do their checks on that open descriptor, so what is checked is the very file
 * that is then used. Failures leave through fail(), and errno is copied first wherever unlink() or
 * another call could change it.
 */
#include "door/os/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "door/os/descriptor.h"
#include "door/os/errors.h"

namespace quorel {

namespace {

constexpr int16_t kPrivateFileLocation = 2601;

// `err` gives both the error number and the text in brackets, so callers may pass an errno of
// their own choosing, such as EFBIG.
[[noreturn]] void fail(int err, const std::string& what) {
  throw RunError(errorNumberFromErrno(err), kPrivateFileLocation,
                 what + " (" + std::strerror(err) + ")");
}

}  // namespace

void createPrivateFile(const std::string& path, const std::string& bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.isOpen()) {
    const int err = errno;
    fail(err, err == EEXIST ? path + " is there already: it is never written over"
                            : path + " cannot be made");
  }
  // The umask may have taken more than 0600 allows; it can give nothing more.
  ::fchmod(fd.get(), 0600);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      const int err = n < 0 ? errno : ENOSPC;
      ::unlink(path.c_str());
      fail(err, path + " cannot be written");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    fail(err, path + " cannot be written");
  }
}

std::string readPrivateFile(const std::string& path, size_t maxBytes) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.isOpen()) {
    const int err = errno;
    fail(err, err == ELOOP ? path + " is a link: the key must be a file of its own"
                           : path + " does not open");
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail(errno, path + " does not open");
  if (!S_ISREG(st.st_mode)) fail(EISDIR, path + " is not a regular file");
  // Any bit for group or others refuses the file: 0640 & 077 leaves 040, while 0600 and 0400 leave
  // 0 and pass.
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw RunError(kPermissionDenied, kPrivateFileLocation,
                   path + " is mode " + mode + ", open to others: chmod 600 " + path);
  }
  if (static_cast<size_t>(st.st_size) > maxBytes) fail(EFBIG, path + " is too long for a key");
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno, path + " does not read");
    // The file has shrunk since fstat(): the resize below drops the zero bytes never filled.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace quorel
