// Absolute paths for another program to find a file by, and folders made
// on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "door/os/errors.h"
#include "door/os/files.h"
#include "tests/support/temp_dir.h"

namespace quorel {
namespace {

using vexlot::testing::TempDir;

TEST(AbsolutePath, TakesTheCurrentFolderAndDropsDotsWithoutLookingAtTheDisk) {
  TempDir dir;
  const std::string here = dir.path().string();
  const struct {
    const char* name;
    std::string absolute;
  } cases[] = {
      {".", here},
      {"game", here + "/game"},
      {"./game//league/", here + "/game/league"},
      {"../x", dir.path().parent_path().string() + "/x"},
      {"/var/spool/../spool/./binkd", "/var/spool/binkd"},
      {"/..", "/"},
      {"/", "/"},
  };
  // Names without a leading slash start from the temporary folder, and ".." is worked out on the
  // text alone: "/var/spool/../spool/./binkd" loses "spool/.." and "." to give "/var/spool/binkd",
  // whether or not it exists. At the root ".." stays at "/".
  for (const auto& c : cases) EXPECT_EQ(absolutePath(c.name), c.absolute) << c.name;
}

TEST(MakeFolders, MakesEveryFolderOnTheWayAndRefusesAFileInIt) {
  TempDir dir;
  makeFolders(dir.path().string() + "/a/b/c", 1);
  // The relative name finds the folders because TempDir's folder is the current one.
  EXPECT_TRUE(std::filesystem::is_directory("a/b/c"));
  makeFolders(dir.path().string() + "/a/b/c", 1);  // there already

  TempDir::write("a/file", "x");
  try {
    makeFolders(dir.path().string() + "/a/file/d", 1);
    // FAIL() returns from the test, so the removals below run only after the refusal.
    FAIL() << "a file in the way was taken for a folder";
  } catch (const RunError& error) {
    // Only the path's tail is matched, since the temporary folder comes before it.
    EXPECT_NE(error.detail().find("a/file is there and is not a folder"), std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(removeFile("a/file"));
  EXPECT_TRUE(removeFile("a/file"));  // gone is gone
}

}  // namespace
}  // namespace quorel
