// DOS-style files on a POSIX file system: names in any letter case and with
// backslashes, error numbers, safe replacement, appending and locking.
#include "door/os/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

#include "door/os/errors.h"
#include "tests/support/disk_full.h"
#include "support/lock_queue.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using vexlot::testing::TempDir;

// Root may open and write files whatever their permission bits say, so the tests that expect a
// refusal are left out for it.
bool isRoot() {
  return ::geteuid() == 0;
}

// EXPECT is used because ASSERT can't stand in a function that returns a value. If stat() fails,
// the mode comes back as 0 and the path is reported.
mode_t modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The error number a call raises, or 0 when it raises none.
template <typename F>
int16_t errorOf(F&& call) {
  // Only a RunError is turned into a number. Any other exception passes through and fails the test
  // that called.
  try {
    call();
  } catch (const RunError& e) {
    return e.number();
  }
  return 0;
}

// Entries of `dir` other than `keep`: a replacement must leave no temporary
// file behind.
std::vector<std::string> strayEntries(const fs::path& dir, std::vector<std::string> keep) {
  // A list is returned and not a count, so that a failed comparison shows the names of the files
  // left behind.
  std::vector<std::string> stray;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (std::find(keep.begin(), keep.end(), n) == keep.end()) stray.push_back(n);
  }
  return stray;
}

TEST(Files, NamesAreFoundWithoutRegardToCase) {
  // The names below are relative, which works because the temporary folder is the current one
  // while it lives. The file system must tell letter cases apart, or pairs such as Both.txt and
  // both.txt would be one file.
  TempDir dir;
  fs::create_directories("Screens");
  fs::create_directories("NODE1");
  TempDir::write("Screens/Intro.ANS", "art");
  TempDir::write("NODE1/DOOR.SYS", "drop");
  TempDir::write("door.sys", "top");
  TempDir::write("Both.txt", "upper");
  TempDir::write("both.txt", "lower");
  // A file and a directory that differ only in case: a path through it
  // must take the directory.
  TempDir::write("data", "file");
  fs::create_directories("DATA");
  TempDir::write("DATA/x", "inside");
  // Two directories that differ only in case, each with the same file.
  for (const char* d : {"Sub", "sub"}) {
    fs::create_directories(d);
    // The file holds the name of its own folder, which tells the two apart.
    TempDir::write(fs::path(d) / "x.txt", d);
  }
  const std::string abs = dir.path().string();

  struct Case {
    const char* name;
    std::string asked;
    std::optional<std::string> found;
  };
  // "BOTH.TXT" matches two names exactly in neither case, so byte order decides: "B" is 66 and "b"
  // is 98, and Both.txt comes first. The name with the zero byte is given its length of 13, since
  // the string would otherwise end at the zero and the junk would never reach the call.
  const Case cases[] = {
      {"as written", "door.sys", "door.sys"},
      {"another case", "DOOR.SYS", "door.sys"},
      {"directory and file in another case", "screens/INTRO.ans", "Screens/Intro.ANS"},
      {"backslashes separate directories", "node1\\door.sys", "NODE1/DOOR.SYS"},
      {"absolute path", abs + "\\SCREENS\\intro.ans", abs + "/Screens/Intro.ANS"},
      {"dot components pass", "./node1/../NODE1/Door.Sys", "./NODE1/../NODE1/DOOR.SYS"},
      {"an exact match wins", "both.txt", "both.txt"},
      {"otherwise the first in byte order", "BOTH.TXT", "Both.txt"},
      {"an exact directory wins on the way", "sub/X.TXT", "sub/x.txt"},
      {"a directory on the way must be one", "data/X", "DATA/x"},
      {"a directory itself is an entry", "screens", "Screens"},
      {"the name ends at character 0", std::string("door.sys\0junk", 13), "door.sys"},
      {"missing file", "nothere.txt", std::nullopt},
      {"missing directory", "nodir\\door.sys", std::nullopt},
      {"a file used as a directory", "door.sys/x", std::nullopt},
      {"empty name", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findFile(c.asked), c.found);
  }
}

TEST(Files, PathForWritingFindsWhatExists) {
  TempDir dir;
  fs::create_directories("Bulletins");
  TempDir::write("Bulletins/TOP.ANS", "old");
  struct Case {
    const char* name;
    const char* asked;
    const char* path;
  };
  // Each part of the path is looked up in turn. Where a part is missing, the rest stays in the
  // caller's letter case, but backslashes still become slashes.
  const Case cases[] = {
      {"a new file in a directory of another case", "BULLETINS\\new.txt", "Bulletins/new.txt"},
      {"an existing file in another case is reused", "bulletins/top.ans", "Bulletins/TOP.ANS"},
      {"a missing directory stays as written", "gone\\x.txt", "gone/x.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathForWriting(c.asked), c.path);
  }
}

TEST(Files, ExistsMeansARegularFileThatOpens) {
  TempDir dir;
  TempDir::write("Intro.ans", "x");
  fs::create_directories("screens");
  // A FIFO without a writer would hold an ordinary open for reading forever, so a hang here means
  // the file was opened in blocking mode.
  ASSERT_EQ(::mkfifo("pipe.ans", 0644), 0);
  struct Case {
    const char* name;
    const char* asked;
    bool exists;
  };
  const Case cases[] = {
      {"regular file", "Intro.ans", true},
      {"in another case", "INTRO.ANS", true},
      {"missing", "outro.ans", false},
      {"a directory", "screens", false},
      {"a FIFO, without waiting for a writer", "pipe.ans", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileExists(c.asked), c.exists);
  }
  if (!isRoot()) {
    TempDir::write("secret.ans", "x");
    // The file is there and regular, yet it counts as missing, because the question is whether a
    // caller could read it.
    fs::permissions("secret.ans", fs::perms::none);
    EXPECT_FALSE(fileExists("secret.ans")) << "a file that does not open for reading";
  }
}

// One entry of each kind a name can stand for, in the current directory:
// a file, a directory, a link to the file, a link to nothing, a FIFO.
void makeOneEntryOfEachKind() {
  // The names are relative, so a TempDir must be alive before this is called.
  TempDir::write("Player.Dat", "x");
  fs::create_directories("sub");
  fs::create_symlink("Player.Dat", "link.dat");
  fs::create_symlink("gone.dat", "dangling.dat");
  ASSERT_EQ(::mkfifo("pipe.dat", 0644), 0);
}

// What one open tells of each kind of entry a name can stand for.
TEST(Files, AFileToReadTellsWhatStandsUnderTheName) {
  TempDir dir;
  makeOneEntryOfEachKind();
  struct Case {
    const char* name;
    const char* asked;
    bool open, regular, found;
  };
  // The three answers are separate on purpose. A directory opens but is not regular, and a link to
  // nothing does not open but is found, which tells it from a name with no entry at all.
  const Case cases[] = {
      {"regular file", "Player.Dat", true, true, true},
      {"in another case", "PLAYER.DAT", true, true, true},
      {"a link to a file, in another case", "LINK.DAT", true, true, true},
      {"a link to nothing is there but does not open", "dangling.dat", false, false, true},
      {"the same in another case", "DANGLING.DAT", false, false, true},
      {"missing", "missing.dat", false, false, false},
      {"in a missing directory", "nodir\\player.dat", false, false, false},
      {"a directory", "SUB", true, false, true},
      {"a FIFO, without waiting for a writer", "pipe.dat", true, false, true},
      {"an empty name", "", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileToRead file(c.asked);
    EXPECT_EQ(file.isOpen(), c.open);
    EXPECT_EQ(file.isRegular(), c.regular);
    EXPECT_EQ(file.entryFound(), c.found);
  }
}

TEST(Files, AFileToReadReadsTheFileItOpened) {
  TempDir dir;
  TempDir::write("slot.ans", "the screen that was tested");
  FileToRead screen("SLOT.ANS");
  ASSERT_TRUE(screen.isRegular());
  TempDir::write("next.ans", "a screen put in its place");
  // The rename puts another file under the name while the first is still open. Reading by name
  // would now give the new text, so the answer must come from the file already open.
  fs::rename("next.ans", "slot.ans");
  EXPECT_EQ(screen.readAll(1), "the screen that was tested") << "not the name looked up again";

  TempDir::write("log.txt", "short");
  FileToRead growing("log.txt");
  // The file grows from 5 to 100,005 bytes after it was opened. A read that trusted the size found
  // at opening would stop after "short".
  appendToFile("log.txt", std::string(100000, 'x'), 1);
  EXPECT_EQ(growing.readAll(1), "short" + std::string(100000, 'x'))
      << "to its end, past the size it had when it was opened";
}

TEST(Files, ReadWholeFileAndItsErrors) {
  TempDir dir;
  // The length is given because of the zero byte. 0x1A is the old DOS end-of-file mark and must
  // not end the reading, nor may CR LF be changed.
  const std::string bytes("a\r\nb\0\x1a\xff", 7);
  TempDir::write("Data.Bin", bytes);
  fs::create_directories("sub");
  ASSERT_EQ(::mkfifo("pipe.dat", 0644), 0);
  EXPECT_EQ(readWholeFile("DATA.BIN", 1), bytes) << "every byte, in any case";

  struct Case {
    const char* name;
    const char* asked;
    int16_t number;
  };
  // The system reports the same ENOENT for a missing file and for a missing directory on the way,
  // so the directory has to be looked at separately to give the two different numbers.
  const Case cases[] = {
      {"missing file", "nothere.txt", kFileNotFound},
      {"missing file in an existing directory", "SUB\\nothere.txt", kFileNotFound},
      {"missing directory", "nodir\\nothere.txt", kPathNotFound},
      {"a file where a directory should be", "data.bin\\x", kPathNotFound},
      {"empty name", "", kBadFileName},
      {"a FIFO, without waiting for a writer", "pipe.dat", kPathFileAccessError},
      {"a directory", "sub", kPathFileAccessError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf([&] { readWholeFile(c.asked, 7); }), c.number);
  }
  try {
    readWholeFile("nothere.txt", 42);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.location(), 42) << "the caller's location travels with the error";
  }
  if (!isRoot()) {
    // The name is still found, as that needs only the directory. It is the opening that is
    // refused, hence a number different from that of a missing file.
    fs::permissions("Data.Bin", fs::perms::none);
    EXPECT_EQ(errorOf([] { readWholeFile("data.bin", 1); }), kPermissionDenied);
  }
}

TEST(Files, ReplaceFileWritesAndKeepsWhatItShould) {
  TempDir dir;
  // A new file gets 0644 less the umask, whatever the umask is now.
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{0, 0644}, {077, 0600}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    TempDir::write("old.dat", "old");
    ::chmod("old.dat", 0666);
    // The second pass shows both rules: the new file gets 0644 less 077, which is 0600, while the
    // old one must keep 0666. A mode given only at creation would be cut by the umask, so the old
    // file's mode has to be set explicitly.
    const mode_t previous = ::umask(mask);
    replaceFile("new.dat", "fresh", 1);
    replaceFile("old.dat", "renewed", 1);
    ::umask(previous);
    EXPECT_EQ(TempDir::read("new.dat"), "fresh");
    EXPECT_EQ(modeOf("new.dat"), mode);
    EXPECT_EQ(modeOf("old.dat"), 0666u) << "an old file keeps its mode, the umask aside";
    fs::remove("new.dat");
    fs::remove("old.dat");
  }
  // The loop removed its files, so new.dat is made again for the checks that follow.
  replaceFile("new.dat", "fresh", 1);
  {
    SCOPED_TRACE("an old file is replaced whole and keeps its permissions");
    TempDir::write("player.dat", "a much longer old text than the new one");
    ::chmod("player.dat", 0640);
    // The existing file has to be found first and its own spelling used. Writing to the name as
    // given would leave the old player.dat beside a new PLAYER.DAT.
    replaceFile("PLAYER.DAT", "short", 1);
    EXPECT_EQ(TempDir::read("player.dat"), "short");
    EXPECT_EQ(modeOf("player.dat"), 0640u);
    EXPECT_FALSE(fs::exists("PLAYER.DAT")) << "no second file in another case";
  }
  {
    SCOPED_TRACE("a symbolic link stays a link to the new contents");
    fs::create_directories("shared");
    TempDir::write("shared/scores.dat", "old");
    fs::create_symlink("shared/scores.dat", "scores.dat");
    // Renaming a temporary over the link would turn it into a plain file and leave the shared one
    // old. The link's target is replaced instead, with the temporary beside it, so that folder is
    // searched for leftovers too.
    replaceFile("scores.dat", "new", 1);
    EXPECT_TRUE(fs::is_symlink("scores.dat"));
    EXPECT_EQ(TempDir::read("shared/scores.dat"), "new");
    EXPECT_EQ(strayEntries("shared", {"scores.dat"}), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("an empty text empties the file");
    replaceFile("new.dat", "", 1);
    EXPECT_EQ(TempDir::read("new.dat"), "");
  }
  EXPECT_EQ(strayEntries(".", {"new.dat", "player.dat", "shared", "scores.dat"}),
            std::vector<std::string>{})
      << "no temporary file left behind";
}

TEST(Files, ReplaceFileLeavesTheOldFileWholeOnFailure) {
  const std::string old = "the old file, whole";
  {
    SCOPED_TRACE("a directory that does not exist");
    TempDir dir;
    EXPECT_EQ(errorOf([] { replaceFile("nodir\\player.dat", "x", 1); }), kPathNotFound);
    EXPECT_FALSE(fs::exists("nodir"));
  }
  {
    SCOPED_TRACE("the disk fills up mid-write");
    TempDir dir;
    // The old text is longer than the 8 bytes the limit allows, and the new one is 4096. Writing
    // into the file directly would already have destroyed the old text by the time the error came.
    TempDir::write("player.dat", old);
    // A file-size limit makes the write stop with EFBIG after 8 bytes, as a
    // full disk would; in a child, so that the limit stays there.
    EXPECT_EQ(vexlot::testing::errorNumberWhenFilesStopAt(
                  8, [] { replaceFile("player.dat", std::string(4096, 'n'), 1); }),
              kDiskFull);
    EXPECT_EQ(TempDir::read("player.dat"), old);
    EXPECT_EQ(strayEntries(".", {"player.dat"}), std::vector<std::string>{})
        << "the temporary file is removed";
  }
  if (!isRoot()) {
    SCOPED_TRACE("a directory that may not be written");
    TempDir dir;
    fs::create_directories("ro");
    TempDir::write("ro/player.dat", old);
    // The directory can be searched and listed, but no entry can be made in it. The file's own
    // permissions don't matter, since a replacement needs a new name beside it.
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(errorOf([] { replaceFile("ro/player.dat", "new", 1); }), kPermissionDenied);
    EXPECT_EQ(TempDir::read("ro/player.dat"), old);
    // The right to write is given back so that the directory's contents can be deleted again.
    fs::permissions("ro", fs::perms::owner_all);
  }
}

TEST(Files, IsRegularFileWhetherItOpensOrNot) {
  TempDir dir;
  makeOneEntryOfEachKind();
  struct Case {
    const char* asked;
    bool regular;
  };
  // A link counts as what it leads to, so link.dat is regular and the dangling one is not.
  const Case cases[] = {{"PLAYER.DAT", true}, {"link.dat", true},  {"missing.dat", false},
                        {"sub", false},       {"pipe.dat", false}, {"dangling.dat", false}};
  for (const auto& c : cases) EXPECT_EQ(isRegularFile(c.asked), c.regular) << c.asked;
}

TEST(Files, LeftoverTemporariesOfAReplacementAreRemovedAndNothingElse) {
  TempDir dir;
  TempDir::write("player.dat", "the file");
  fs::create_directories("sub");
  struct Case {
    const char* name;
    bool removed;
  };
  // A leftover is a dot, the file's exact name in its own letter case, a dot and six letters or
  // digits. Each refused name breaks one part of that, since a loose match could delete another
  // file's temporary while it is being written.
  const Case cases[] = {
      {".player.dat.a1B2c3", true},   {".player.dat.ZZZZZZ", true},
      {".player.dat.a1B2c", false},    // one letter short
      {".player.dat.a1B2c3d", false},  // one too many
      {".player.dat.a1-2c3", false},   // not a letter or digit
      {"player.dat.a1B2c3", false},    // not hidden
      {".player.bad.a1B2c3", false},   // another file's
      {".PLAYER.DAT.a1B2c3", false},   // another name
      {".topten.ans.a1B2c3", false},
  };
  for (const auto& c : cases) TempDir::write(c.name, "half a file");
  // The endings "Dir123" and "Link12" have six letters and digits, so these two names fit the
  // pattern and only their type protects them.
  fs::create_directories(".player.dat.Dir123");
  fs::create_symlink("player.dat", ".player.dat.Link12");
  EXPECT_EQ(removeLeftoverTemporaries("player.dat"), 2u);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(".player.dat.Dir123")) << "a directory is never removed";
  EXPECT_TRUE(fs::is_symlink(".player.dat.Link12")) << "nor a link";
  EXPECT_EQ(TempDir::read("player.dat"), "the file");

  // A link's file is replaced where it stands, and so are its temporaries.
  TempDir::write("sub/scores.dat", "shared");
  fs::create_symlink("sub/scores.dat", "scores.dat");
  TempDir::write("sub/.scores.dat.q9Q9q9", "half a file");
  // The temporary lies beside the link's target and not beside the link, so the link must be
  // followed before the folder is searched.
  EXPECT_EQ(removeLeftoverTemporaries("scores.dat"), 1u);
  EXPECT_FALSE(fs::exists("sub/.scores.dat.q9Q9q9"));
  // A missing folder has no leftovers, and the answer is 0 without an error.
  EXPECT_EQ(removeLeftoverTemporaries("nodir/player.dat"), 0u);
}

TEST(Files, AppendToFile) {
  TempDir dir;
  appendToFile("QUOREL.ERR", "one\r\n", 1);
  // The second call spells the name differently and must still find the first one's file, or the
  // log would be split in two.
  appendToFile("quorel.err", "two\r\n", 1);
  EXPECT_EQ(TempDir::read("QUOREL.ERR"), "one\r\ntwo\r\n") << "created, then appended to";
  EXPECT_FALSE(fs::exists("quorel.err"));
  EXPECT_EQ(errorOf([] { appendToFile("nodir/log.txt", "x", 1); }), kPathNotFound);
}

TEST(Files, FileLockKeepsASecondHolderWaiting) {
  TempDir dir;
  std::atomic<bool> secondHasIt{false};
  // The lock sits in an optional so that the test can release it at a chosen moment, with reset().
  std::optional<FileLock> first;
  first.emplace("player.lck", 1);
  // Both holders are in one process. The lock must therefore belong to the open file: classic
  // fcntl() record locks belong to the process and would let the second in at once.
  std::thread second([&] {
    FileLock lock("PLAYER.LCK", 1);  // the same lock file, by another name
    secondHasIt = true;
  });
  // Until the kernel has the second queued on the lock.
  struct stat lockFile {};
  ASSERT_EQ(::stat("player.lck", &lockFile), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // There are three answers: true once the second is queued, false while it is not yet, and empty
  // where the kernel's list of locks can't be read. The loop goes on only while the answer is
  // false.
  std::optional<bool> queued;
  while (!secondHasIt && std::chrono::steady_clock::now() < deadline &&
         (queued = vexlot::testing::waitsForLock(::getpid(), lockFile.st_ino)) == false)
    std::this_thread::yield();
  // Without the list nothing proves that the second has reached the lock, so it gets a moment to
  // do so. The check after this could otherwise pass merely because the thread had not started.
  if (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(150));  // no /proc/locks
  EXPECT_FALSE(secondHasIt) << "the second lock must wait for the first";
  EXPECT_NE(queued, false) << "the second is queued on the lock";
  // The release has to come before the join, because the thread can't end until it has had the
  // lock.
  first.reset();
  second.join();
  EXPECT_TRUE(secondHasIt) << "and gets it once the first is released";
  EXPECT_EQ(errorOf([] { FileLock lock("nodir/player.lck", 1); }), kPathNotFound);
}

TEST(Files, SplitLines) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // A line ends at LF, and one CR directly before it goes with it. So "a\r\r\n" gives "a\r", and
  // "\n\r\n" gives two empty lines, with no third after the last end.
  const Case cases[] = {
      {"empty text has no lines", "", {}},
      {"CR LF and lone LF", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"a last line without an end counts", "a\nb", {"a", "b"}},
      {"empty lines are kept", "\n\r\n", {"", ""}},
      {"a lone CR stays in its line", "a\rb\n", {"a\rb"}},
      {"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitLines(c.text), c.lines);
  }
}

}  // namespace
}  // namespace quorel
