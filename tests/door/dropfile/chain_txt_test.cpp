// CHAIN.TXT: WWIV's file read into the caller's record; seconds as whole
// minutes; nothing is written back.
#include "door/dropfile/chain_txt.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"
#include "support/fixture_files.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

using testing::dropFixtureLines;
using vexlot::testing::TempDir;

TEST(ChainRead, AWwivFileReadsIntoItsFields) {
  // As WWIV 4 wrote it: LF only, seconds with two decimals and blanks before.
  CallerSession s;
  readChainLines(dropFixtureLines("wwiv/CHAIN.TXT"), s);
  EXPECT_EQ(s.dropKind, DropKind::kChainTxt);
  EXPECT_EQ(s.userRecord, 47);
  EXPECT_EQ(s.alias, "MOTH KING");
  EXPECT_EQ(s.userName, "DELIA R. FARROW");
  EXPECT_EQ(s.lastDateOn, "03/07/91") << "as the board wrote it";
  EXPECT_EQ(s.pageLength, 24);
  EXPECT_EQ(s.securityLevel, 60);
  EXPECT_EQ(s.isSysop.value, 0);
  EXPECT_EQ(s.colorMode.value, -1);
  EXPECT_EQ(s.minutesLeft, 29) << "1785.40 seconds: whole minutes, not the nearest";
  EXPECT_EQ(s.connectSpeed, "9600");
  EXPECT_EQ(s.comPort, 2);
  EXPECT_EQ(s.minutesUsed, 9) << "595 seconds";
  EXPECT_EQ(s.uploadK, 12);
  EXPECT_EQ(s.uploads, 3);
  EXPECT_EQ(s.downloadK, 40);
  EXPECT_EQ(s.downloads, 7);
  EXPECT_EQ(s.nodeNumber, 1);
  EXPECT_EQ(s.localDisplay.value, -1);
  EXPECT_EQ(s.logonTime, "") << "CHAIN.TXT gives none";
}

TEST(ChainRead, TheTrapsOfItsLines) {
  std::vector<std::string> lines(29);
  lines[15] = "1799";  // seconds left: 29 whole minutes, not 30
  lines[19] = "KB";    // the board's own keyboard
  lines[20] = "20";    // a port past 15, taken as it is
  lines[12] = "1";
  lines[13] = "0";
  CallerSession s;
  s.colorMode.value = 0;
  readChainLines(lines, s);
  EXPECT_EQ(s.minutesLeft, 29);
  EXPECT_EQ(s.connectSpeed, "LOCAL");
  EXPECT_EQ(s.comPort, 20);
  EXPECT_EQ(s.isSysop.value, 1);
  EXPECT_EQ(s.colorMode.value, 0) << "no 1 in line 14 leaves colour alone";
  // A short file is no error: the rest is empty.
  CallerSession empty;
  readChainLines({"5"}, empty);
  EXPECT_EQ(empty.userRecord, 5);
  EXPECT_EQ(empty.minutesLeft, 0);
}

TEST(ChainWrite, NothingIsWrittenBack) {
  TempDir dir;
  const std::string bytes = "1\n2\n3\n";
  TempDir::write("CHAIN.TXT", bytes);
  testing::DoorFixture f;
  f.door.session.dropFilePath = "CHAIN.TXT";
  f.door.session.dropKind = DropKind::kChainTxt;
  f.door.WRITEBACK();
  EXPECT_EQ(TempDir::read("CHAIN.TXT"), bytes);
}

}  // namespace
}  // namespace quorel
