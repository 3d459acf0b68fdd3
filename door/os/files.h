// DOS files on a POSIX file system.
//
// Names from the configuration, the drop file or the game may be written in
// any letter case and with backslashes: a name that is not found as written
// is looked up again, one path component at a time, without regard to case,
// and a backslash counts as a directory separator.  Failures raise the
// door's error numbers (53 file not found, 76 path not found, 70 permission
// denied, 61 disk full ...).  A name ends at its first character 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/os/descriptor.h"

namespace quorel {

// The path under which `name` exists, as written or found without regard to
// letter case; nothing when there is no such entry.
std::optional<std::string> findFile(std::string_view name);

// The name made usable for creating a file: backslashes as separators, and
// each directory on the way found without regard to letter case; the file
// itself too when it exists in another case, so that writing "PLAYER.DAT"
// replaces player.dat rather than making a second file beside it.
std::string pathForWriting(std::string_view name);

// A file opened once for reading: whether it is there and what it holds
// share the one open.  The open does not wait for a writer on a FIFO that
// stands under the name.
class FileToRead {
 public:
  explicit FileToRead(std::string_view name);

  // It opened.
  bool isOpen() const { return fd_.isOpen(); }
  // It opened and is a regular file (or a link to one).
  bool isRegular() const { return isOpen() && regular_; }
  // Something stands under the name, whether it opens or not: a link to
  // nothing or a file without read permission too.
  bool entryFound() const { return found_; }

  // The whole file, read once.  Throws RunError as readWholeFile does; a
  // name that is not a regular file (a FIFO, a device, a directory) is error
  // 75.
  std::string readAll(int16_t location);

 private:
  friend void replaceFileClearingLeftovers(const FileToRead& lookedUp, std::string_view bytes,
                                           int16_t location);
  std::string name_;  // as asked
  std::string path_;
  bool found_ = false;
  bool directoriesFound_ = false;
  int openError_ = 0;  // errno of the open that failed
  int statError_ = 0;  // errno of the fstat after it
  bool regular_ = false;
  size_t size_ = 0;
  Descriptor fd_;
  // The names in the file's folder, when the look-up listed it (the name
  // was not there as written).
  std::optional<std::vector<std::string>> folderEntries_;
};

// Whether `name` opens for reading and is a regular file.
bool fileExists(std::string_view name);

// Whether `name` is a regular file (or a link to one), readable or not.
bool isRegularFile(std::string_view name);

// The whole file. Throws RunError; a name that is not a regular file (a
// FIFO, a device, a directory) is error 75 and is never waited on.
std::string readWholeFile(std::string_view name, int16_t location);

// Replaces the file with `bytes` so that a crash or a full disk mid-write
// leaves the old file whole: written to a temporary file in the same
// directory, flushed to disk, then renamed over the old one.  The old file's
// permissions are kept (a new file is made 0644 and the system takes the
// umask off, as for any new file: it is never read), and a symbolic
// link stays a link: the file it points at is replaced.  Throws RunError;
// the old file is untouched then.
void replaceFile(std::string_view name, std::string_view bytes, int16_t location);

// Removes the temporary files that replaceFile leaves for `name` when the
// process is killed between writing and renaming: the regular files beside
// the one it replaces whose names are exactly a dot, that file's name, a dot
// and six letters or digits.  Only safe while holding the lock that every
// writer of the file takes.  A temporary that cannot be removed is left;
// returns how many were removed.
size_t removeLeftoverTemporaries(std::string_view name);

// removeLeftoverTemporaries, then replaceFile, with the folder listed once
// for both at most.  Only safe while holding the lock every writer of the
// file takes.
void replaceFileClearingLeftovers(std::string_view name, std::string_view bytes,
                                  int16_t location);
// The same for the file `lookedUp` found missing under that lock: the
// listing of its folder made then serves, and the folder is not listed
// again.
void replaceFileClearingLeftovers(const FileToRead& lookedUp, std::string_view bytes,
                                  int16_t location);

// Replaces a file of the program's own, named exactly as written (no look-up
// in another letter case, a link replaced as any entry is), by a temporary
// beside it renamed over it, so that a reader sees the old bytes or the new,
// whole.  Not flushed to disk: only for a file that the next write makes
// again and whose loss to a crash costs nothing for good.  Throws RunError
// (kPathNotFound when its folder is not there); the old file is untouched
// then.
void replaceOwnFile(const std::string& path, std::string_view bytes, int16_t location);

// Whether anything stands under `path` exactly as written: one lstat, for a
// file whose absence must cost no more than that.
bool entryStandsAsWritten(const std::string& path);

// Appends `bytes` to the file, creating it. Throws RunError.
void appendToFile(std::string_view name, std::string_view bytes, int16_t location);

// An exclusive lock on a lock file of its own, held for the object's life,
// so that two nodes of a board take turns at a shared file.  Waits for the
// other node; throws RunError when the lock file cannot be made.
class FileLock {
 public:
  FileLock(std::string_view lockName, int16_t location);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// The lines of a text file, ended by CR LF or a lone LF (the line ends are
// not kept).  A last line without an end still counts.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace quorel

namespace quorel {

// `name` as an absolute path: the current folder before a relative one, and
// "." and ".." taken out, without looking at the file system (a path for
// another program, binkd, to find the file by).
std::string absolutePath(std::string_view name);

// Makes the folder `path` and any missing on the way to it, 0755 (less the
// umask).  A link on the way is followed as the system follows it; something
// other than a folder under one of the names is an error.  Throws RunError.
void makeFolders(const std::string& path, int16_t location);

// Removes the file `path`; true when it is gone (or was never there).
bool removeFile(const std::string& path);

}  // namespace quorel
