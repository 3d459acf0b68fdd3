// Files of fixed-length records (PCBoard's PCBOARD.SYS, users file and
// USERS.SYS): a record is read, or replaced in place, by its byte range;
// every other byte of the file stays as it was.  Names are found as
// files.h finds them.  Failures raise the door's error numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorel {

// The bytes from `offset`, up to `length` of them: fewer when the file ends
// first.  Throws RunError (53 when the file is not there).
std::string readFileRange(std::string_view name, int64_t offset, size_t length, int16_t location);

// The file's length in bytes. Throws RunError.
int64_t fileLength(std::string_view name, int16_t location);

// Writes `bytes` over the file from `offset`, in place: the file is not
// truncated or replaced, and is flushed to disk before this returns.  The
// file must exist.  Throws RunError.
void writeFileRange(std::string_view name, int64_t offset, std::string_view bytes,
                    int16_t location);

}  // namespace quorel
