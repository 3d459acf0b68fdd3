#include "door/os/errors.h"

#include <cerrno>
#include <cstring>

namespace quorel {

RunError::RunError(int16_t number, int16_t location, std::string detail)
    : number_(number), location_(location), detail_(std::move(detail)) {
  what_ = "error " + std::to_string(number_) + " at " + std::to_string(location_);
  if (!detail_.empty()) what_ += ": " + detail_;
}

namespace {

struct ErrnoRow {
  int err;
  int16_t number;
};

// errno values that a file, terminal or serial device can give, in the terms
// of the door's error table.  Anything else is a device I/O error.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, kFileNotFound},
    {ENOTDIR, kPathNotFound},  // a directory on the way is a file
    {ELOOP, kPathNotFound},
    {EACCES, kPermissionDenied},
    {EPERM, kPermissionDenied},
    {EROFS, kPermissionDenied},  // a read-only disk refuses like a locked file
    {ETXTBSY, kPermissionDenied},
    {EWOULDBLOCK, kPermissionDenied},  // a lock held by another node
    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},
    {EFBIG, kDiskFull},
    {EISDIR, kPathFileAccessError},  // a directory where a file should be
    {EEXIST, kFileAlreadyExists},
    {EMFILE, kPathFileAccessError},
    {ENFILE, kPathFileAccessError},
    {EBUSY, kPathFileAccessError},
    {ENAMETOOLONG, kBadFileName},
    {EILSEQ, kBadFileName},
    {EBADF, kBadFileNumber},
    {ENOMEM, kOutOfMemory},
    {ENXIO, kDeviceUnavailable},  // a serial port with no device behind it
    {ENODEV, kDeviceUnavailable},
    {ETIMEDOUT, kDeviceTimeout},
    {EINVAL, kIllegalFunctionCall},
    {EIO, kDeviceIoError},
};

}  // namespace

int16_t errorNumberFromErrno(int err) {
  for (const auto& row : kErrnoTable) {
    if (row.err == err) return row.number;
  }
  return kDeviceIoError;
}

void throwErrno(int err, int16_t location, const std::string& detail) {
  throw RunError(errorNumberFromErrno(err), location, detail + ": " + std::strerror(err));
}

}  // namespace quorel
