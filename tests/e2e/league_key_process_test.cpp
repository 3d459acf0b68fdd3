// `vexlot league key` as a sysop runs it: the key made once and kept, its
// public line printed again on every run, and a key open to others refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/door_process.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

using namespace vexlot::testing;
namespace fs = std::filesystem;

TEST(LeagueKeyProcess, AKeyIsMadeOnceAndItsPublicLineIsPrintedAgainOnEveryRun) {
  TempDir dir;
  const CommandRun made = runCommand({"league", "key", "--folder", "."}, dir.path(), {});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  ASSERT_TRUE(made.out.starts_with("vexlot-ed25519:")) << made.out;
  EXPECT_EQ(made.err, "");
  const std::string secret = TempDir::read("league.key");
  EXPECT_EQ(fs::status("league.key").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  const CommandRun again = runCommand({"league", "key"}, dir.path(), {});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, made.out) << "the same public key, for the hub";
  EXPECT_NE(again.err.find("is there already and is kept"), std::string::npos) << again.err;
  EXPECT_EQ(TempDir::read("league.key"), secret) << "never replaced";

  ::chmod("league.key", 0644);
  const CommandRun open = runCommand({"league", "key"}, dir.path(), {});
  EXPECT_EQ(open.exitCode, 1);
  EXPECT_EQ(open.out, "");
  EXPECT_NE(open.err.find("open to others: chmod 600"), std::string::npos) << open.err;
}

}  // namespace
}  // namespace vexlot
