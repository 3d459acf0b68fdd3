// A secret's file: made 0600 and never over another, and read only while it
// is the owner's alone.
#include "door/os/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "door/os/errors.h"
#include "tests/support/temp_dir.h"

namespace quorel {
namespace {

using vexlot::testing::TempDir;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type but keeps the set-id and sticky bits, so the comparison with 0600
  // is exact.
  return st.st_mode & 07777;
}

// Gives the error's detail, or "read" when the file was read, so both outcomes compare as text.
std::string refusal(const std::string& path) {
  try {
    readPrivateFile(path, 4096);
  } catch (const RunError& error) {
    return error.detail();
  }
  return "read";
}

TEST(PrivateFile, IsMadeForItsOwnerAloneWhateverTheUmaskAndNeverOverAnother) {
  TempDir dir;
  // A umask of 0 takes no bits away, so 0600 has to come from createPrivateFile itself. The umask
  // belongs to the whole process and is put back at once.
  const mode_t was = ::umask(0);
  createPrivateFile("key", "secret\n");
  ::umask(was);
  EXPECT_EQ(modeOf("key"), 0600u);
  EXPECT_EQ(readPrivateFile("key", 4096), "secret\n");

  EXPECT_THROW(createPrivateFile("key", "other\n"), RunError);
  EXPECT_EQ(readPrivateFile("key", 4096), "secret\n");
}

TEST(PrivateFile, OneThatOthersCouldReadOrThatIsNoFileOfItsOwnIsRefused) {
  TempDir dir;
  TempDir::write("key", "secret\n");
  // The last mode, 0620, lets the group write but not read, and is refused too.
  for (const mode_t mode : {0644, 0640, 0604, 0620}) {
    ::chmod("key", mode);
    EXPECT_NE(refusal("key").find("chmod 600 key"), std::string::npos) << std::oct << mode;
  }
  ::chmod("key", 0600);
  EXPECT_EQ(refusal("key"), "read");

  // Its target was just read at 0600, so only the link itself can cause the refusal.
  std::filesystem::create_symlink("key", "link");
  EXPECT_NE(refusal("link").find("is a link"), std::string::npos);
  std::filesystem::create_directory("folder");
  ::chmod("folder", 0700);
  EXPECT_NE(refusal("folder").find("not a regular file"), std::string::npos);
  EXPECT_NE(refusal("missing").find("does not open"), std::string::npos);
  // 5000 bytes exceed the 4096 that refusal() allows.
  TempDir::write("long", std::string(5000, 'k'));
  ::chmod("long", 0600);
  EXPECT_NE(refusal("long").find("too long"), std::string::npos);
}

}  // namespace
}  // namespace quorel
