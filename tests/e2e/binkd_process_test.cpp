// A file queued with the outbound's own operations, carried by the real
// binkd: two nodes on the loopback address, the sender's one-shot poll, and
// the file in the receiver's secure inbound, where the inbound scan finds
// it.  Skipped where binkd is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/os/bso_outbound.h"
#include "support/binkd.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using namespace vexlot::testing;

TEST(BinkdProcess, AFileQueuedForANodeReachesItsInbound) {
  if (!binkdInstalled()) GTEST_SKIP() << kBinkdProgram << " is not installed";
  TempDir dir;
  const int portA = freeLoopbackPort();
  int portB = freeLoopbackPort();
  while (portB == portA) portB = freeLoopbackPort();
  ASSERT_GT(portA, 0);
  ASSERT_GT(portB, 0);
  BinkdNode a(dir.path() / "a", "1:1/1", portA, {{"1:1/2", portB, "sesame"}});
  BinkdNode b(dir.path() / "b", "1:1/2", portB, {{"1:1/1", portA, "sesame"}});
  ASSERT_TRUE(b.serve()) << binkdLog(b);

  const fs::path spool = dir.path() / "spool";
  fs::create_directory(spool);
  const fs::path file = spool / "week.vxp";
  TempDir::write(file, "the week's snapshot");
  ASSERT_EQ(quorel::queueForNode(a.outbound().string(), "00010002", "flo", file.string()).what,
            quorel::Queued::kAdded);

  EXPECT_EQ(a.poll("1:1/2"), 0) << binkdLog(a);
  EXPECT_EQ(quorel::listRegularFiles(b.inbound().string(), "*.vxp"),
            std::vector<std::string>{"week.vxp"})
      << binkdLog(a) << binkdLog(b);
  EXPECT_EQ(TempDir::read(b.inbound() / "week.vxp"), "the week's snapshot");
  EXPECT_TRUE(fs::is_empty(b.insecureInbound())) << "a session with the node's password";
  EXPECT_FALSE(fs::exists(file)) << "^ in the flow file: binkd deletes what it sent";
  EXPECT_FALSE(fs::exists(a.outbound() / "00010002.flo")) << "every line sent";
  EXPECT_FALSE(fs::exists(a.outbound() / "00010002.bsy"));
}

}  // namespace
}  // namespace vexlot
