// The table of drop-file kinds as a whole: what a new row must get right
// for start-up to recognise its file and for QUOREL.ERR to name it.
#include "door/dropfile/drop_kinds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "door/dropfile/drop_file_path.h"
#include "door/dropfile/pcboard/caller_log.h"
#include "door/dropfile/pcboard/pcboard_dat.h"
#include "door/dropfile/pcboard/pcboard_sys.h"
#include "door/dropfile/pcboard/pcboard_users.h"

namespace quorel {
namespace {

// The name as a Linux board writes it: lower case, the x of DORINFOx.DEF
// a node number.
std::string writtenName(std::string_view name) {
  std::string file;
  for (const char c : name)
    file += c == 'x' ? '3' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return file;
}

TEST(DropKinds, EachRowIsFoundByItsKindAndItsNameAndIsWhole) {
  for (const DropKindRow& row : dropKinds()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dropKindRow(row.kind), &row) << "one row per kind";
    EXPECT_EQ(dropKindOfPath("/bbs/node1/" + writtenName(row.name)), row.kind)
        << "no earlier row's name ends this one's";
    EXPECT_NE(row.readLines != nullptr, row.readRecords != nullptr) << "exactly one reader";
    if (row.readLines != nullptr) {
      EXPECT_NE(row.readTag, 0) << "a failure would be logged from nowhere";
      EXPECT_EQ(row.writeText != nullptr, row.writeTag != 0) << "a writer goes with its tag";
      EXPECT_EQ(row.writeRecords, nullptr);
    }
  }
  EXPECT_EQ(dropKindRow(DropKind::kNone), nullptr);
}

// QUOREL.ERR tells the sysop which file failed only by its location.
TEST(DropKinds, NoTwoFilesReportFromTheSamePlace) {
  std::map<int16_t, std::string> places = {
      {kPcboardSysReadTag, "reading PCBOARD.SYS"},
      {kPcboardSysWriteTag, "writing PCBOARD.SYS"},
      {kPcboardSysOfUsersSysTag, "reading the PCBOARD.SYS beside USERS.SYS"},
      {kUsersSysReadTag, "reading USERS.SYS"},
      {kUsersSysWriteTag, "writing USERS.SYS"},
      {kCallerLogTag, "the caller log"},
      {kPcboardDatReadTag, "reading PCBOARD.DAT"},
  };
  ASSERT_EQ(places.size(), 7u) << "PCBoard's own places";
  for (const DropKindRow& row : dropKinds()) {
    for (const auto& [tag, what] :
         {std::pair{row.readTag, "reading "}, {row.writeTag, "writing "}}) {
      if (tag == 0) continue;
      const auto [at, added] = places.emplace(tag, what + std::string(row.name));
      EXPECT_TRUE(added) << what << row.name << " reports from " << tag << ", as " << at->second;
    }
  }
}

}  // namespace
}  // namespace quorel
