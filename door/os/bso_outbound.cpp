#include "door/os/bso_outbound.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "door/os/descriptor.h"
#include "door/os/errors.h"

namespace quorel {

namespace {

// Tries at "name.N" before a move gives up: a folder that full is a fault.
constexpr int kMostSuffixes = 10000;

// The longest flow file read before a line is added: far more lines than a
// node ever has waiting.
constexpr size_t kLongestFlowFile = 16 * 1024 * 1024;

std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

bool isHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// "00010001" or "00010001.pnt/00000002"; nothing else can name a node's
// files, so nothing else can reach outside the outbound.
bool isBaseName(std::string_view name) {
  if (name.size() == 8) return isHex(name);
  return name.size() == 8 + 5 + 8 && isHex(name.substr(0, 8)) && name.substr(8, 5) == ".pnt/" &&
         isHex(name.substr(13));
}

bool isFlowExtension(std::string_view ext) {
  for (std::string_view known : {"flo", "hlo", "clo", "dlo", "ilo"})
    if (ext == known) return true;
  return false;
}

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

[[noreturn]] void refuse(const std::string& why) {
  throw RunError(kBadFileName, 0, why);
}

// Reads the whole of an open descriptor, at most `maxBytes`; false with
// errno (EFBIG for a longer file) when it cannot.
bool readAll(int fd, size_t maxBytes, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      errno = EFBIG;
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// Writes all of `bytes`; false with errno when a write fails or ends short
// (a short one is a full disk).
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// What this program writes after its process number in a flag of its own,
// so that a flag it left can be told from another program's.
constexpr std::string_view kOwnFlagMark = " vexlot\n";

// The node's busy flag, held for this object's life: taken as binkd takes
// it, removed at the end whatever happens in between.
class BusyFlag {
 public:
  explicit BusyFlag(std::string path) : path_(std::move(path)) {}
  ~BusyFlag() {
    if (held_) ::unlink(path_.c_str());
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  // False when another process holds it.  Throws RunError when it cannot
  // be made for another reason (no outbound, no right to write there).
  bool take() {
    if (create()) return true;
    // A run of this program killed while it held the flag (for the moment
    // of one write) left it behind: binkd would refuse the node's sessions
    // and every run find it busy until binkd's kill-old-bsy aged it out.
    const std::optional<pid_t> killed = leftByAKilledRun();
    if (!killed) return false;
    ::unlink(path_.c_str());
    ::unlink(pendingName(*killed).c_str());
    return create();
  }

  // Who holds the flag, as far as it says, and since when.
  void describe(QueueResult& busy) const {
    busy.flag = path_;
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0) {
      const time_t now = ::time(nullptr);
      busy.heldFor = std::chrono::seconds(now > st.st_mtime ? now - st.st_mtime : 0);
    }
    Descriptor fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::string text;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !readAll(fd.get(), 64, text))
      return;
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() && pid > 0) busy.holder = static_cast<pid_t>(pid);
  }

 private:
  // The flag as this process writes it before it is the flag: a hidden
  // name beside it.
  std::string pendingName(pid_t pid) const {
    const size_t slash = path_.rfind('/');
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    return path_.substr(0, at) + "." + path_.substr(at) + "." + std::to_string(pid);
  }

  // The flag made whole under a hidden name, then given its own by link(),
  // which fails as O_EXCL does when the flag is there: a run killed at any
  // instant never leaves a flag without its line.  A file system without
  // links gets the flag made in place.
  bool create() {
    // binkd's own flags hold its process number; so does this one, for a
    // sysop who finds one left behind, and the mark of this program's.
    const std::string line = std::to_string(::getpid()) + std::string(kOwnFlagMark);
    const std::string pending = pendingName(::getpid());
    ::unlink(pending.c_str());
    Descriptor fd(
        ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.isOpen()) throwErrno(errno, 0, "taking " + path_);
    if (!writeAll(fd.get(), line) || fd.close() != 0) {
      const int err = errno;
      ::unlink(pending.c_str());
      throwErrno(err, 0, "writing " + pending);
    }
    const int linked = ::link(pending.c_str(), path_.c_str());
    const int err = errno;
    ::unlink(pending.c_str());
    if (linked == 0) {
      held_ = true;
      return true;
    }
    if (err == EEXIST) return false;
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS)
      throwErrno(err, 0, "taking " + path_);
    return createInPlace(line);
  }

  bool createInPlace(const std::string& line) {
    Descriptor fd(::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.isOpen()) {
      if (errno == EEXIST) return false;
      throwErrno(errno, 0, "taking " + path_);
    }
    held_ = true;
    if (!writeAll(fd.get(), line) || fd.close() != 0) throwErrno(errno, 0, "writing " + path_);
    return true;
  }

  // The process of a flag of this program's whose process is gone; nothing
  // for any other (binkd's, another mailer's, one naming a live process),
  // which is never taken: its process may live where this one cannot see
  // it.
  std::optional<pid_t> leftByAKilledRun() const {
    Descriptor fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    std::string text;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !readAll(fd.get(), 64, text))
      return std::nullopt;
    const size_t digits = text.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || digits > 9 ||
        std::string_view(text).substr(digits) != kOwnFlagMark)
      return std::nullopt;
    const pid_t pid = static_cast<pid_t>(std::atol(text.substr(0, digits).c_str()));
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) return std::nullopt;
    // Still the same file, not one taken meanwhile by a run that found it
    // first.
    struct stat now {};
    if (::lstat(path_.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
      return std::nullopt;
    return pid;
  }

  std::string path_;
  bool held_ = false;
};

// Whether `text` (a flow file) has `line` waiting among its lines: a line
// binkd has sent is marked with "~" and no longer counts.
bool hasLine(std::string_view text, std::string_view line) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view each = text.substr(0, end);
    if (!each.empty() && each.back() == '\r') each.remove_suffix(1);
    if (each == line) return true;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

// The flow file's text without the lines that start with `start` (lines
// binkd has marked sent start with '~' and stay), every line ended.
std::string withoutWaitingLines(std::string_view text, std::string_view start) {
  std::string kept;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view each = text.substr(0, end);
    if (!each.starts_with(start)) kept.append(each).append("\n");
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return kept;
}

// The flow file written anew beside it and renamed over it, under the
// node's flag: binkd reads it only while holding the same flag, so it sees
// the old file or the new one, whole.  A failed write leaves the old one.
void replaceFlowFile(const std::string& flowPath, const std::string& text, mode_t mode) {
  const size_t slash = flowPath.rfind('/');
  const std::string temporary =
      flowPath.substr(0, slash + 1) + "." + flowPath.substr(slash + 1) + "." + std::to_string(::getpid());
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.isOpen()) throwErrno(errno, 0, "writing " + temporary);
  if (!writeAll(fd.get(), text) || ::fchmod(fd.get(), mode) != 0 || fd.close() != 0 ||
      ::rename(temporary.c_str(), flowPath.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    throwErrno(err, 0, "writing " + flowPath);
  }
}

// The folder as a descriptor, never through a link when `noFollow`.
Descriptor openFolder(int at, const std::string& path, bool noFollow) {
  return Descriptor(
      ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0)));
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// renameat2 with RENAME_NOREPLACE (the C library's wrapper needs a newer
// glibc than every board has, so it is asked for by name here).
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
#else
  (void)fromDir, (void)from, (void)toDir, (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

// Whether the open files `a` and `b` hold the same bytes.
bool sameBytes(int a, int b) {
  char left[65536], right[65536];
  for (;;) {
    const ssize_t n = ::read(a, left, sizeof left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    size_t have = 0;
    while (have < static_cast<size_t>(n)) {
      const ssize_t m = ::read(b, right + have, static_cast<size_t>(n) - have);
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) return false;
      have += static_cast<size_t>(m);
    }
    if (std::memcmp(left, right, have) != 0) return false;
    if (n == 0) {
      char extra;
      return ::read(b, &extra, 1) == 0;
    }
  }
}

// The file `target` in the folder `dir`, when it is a regular file of the
// size and bytes of the open file `source`.
bool holdsCopyOf(int dir, const std::string& target, int source, const struct stat& st) {
  Descriptor there(::openat(dir, target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat ts {};
  if (!there.isOpen() || ::fstat(there.get(), &ts) != 0 || !S_ISREG(ts.st_mode) ||
      ts.st_size != st.st_size)
    return false;
  if (::lseek(source, 0, SEEK_SET) != 0) return false;
  return sameBytes(source, there.get());
}

// moveIntoFolder across file systems: copied, synced, named, then removed.
std::optional<std::string> copyThenUnlink(int fromDir, const std::string& folder,
                                          const std::string& name, int toDir,
                                          const std::string& destination, int mostSuffixes) {
  const std::string from = join(folder, name);
  Descriptor source(
      ::openat(fromDir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!source.isOpen()) {
    if (errno == ENOENT) return std::nullopt;
    throwErrno(errno, 0, "opening " + from);
  }
  struct stat st {};
  if (::fstat(source.get(), &st) != 0) throwErrno(errno, 0, "opening " + from);
  if (!S_ISREG(st.st_mode)) refuse(from + " is not a regular file");

  const auto removeOriginal = [&] {
    if (::unlinkat(fromDir, name.c_str(), 0) != 0 && errno != ENOENT)
      throwErrno(errno, 0, "removing " + from + " once copied");
  };
  // The first free name, unless a copy is there already.
  std::string target;
  int suffix = 0;
  for (;; ++suffix) {
    if (suffix > mostSuffixes)
      refuse(destination + " holds " + std::to_string(mostSuffixes) + " files named " + name +
             ".N already");
    target = suffix == 0 ? name : name + "." + std::to_string(suffix);
    struct stat there {};
    if (::fstatat(toDir, target.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) break;
      throwErrno(errno, 0, "looking at " + join(destination, target));
    }
    if (holdsCopyOf(toDir, target, source.get(), st)) {
      removeOriginal();
      return target;
    }
  }

  // Hidden, so that nobody takes it for a file while it is being written;
  // one left by a killed run is written anew.
  const std::string temp = "." + name + ".copy";
  ::unlinkat(toDir, temp.c_str(), 0);
  {
    Descriptor out(
        ::openat(toDir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.isOpen()) throwErrno(errno, 0, "copying " + from + " into " + destination);
    if (::lseek(source.get(), 0, SEEK_SET) != 0) throwErrno(errno, 0, "reading " + from);
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(source.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        ::unlinkat(toDir, temp.c_str(), 0);
        throwErrno(err, 0, "reading " + from);
      }
      if (n == 0) break;
      if (!writeAll(out.get(), std::string_view(buffer, static_cast<size_t>(n)))) {
        const int err = errno;
        ::unlinkat(toDir, temp.c_str(), 0);
        throwErrno(err, 0, "copying " + from + " into " + destination);
      }
    }
    if (::fsync(out.get()) != 0 || out.close() != 0) {
      const int err = errno;
      ::unlinkat(toDir, temp.c_str(), 0);
      throwErrno(err, 0, "copying " + from + " into " + destination);
    }
  }
  for (;; ++suffix) {
    if (suffix > mostSuffixes) {
      ::unlinkat(toDir, temp.c_str(), 0);
      refuse(destination + " holds " + std::to_string(mostSuffixes) + " files named " + name +
             ".N already");
    }
    target = suffix == 0 ? name : name + "." + std::to_string(suffix);
    if (::linkat(toDir, temp.c_str(), toDir, target.c_str(), 0) == 0) break;
    if (errno != EEXIST) {
      const int err = errno;
      ::unlinkat(toDir, temp.c_str(), 0);
      throwErrno(err, 0, "naming the copy of " + from + " in " + destination);
    }
  }
  ::unlinkat(toDir, temp.c_str(), 0);
  // The copy's name must last before the original goes.
  (void)::fsync(toDir);
  removeOriginal();
  return target;
}

}  // namespace

std::string busyText(const QueueResult& busy) {
  std::string text = busy.flag + " is held (";
  if (busy.holder) text += "by process " + std::to_string(*busy.holder) + ", ";
  text += "for " + std::to_string(busy.heldFor.count()) + " s): the file waits for the next run";
  return text;
}

QueueResult queueForNode(const std::string& outbound, std::string_view baseName,
                         std::string_view flowExtension, const std::string& file,
                         std::string_view replacing) {
  if (!isBaseName(baseName))
    refuse("\"" + std::string(baseName) + "\" is no node's name in an outbound (8 hex digits)");
  if (!isFlowExtension(flowExtension))
    refuse("\"" + std::string(flowExtension) +
           "\" is no flow file's extension (flo, hlo, clo, dlo, ilo)");
  if (file.empty() || file.front() != '/' || hasControlCharacter(file))
    refuse("\"" + file + "\" is not an absolute path a flow file can hold");
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) throwErrno(errno, 0, "queueing " + file);
  if (!S_ISREG(st.st_mode)) refuse(file + " is not a regular file");

  const std::string base = join(outbound, baseName);
  // A point's flow files are in a folder of their own, which binkd makes
  // when it needs it; so does this.
  if (const size_t slash = base.rfind('/'); baseName.find('/') != std::string_view::npos) {
    const std::string folder = base.substr(0, slash);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
      throwErrno(errno, 0, "making " + folder);
  }

  BusyFlag flag(base + ".bsy");
  QueueResult result;
  if (!flag.take()) {
    result.what = Queued::kBusy;
    flag.describe(result);
    return result;
  }

  const std::string flowPath = base + "." + std::string(flowExtension);
  Descriptor flow(::open(flowPath.c_str(),
                         O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
  if (!flow.isOpen()) throwErrno(errno, 0, "opening " + flowPath);
  if (::fstat(flow.get(), &st) != 0) throwErrno(errno, 0, "opening " + flowPath);
  if (!S_ISREG(st.st_mode)) refuse(flowPath + " is not a regular file");
  std::string text;
  if (!readAll(flow.get(), kLongestFlowFile, text)) throwErrno(errno, 0, "reading " + flowPath);

  const std::string line = "^" + file;
  if (hasLine(text, line)) {
    result.what = Queued::kAlreadyThere;
    return result;
  }
  if (!replacing.empty()) {
    const std::string kept = withoutWaitingLines(text, "^" + std::string(replacing));
    if (kept.size() != text.size()) {
      replaceFlowFile(flowPath, kept + line + "\n", st.st_mode & 07777);
      result.what = Queued::kAdded;
      return result;
    }
  }
  // A last line without its end (another program's) gets one first, so
  // the two lines stay two.
  const std::string added = (text.empty() || text.back() == '\n' ? "" : "\n") + line + "\n";
  // One write under the flag: binkd reads the flow file only while it
  // holds the same flag, so it sees the line whole or not at all.  A write
  // cut short is taken back, and the file is as it was.
  if (!writeAll(flow.get(), added)) {
    const int err = errno;
    // Should even that fail, the flag's release still comes; the error
    // reported is the write's.
    const int undone = ::ftruncate(flow.get(), static_cast<off_t>(text.size()));
    (void)undone;
    throwErrno(err, 0, "writing " + flowPath);
  }
  if (flow.close() != 0) throwErrno(errno, 0, "writing " + flowPath);
  result.what = Queued::kAdded;
  return result;
}

namespace {

// The names in `folder` whose entry (never followed through a link) `keep`
// takes, sorted.
template <typename Keep>
std::vector<std::string> listEntries(const std::string& folder, Keep keep) {
  Descriptor dirFd = openFolder(AT_FDCWD, folder, false);
  if (!dirFd.isOpen()) throwErrno(errno, 0, "listing " + folder);
  const int fd = ::dup(dirFd.get());
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    throwErrno(err, 0, "listing " + folder);
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st {};
    if (name != "." && name != ".." &&
        ::fstatat(dirFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && keep(name, st))
      names.push_back(name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) throwErrno(err, 0, "listing " + folder);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> listRegularFiles(const std::string& folder, std::string_view pattern) {
  const std::string glob(pattern);
  return listEntries(folder, [&glob](const std::string& name, const struct stat& st) {
    return S_ISREG(st.st_mode) && ::fnmatch(glob.c_str(), name.c_str(), FNM_PERIOD) == 0;
  });
}

bool isRegularFileIn(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return false;
  struct stat st {};
  return ::lstat(join(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool entryExistsIn(const std::string& folder, const std::string& name) {
  struct stat st {};
  return !name.empty() && name.find('/') == std::string::npos &&
         ::lstat(join(folder, name).c_str(), &st) == 0;
}

bool nameMatches(std::string_view name, std::string_view pattern) {
  return ::fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), FNM_PERIOD) == 0;
}

std::vector<std::string> listSubfolders(const std::string& folder) {
  return listEntries(folder,
                     [](const std::string&, const struct stat& st) { return S_ISDIR(st.st_mode); });
}

std::optional<std::string> readRegularFile(const std::string& folder, const std::string& name,
                                           size_t maxBytes, std::string& why) {
  const std::string path = join(folder, name);
  if (name.empty() || name.find('/') != std::string::npos) {
    why = "\"" + name + "\" is not a file's name in " + folder;
    return std::nullopt;
  }
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.isOpen()) {
    why = path + (errno == ELOOP ? ": a link, not read" : ": " + std::string(strerror(errno)));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    why = path + ": not a regular file";
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    why =
        path + ": " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes);
    return std::nullopt;
  }
  std::string bytes;
  if (!readAll(fd.get(), maxBytes, bytes)) {
    why = path + (errno == EFBIG ? ": grew past " + std::to_string(maxBytes) + " bytes"
                                 : ": " + std::string(strerror(errno)));
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> moveIntoSubfolder(const std::string& folder, const std::string& name,
                                             std::string_view subfolder, MoveWay way) {
  const std::string sub(subfolder);
  if (sub.empty() || sub == "." || sub == ".." || sub.find('/') != std::string::npos)
    refuse("\"" + sub + "\" is not a subfolder's name");
  return moveIntoFolder(folder, name, join(folder, sub), way);
}

std::optional<std::string> moveIntoFolder(const std::string& folder, const std::string& name,
                                          const std::string& destination, MoveWay way) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    refuse("\"" + name + "\" is not a file's name in " + folder);
  if (destination.empty()) refuse("no folder to move " + join(folder, name) + " into");

  Descriptor from = openFolder(AT_FDCWD, folder, false);
  if (!from.isOpen()) throwErrno(errno, 0, "opening " + folder);
  struct stat source {};
  if (::fstatat(from.get(), name.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;  // moved already
    throwErrno(errno, 0, "moving " + join(folder, name));
  }
  if (::mkdir(destination.c_str(), 0755) != 0 && errno != EEXIST)
    throwErrno(errno, 0, "making " + destination);
  Descriptor to = openFolder(AT_FDCWD, destination, true);
  if (!to.isOpen()) {
    if (errno == ELOOP || errno == ENOTDIR) refuse(destination + " is not a folder");
    throwErrno(errno, 0, "opening " + destination);
  }
  const auto failed = [&](int err) { throwErrno(err, 0, "moving " + join(folder, name)); };
  const auto copy = [&] {
    return copyThenUnlink(from.get(), folder, name, to.get(), destination, kMostSuffixes);
  };
  if (way == MoveWay::kCopyThenUnlink) return copy();

  for (int suffix = 0; suffix <= kMostSuffixes; ++suffix) {
    const std::string target = suffix == 0 ? name : name + "." + std::to_string(suffix);
    struct stat there {};
    if (::fstatat(to.get(), target.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
      // A run killed between the link and the unlink left the file under
      // both names: the move was made, only the old name is left to go.
      if (!sameFile(there, source)) continue;
      if (::unlinkat(from.get(), name.c_str(), 0) != 0 && errno != ENOENT) failed(errno);
      return target;
    }
    if (way == MoveWay::kRename) {
      if (renameNoReplace(from.get(), name.c_str(), to.get(), target.c_str()) == 0) return target;
      if (errno == EEXIST) continue;
      if (errno == ENOENT) return std::nullopt;  // another run moved it just now
      if (errno == EXDEV) return copy();
      if (errno != EINVAL && errno != ENOSYS) failed(errno);
      way = MoveWay::kLinkThenUnlink;  // the file system cannot rename without replacing
    }
    if (::linkat(from.get(), name.c_str(), to.get(), target.c_str(), 0) != 0) {
      if (errno == EEXIST) continue;
      if (errno == ENOENT) return std::nullopt;
      if (errno == EXDEV) return copy();
      failed(errno);
    }
    if (::unlinkat(from.get(), name.c_str(), 0) != 0 && errno != ENOENT) failed(errno);
    return target;
  }
  refuse(destination + " holds " + std::to_string(kMostSuffixes) + " files named " + name +
         ".N already");
}

}  // namespace quorel
