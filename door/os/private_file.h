// A secret kept in a file of its own (the league's private key): made 0600
// and never over another, and read only while nobody else may read it.
#pragma once

#include <string>

namespace quorel {

// Creates `path` with `bytes`, mode 0600 whatever the umask, only when
// nothing stands under the name (O_EXCL: a key is never replaced by
// accident).  Throws RunError naming the path; a failed write leaves no
// file behind.
void createPrivateFile(const std::string& path, const std::string& bytes);

// The whole of `path`, at most `maxBytes`.  Throws RunError with a message
// for the sysop when it is missing, a link, not a regular file, too long, or
// readable or writable by anyone but its owner ("chmod 600 <path>").
std::string readPrivateFile(const std::string& path, size_t maxBytes);

}  // namespace quorel
