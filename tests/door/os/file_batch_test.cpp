// Many files replaced as one step, the temporaries a killed run leaves,
// and a second name for a file.
#include "door/os/file_batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "door/os/errors.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using vexlot::testing::TempDir;

// The names are sorted because a folder is listed in no fixed order. Names with a leading dot are
// included, so a leftover temporary shows.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFilesTogether, ReplacesEachWholeAndLeavesNoTemporary) {
  TempDir dir;
  fs::create_directory(dir.path() / "w");
  TempDir::write(dir.path() / "w" / "2.snapshot", "old");
  // The batch mixes a file that exists, a new one and an empty one, in two folders.
  replaceFilesTogether({{(dir.path() / "w" / "2.snapshot").string(), "new two"},
                        {(dir.path() / "w" / "3.snapshot").string(), "three"},
                        {(dir.path() / "x").string(), ""}},
                       0);
  EXPECT_EQ(TempDir::read(dir.path() / "w" / "2.snapshot"), "new two");
  EXPECT_EQ(TempDir::read(dir.path() / "w" / "3.snapshot"), "three");
  EXPECT_EQ(namesIn(dir.path() / "w"), (std::vector<std::string>{"2.snapshot", "3.snapshot"}));
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "w" / "3.snapshot").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The first file could be written without trouble, but its rename has to wait until the text of
// every file is down. The missing folder is therefore noticed while "a" is still the old one.
TEST(ReplaceFilesTogether, AFailureLeavesTheFilesNotRenamedAsTheyWereAndNoTemporary) {
  TempDir dir;
  TempDir::write(dir.path() / "a", "old a");
  EXPECT_THROW(replaceFilesTogether({{(dir.path() / "a").string(), "new a"},
                                     {(dir.path() / "missing" / "b").string(), "b"}},
                                    0),
               RunError);
  EXPECT_EQ(TempDir::read(dir.path() / "a"), "old a");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a"});
}

TEST(RemoveTemporariesIn, TakesOnlyRegularFilesNamedAsTemporaries) {
  TempDir dir;
  // A temporary's name is a dot, a name, another dot and exactly six letters or digits. The first
  // two fit; .x.abc has three at the end and .table.a1B2c3d has seven.
  for (const char* name :
       {".2.snapshot.a1B2c3", ".table.ZZZZZZ", ".x.abc", "table", ".hidden", ".table.a1B2c3d"})
    TempDir::write(dir.path() / name, "x");
  // This folder and the link below have fitting names, so it is their type alone that keeps them.
  fs::create_directory(dir.path() / ".dir.abcdef");
  fs::create_symlink("table", dir.path() / ".link.abcdef");
  EXPECT_EQ(removeTemporariesIn(dir.path().string()), 2u);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".dir.abcdef", ".hidden", ".link.abcdef",
                                                           ".table.a1B2c3d", ".x.abc", "table"}));
}

TEST(LinkOrCopyFile, GivesTheFileASecondNameThatOutlivesTheFirst) {
  TempDir dir;
  TempDir::write(dir.path() / "table", "the table");
  linkOrCopyFile((dir.path() / "table").string(), (dir.path() / "t-1.vxl").string(), 0);
  // The second call finds the name already there and must pass quietly, so that a run can be
  // repeated.
  linkOrCopyFile((dir.path() / "table").string(), (dir.path() / "t-1.vxl").string(), 0);
  fs::remove(dir.path() / "table");
  EXPECT_EQ(TempDir::read(dir.path() / "t-1.vxl"), "the table");
  EXPECT_THROW(linkOrCopyFile((dir.path() / "gone").string(), (dir.path() / "t-2.vxl").string(), 0),
               RunError);
}

}  // namespace
}  // namespace quorel
