#include "door/os/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "door/os/descriptor.h"
#include "door/os/errors.h"

namespace quorel {

namespace {

// A name ends at its first character 0, as a DOS name buffer does; the OS
// could not take the rest anyway.
std::string withSlashes(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string join(const std::string& dir, const std::string& entry) {
  if (dir.empty()) return entry;
  if (dir.back() == '/') return dir + entry;
  return dir + "/" + entry;
}

// DOS folds only A to Z; code-page-437 letters compare as they are.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool entryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that stands for `part`: the exact name when there is
// one, else the first in byte order of those that differ only in letter
// case, so that the same files always give the same answer.  A directory on
// the way must be a directory: a file "data" does not hide a directory
// "DATA".
// When it lists `dir`, the names there go to `listed`.  `missing`: the
// exact name is already known not to be there.
std::optional<std::string> matchEntry(const std::string& dir, const std::string& part,
                                      bool wantDirectory, std::vector<std::string>* listed,
                                      bool missing) {
  auto fits = [&](const std::string& entry) {
    const std::string path = join(dir, entry);
    return wantDirectory ? isDirectory(path) : entryExists(path);
  };
  if (part == "." || part == "..") return part;
  if (!missing && fits(part)) return part;

  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> candidates;
  while (const dirent* e = ::readdir(d)) {
    if (listed != nullptr) listed->emplace_back(e->d_name);
    if (sameIgnoringCase(e->d_name, part)) candidates.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(candidates.begin(), candidates.end());
  for (const auto& c : candidates) {
    if (fits(c)) return c;
  }
  return std::nullopt;
}

struct Lookup {
  std::string path;               // found as far as it goes, the rest as written
  bool directoriesFound = false;  // every directory on the way exists
  bool found = false;             // and so does the last entry
  // The entry's own status (lstat), when it was found as written.
  std::optional<struct stat> entry;
  // The names in the entry's folder, when it was listed on the way.
  std::optional<std::vector<std::string>> folderEntries;
};

Lookup lookUp(std::string_view name) {
  const std::string written = withSlashes(name);
  if (written.empty()) return {};
  struct stat st {};
  if (::lstat(written.c_str(), &st) == 0) return {written, true, true, st, std::nullopt};

  std::vector<std::string> parts;
  for (size_t from = 0; from <= written.size();) {
    size_t to = written.find('/', from);
    if (to == std::string::npos) to = written.size();
    if (to > from) parts.push_back(written.substr(from, to - from));
    from = to + 1;
  }

  Lookup out;
  out.path = written.front() == '/' ? "/" : "";
  out.directoriesFound = true;
  bool onTrack = true;
  // Every entry so far as written: the last as written is the path the
  // first lstat did not find.
  bool asWritten = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (last) out.directoriesFound = onTrack;
    std::optional<std::string> entry;
    if (onTrack) {
      std::vector<std::string> listed;
      entry = matchEntry(out.path, parts[i], !last, last ? &listed : nullptr, last && asWritten);
      if (last && !listed.empty()) out.folderEntries = std::move(listed);
      asWritten = asWritten && entry == parts[i];
    }
    if (!entry) {
      onTrack = false;
      entry = parts[i];
    }
    out.path = join(out.path, *entry);
  }
  out.found = onTrack;
  return out;
}

[[noreturn]] void fail(int16_t number, int err, int16_t location, const std::string& doing) {
  throw RunError(number, location, doing + ": " + std::strerror(err));
}

// Opening to create: a missing entry on the way can only be a directory.
[[noreturn]] void failCreating(int err, int16_t location, const std::string& doing) {
  if (err == ENOENT) fail(kPathNotFound, err, location, doing);
  throwErrno(err, location, doing);
}

void writeAll(int fd, std::string_view bytes, int16_t location, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, location, "writing " + path);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Where the new contents go: the file a symbolic link points at, so that a
// sysop's link to a shared file stays a link; and that file's status when
// there is one.
struct Target {
  std::string path;
  std::optional<struct stat> old;
  // The names in the target's folder, when the look-up listed it.
  std::optional<std::vector<std::string>> folderEntries;
};

Target replacementTarget(std::string_view name) {
  Lookup found = lookUp(name);
  Target target{found.path, std::nullopt, std::move(found.folderEntries)};
  if (!found.found) return target;
  struct stat st {};
  if (found.entry) {
    st = *found.entry;
  } else if (::lstat(target.path.c_str(), &st) != 0) {
    return target;
  }
  if (!S_ISLNK(st.st_mode)) {
    target.old = st;
    return target;
  }
  char real[PATH_MAX];
  if (::realpath(target.path.c_str(), real) != nullptr) {
    target.path = real;
    target.folderEntries.reset();  // another folder's
  }
  if (::stat(target.path.c_str(), &st) == 0) target.old = st;
  return target;
}

// The directory a file is replaced in and its name there.
struct Placed {
  std::string dir, base;
};

Placed placeOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return {".", target};
  return {slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1)};
}

// A replacement's temporary file is hidden, so that a board's file listing
// does not show it while it exists: ".player.dat.a1B2c3", a tail of six
// letters or digits as mkstemp would make it.
constexpr size_t kTemporaryTail = 6;

bool isTemporaryLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isTemporaryOf(std::string_view entry, std::string_view base) {
  const size_t head = base.size() + 2;
  if (entry.size() != head + kTemporaryTail) return false;
  if (entry[0] != '.' || entry.substr(1, base.size()) != base || entry[head - 1] != '.')
    return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(head), entry.end(),
                     isTemporaryLetter);
}

// Six letters or digits for a temporary's name, from the clock, the process
// and the try, mixed (SplitMix64): no system call, and O_EXCL makes any name
// that is already taken fail rather than be written through.
std::string temporaryTail(int attempt) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  uint64_t z = static_cast<uint64_t>(now.tv_sec) << 32 ^ static_cast<uint64_t>(now.tv_nsec) ^
               static_cast<uint64_t>(::getpid()) << 40 ^ static_cast<uint64_t>(attempt) << 20;
  z += 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  std::string tail;
  for (size_t i = 0; i < kTemporaryTail; ++i, z /= sizeof kLetters - 1)
    tail += kLetters[z % (sizeof kLetters - 1)];
  return tail;
}

// The temporary a replacement is written to, made in `mode`.  Not by
// mkstemp, which makes every file 0600: a new file is made 0644 and the
// system takes the umask off, as for every file the door makes, so the mask
// is never looked up.
Descriptor createTemporary(const std::string& dir, const std::string& base, mode_t mode,
                           std::string& path) {
  for (int attempt = 0;; ++attempt) {
    path = join(dir, "." + base + "." + temporaryTail(attempt));
    Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    // A name another temporary has taken is tried again, up to a hundred times.
    if (fd.isOpen() || errno != EEXIST || attempt == 100) return fd;
  }
}

}  // namespace

std::optional<std::string> findFile(std::string_view name) {
  Lookup found = lookUp(name);
  if (!found.found) return std::nullopt;
  return std::move(found.path);
}

std::string pathForWriting(std::string_view name) {
  return lookUp(name).path;
}

// Non-blocking, so that a FIFO in the file's place cannot hold the door
// waiting for a writer.
FileToRead::FileToRead(std::string_view name) : name_(name) {
  const std::string written = withSlashes(name);
  if (written.empty()) return;
  // The name as written nearly always opens: the look-up without regard to
  // case, which costs a stat at least, is only for when it does not.
  fd_ = Descriptor(::open(written.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd_.isOpen()) {
    path_ = written;
    found_ = directoriesFound_ = true;
  } else {
    openError_ = errno;
    Lookup found = lookUp(name);
    path_ = std::move(found.path);
    found_ = found.found;
    directoriesFound_ = found.directoriesFound;
    folderEntries_ = std::move(found.folderEntries);
    // Found as written, it fails as it did; found in another case, it is
    // opened under its own name.
    if (path_ != written) {
      fd_ = Descriptor(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      openError_ = fd_.isOpen() ? 0 : errno;
    }
  }
  if (!fd_.isOpen()) return;
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) {
    statError_ = errno;
    return;
  }
  regular_ = S_ISREG(st.st_mode);
  size_ = static_cast<size_t>(st.st_size);
}

std::string FileToRead::readAll(int16_t location) {
  const std::string doing = "opening " + path_;
  if (path_.empty()) throw RunError(kBadFileName, location, "an empty file name");
  if (!fd_.isOpen()) {
    if (openError_ == ENOENT)
      fail(directoriesFound_ ? kFileNotFound : kPathNotFound, openError_, location, doing);
    throwErrno(openError_, location, doing);
  }
  if (statError_ != 0) throwErrno(statError_, location, doing);
  if (!regular_) throw RunError(kPathFileAccessError, location, path_ + " is not a regular file");
  // Read into place: room for the file's size and a byte more, so that the
  // read that finds the end needs no more room; a file that grows meanwhile
  // is read on to its new end.
  std::string bytes(size_ + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd_.get(), bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, location, "reading " + path_);
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

bool fileExists(std::string_view name) {
  return FileToRead(name).isRegular();
}

bool isRegularFile(std::string_view name) {
  const Lookup found = lookUp(name);
  struct stat st {};
  return found.found && ::stat(found.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string readWholeFile(std::string_view name, int16_t location) {
  return FileToRead(name).readAll(location);
}

namespace {

// Whether a replacement is flushed to disk before and after its rename.
enum class Flush { kYes, kNo };

// replaceFile, once the target is known.
void replaceAt(const Target& found, std::string_view bytes, int16_t location,
               Flush flush = Flush::kYes) {
  const std::string& target = found.path;
  if (target.empty()) throw RunError(kBadFileName, location, "an empty file name");
  const Placed placed = placeOf(target);
  const std::string& dir = placed.dir;

  std::string temp;
  Descriptor fd = createTemporary(dir, placed.base, found.old ? 0600 : 0644, temp);
  if (fd.get() < 0) failCreating(errno, location, "creating " + target);

  try {
    if (found.old) {
      const struct stat& old = *found.old;
      if (::fchmod(fd.get(), old.st_mode & 07777) != 0)
        throwErrno(errno, location, "setting the mode of " + temp);
      // Root rewriting a sysop's file leaves it the sysop's; anyone else
      // cannot give a file away, and the file is then theirs.
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        (void)::fchown(fd.get(), old.st_uid, old.st_gid);
    }

    // Named by the file it replaces: that is what a sysop knows.
    const std::string writing = target + " (as " + temp + ")";
    writeAll(fd.get(), bytes, location, writing);
    if (flush == Flush::kYes && ::fsync(fd.get()) != 0)
      throwErrno(errno, location, "flushing " + writing);
    if (fd.close() != 0) throwErrno(errno, location, "closing " + writing);
    if (::rename(temp.c_str(), target.c_str()) != 0)
      throwErrno(errno, location, "renaming " + temp + " to " + target);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }

  // The new name is in place; syncing the directory only makes it survive a
  // crash, and a file system that cannot sync directories still has the file.
  if (flush == Flush::kNo) return;
  const Descriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) (void)::fsync(dirFd.get());
}

// The leftover temporaries of the target, from the listing of its folder
// the look-up made, or from one made now.
size_t removeLeftoversOf(const Target& found) {
  if (found.path.empty()) return 0;
  const Placed placed = placeOf(found.path);
  std::vector<std::string> entries;
  if (found.folderEntries) {
    entries = *found.folderEntries;
  } else {
    DIR* d = ::opendir(placed.dir.c_str());
    if (d == nullptr) return 0;
    while (const dirent* e = ::readdir(d)) entries.emplace_back(e->d_name);
    ::closedir(d);
  }
  size_t removed = 0;
  for (const std::string& entry : entries) {
    if (!isTemporaryOf(entry, placed.base)) continue;
    const std::string path = join(placed.dir, entry);
    // Never a directory or a link that happens to have such a name.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

void replaceFile(std::string_view name, std::string_view bytes, int16_t location) {
  replaceAt(replacementTarget(name), bytes, location);
}

size_t removeLeftoverTemporaries(std::string_view name) {
  return removeLeftoversOf(replacementTarget(name));
}

void replaceFileClearingLeftovers(std::string_view name, std::string_view bytes,
                                  int16_t location) {
  const Target target = replacementTarget(name);
  removeLeftoversOf(target);
  replaceAt(target, bytes, location);
}

void replaceFileClearingLeftovers(const FileToRead& lookedUp, std::string_view bytes,
                                  int16_t location) {
  // Nothing stood under the name in any case when it was looked up, and
  // its folder was listed then: that listing serves.
  if (lookedUp.entryFound() || !lookedUp.folderEntries_) {
    replaceFileClearingLeftovers(lookedUp.name_, bytes, location);
    return;
  }
  const Target target{lookedUp.path_, std::nullopt, lookedUp.folderEntries_};
  removeLeftoversOf(target);
  replaceAt(target, bytes, location);
}

void replaceOwnFile(const std::string& path, std::string_view bytes, int16_t location) {
  Target target{path, std::nullopt, std::nullopt};
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) target.old = st;
  replaceAt(target, bytes, location, Flush::kNo);
}

bool entryStandsAsWritten(const std::string& path) {
  return entryExists(path);
}

void appendToFile(std::string_view name, std::string_view bytes, int16_t location) {
  const std::string path = pathForWriting(name);
  if (path.empty()) throw RunError(kBadFileName, location, "an empty file name");
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) failCreating(errno, location, "opening " + path);
  writeAll(fd.get(), bytes, location, path);
  if (fd.close() != 0) throwErrno(errno, location, "closing " + path);
}

FileLock::FileLock(std::string_view lockName, int16_t location) {
  const std::string path = pathForWriting(lockName);
  if (path.empty()) throw RunError(kBadFileName, location, "an empty lock file name");
  // 0666 less the mask: nodes running as different users share the lock.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) failCreating(errno, location, "opening the lock file " + path);
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd_);
    throwErrno(err, location, "locking " + path);
  }
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      lines.emplace_back(text);
      break;
    }
    size_t end = lf;
    if (end > 0 && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(lf + 1);
  }
  return lines;
}

}  // namespace quorel

namespace quorel {

std::string absolutePath(std::string_view name) {
  std::string joined;
  if (name.empty() || name.front() != '/') {
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) throwErrno(errno, 0, "the current folder");
    joined = here;
    joined += '/';
  }
  joined += name;
  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string_view part : parts) out.append("/").append(part);
  return out.empty() ? "/" : out;
}

void makeFolders(const std::string& path, int16_t location) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0755) == 0) continue;
    const int err = errno;
    // A folder on the way that is there, or that this user may not make
    // anew but may pass through.
    if (isDirectory(part)) continue;
    if (err == EEXIST)
      throw RunError(kPathFileAccessError, location, part + " is there and is not a folder");
    throwErrno(err, location, "making the folder " + part);
  }
}

bool removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace quorel
