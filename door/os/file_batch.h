// Many small files replaced as one step: a thousand boards' snapshots
// written at the hub's toss cannot each wait for the disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorel {

struct FileReplacement {
  std::string path;
  std::string bytes;
};

// Replaces every file, each so that a crash or a kill at any instant leaves
// it whole, old or new: each written to a hidden temporary beside it
// (".name.XXXXXX", which removeLeftoverTemporaries knows), the file
// systems synced once, each renamed into place, and synced once again.
// New files are made 0644.  Throws RunError at the first failure; the files
// renamed by then are in place, the rest are as they were, and no
// temporary is left.
void replaceFilesTogether(const std::vector<FileReplacement>& files, int16_t location);

// Removes the temporaries a killed replaceFilesTogether or replaceFile left
// in `folder`: regular files named ".anything.XXXXXX" (six letters or
// digits).  Only safe while holding the lock every writer there takes.
// Returns how many were removed.
size_t removeTemporariesIn(const std::string& folder);

// Gives the regular file `from` the second name `to` (a hard link: binkd
// removing one name leaves the others); when the file system cannot link,
// `to` is made a copy.  A `to` already there is left as it is.  Throws
// RunError.
void linkOrCopyFile(const std::string& from, const std::string& to, int16_t location);

}  // namespace quorel
