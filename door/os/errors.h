// Run-time errors and the program's end, as exceptions.
//
// A failure anywhere in the door or the game carries one of the classic error
// numbers (53 file not found, 61 disk full, 62 input past end ...) and a
// location number that tells where it happened; each module's handler catches
// it where the door's rules say it does.  Ending the program is an exception
// too, so that nothing below main() calls exit() and a whole visit can run
// inside a test.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace quorel {

// The error numbers the door and the game raise or test for by name.
enum ErrorNumber : int16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kTypeMismatch = 13,
  kDeviceTimeout = 24,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

class RunError : public std::exception {
 public:
  RunError(int16_t number, int16_t location = 0, std::string detail = {});
  int16_t number() const { return number_; }
  int16_t location() const { return location_; }
  // What the OS said, for a sysop reading a log; never shown to the caller.
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int16_t number_;
  int16_t location_;
  std::string detail_;
  std::string what_;
};

// The error number that stands for an errno value of a failed file or device
// operation.
int16_t errorNumberFromErrno(int err);

// Throws the RunError for errno `err`; `detail` names what was being done.
[[noreturn]] void throwErrno(int err, int16_t location, const std::string& detail);

// Thrown by the never-returning procedures; main() catches it and returns the
// code as the process's exit status.
struct ProgramEnd {
  int exitCode = 0;
};

}  // namespace quorel
