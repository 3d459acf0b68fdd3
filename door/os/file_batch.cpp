/*
 * Replaces files in batches, so that the wait for the disk is paid per file system and not per
 * file. replaceFilesTogether writes every temporary, syncs, renames in list order and syncs again.
 * Each temporary lies in its target's own folder, because rename cannot cross file systems. A
 * killed run leaves such names behind, and removeTemporariesIn finds them by their shape alone.
 * linkOrCopyFile goes through replaceFile only where no hard link can be made.
 */
#include "door/os/file_batch.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "door/os/descriptor.h"
#include "door/os/errors.h"
#include "door/os/files.h"

namespace quorel {

namespace {

// "/a/x" gives "/a", "/x" gives "/", and a bare "x" gives ".", so the result can always be opened
// as a folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void writeAll(int fd, std::string_view bytes, int16_t location, const std::string& what) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so it is reported as a full disk; going round
    // again might never end.
    if (n <= 0) throwErrno(n == 0 ? ENOSPC : errno, location, "writing " + what);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// One sync of each file system the folders lie on.
void syncFileSystems(const std::set<std::string>& folders, int16_t location) {
  std::set<dev_t> synced;
  for (const std::string& folder : folders) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0)
      throwErrno(errno, location, "syncing " + folder);
    if (!synced.insert(st.st_dev).second) continue;
    if (::syncfs(fd.get()) != 0) throwErrno(errno, location, "syncing " + folder);
  }
}

bool isTemporaryName(const std::string& name) {
  constexpr size_t kTail = 6;
  // The shortest match has 9 characters: ".a.b1C2d3" is a dot, one character, a dot and the tail
  // of six.
  if (name.size() < 3 + kTail || name[0] != '.' || name[name.size() - kTail - 1] != '.')
    return false;
  return std::all_of(name.end() - kTail, name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

void replaceFilesTogether(const std::vector<FileReplacement>& files, int16_t location) {
  if (files.empty()) return;
  std::vector<std::string> temps;
  std::set<std::string> folders;
  size_t renamed = 0;
  try {
    for (const FileReplacement& file : files) {
      const std::string folder = folderOf(file.path);
      folders.insert(folder);
      std::string temp = folder + "/." + baseOf(file.path) + ".XXXXXX";
      Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
      if (!fd.isOpen()) throwErrno(errno, location, "creating " + file.path);
      // mkostemp has put the real letters into `temp`; it is listed only once made, so the handler
      // unlinks no file of another's.
      temps.push_back(temp);
      // mkostemp makes 0600; these are the league's ordinary files.
      if (::fchmod(fd.get(), 0644) != 0) throwErrno(errno, location, "creating " + file.path);
      writeAll(fd.get(), file.bytes, location, file.path + " (as " + temp + ")");
      if (fd.close() != 0) throwErrno(errno, location, "closing " + temp);
    }
    // The bytes are on the disk before any name points at them.
    syncFileSystems(folders, location);
    for (; renamed < files.size(); ++renamed) {
      if (::rename(temps[renamed].c_str(), files[renamed].path.c_str()) != 0)
        throwErrno(errno, location, "renaming " + temps[renamed] + " to " + files[renamed].path);
    }
    syncFileSystems(folders, location);
  } catch (...) {
    // If the third of five renames fails, `renamed` is 2: temporaries 2 to 4 are unlinked, while
    // the first two already bear their final names.
    for (size_t i = renamed; i < temps.size(); ++i) ::unlink(temps[i].c_str());
    throw;
  }
}

size_t removeTemporariesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir))
    if (isTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  size_t removed = 0;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a link with such a name is passed over.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

void linkOrCopyFile(const std::string& from, const std::string& to, int16_t location) {
  if (::link(from.c_str(), to.c_str()) == 0 || errno == EEXIST) return;
  // Another file system, no support for links or too many links already: these lead to a copy,
  // other errors are thrown.
  if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP)
    throwErrno(errno, location, "linking " + from + " as " + to);
  replaceFile(to, readWholeFile(from, location), location);
}

}  // namespace quorel
