// The trace in a file: made for its owner alone, appended to, and never a
// failure the caller sees.
#include "door/os/trace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/temp_dir.h"

namespace quorel {
namespace {

using vexlot::testing::TempDir;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(TraceFile, IsMadeForItsOwnerAloneAndAppendedTo) {
  TempDir dir;
  const mode_t umaskBefore = ::umask(0);  // the mode is the file's own, not the umask's
  std::string why;
  {
    auto trace = TraceFile::open("new.trc", why);
    ASSERT_NE(trace, nullptr) << why;
    trace->record(makeLocalTime(1970, 1, 1, 0, 0, 1, 5), TraceKind::kKey, "Q");
  }
  EXPECT_EQ(modeOf("new.trc"), 0600u);
  // A file there before keeps what it held, and is narrowed to its owner.
  TempDir::write("old.trc", "1.000000 start\n");
  ::chmod("old.trc", 0644);
  {
    auto trace = TraceFile::open("old.trc", why);
    ASSERT_NE(trace, nullptr) << why;
    trace->record(makeLocalTime(1970, 1, 1, 0, 0, 2), TraceKind::kOut, "\r\n");
  }
  ::umask(umaskBefore);
  EXPECT_EQ(TempDir::read("new.trc"), "1.000005 key 51\n");
  EXPECT_EQ(TempDir::read("old.trc"), "1.000000 start\n2.000000 out 0d0a\n");
  EXPECT_EQ(modeOf("old.trc"), 0600u);
}

// A burst is one write, when the door waits; the file has it all before.
TEST(TraceFile, ABurstGoesInOneWriteWhenTheDoorWaits) {
  TempDir dir;
  std::string why;
  auto trace = TraceFile::open("t.trc", why);
  ASSERT_NE(trace, nullptr) << why;
  const LocalTime at = makeLocalTime(1970, 1, 1, 0, 0, 3);
  trace->record(at, TraceKind::kOut, "a");
  trace->record(at, TraceKind::kIn, "b");
  EXPECT_EQ(TempDir::read("t.trc"), "");
  trace->flush();
  EXPECT_EQ(TempDir::read("t.trc"), "3.000000 out 61\n3.000000 in 62\n");
  // A burst too large to hold is written as it grows.
  trace->record(at, TraceKind::kOut, std::string(40000, 'x'));
  EXPECT_EQ(TempDir::read("t.trc").size(), 31u + 13 + 80000 + 1);
}

TEST(TraceFile, OneThatCannotBeOpenedSaysWhy) {
  TempDir dir;
  std::string why;
  EXPECT_EQ(TraceFile::open("no/such/folder/t.trc", why), nullptr);
  EXPECT_EQ(why, "no/such/folder/t.trc: No such file or directory");
}

TEST(TraceFile, AWriteThatFailsStopsTheTraceQuietly) {
  std::string why;
  auto trace = TraceFile::open("/dev/full", why);
  ASSERT_NE(trace, nullptr) << why;
  trace->record(makeLocalTime(2026, 12, 22), TraceKind::kOut, "lost");
  EXPECT_FALSE(trace->stopped()) << "held until the door waits";
  trace->flush();
  EXPECT_TRUE(trace->stopped());
  trace->record(makeLocalTime(2026, 12, 22), TraceKind::kOut, "after");  // nothing, no throw
  trace->flush();
  EXPECT_TRUE(trace->stopped());
}

}  // namespace
}  // namespace quorel
