// The caller's bytes of one whole scripted visit (start, P, 20 spins, Q,
// the scoreboard, the exit), byte for byte as recorded in tests/data.  A
// change to how the door collects, orders or sends its output must leave
// them as they are; a change that means to alter what a caller gets
// records them again with VEXLOT_RECORD=1 and says why in its commit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/visit_fixture.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::VisitFixture;

const fs::path kRecording = fs::path(VEXLOT_SOURCE_DIR) / "tests/data/scripted_visit.caller";

// Control bytes as \xNN, so that a failure message can be read.
std::string printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      out += hex;
    }
  }
  return out;
}

// The position of the first byte where the two differ, with a little of
// each around it.
std::string firstDifference(const std::string& got, const std::string& want) {
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t from = at > 40 ? at - 40 : 0;
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(want.size()) +
         "\n got: " + printable(got.substr(from, 80)) +
         "\nwant: " + printable(want.substr(from, 80));
}

TEST(CallerStream, AScriptedVisitSendsTheRecordedBytes) {
  VisitFixture v(VEXLOT_SOURCE_DIR "/assets");
  // A win of each kind among the losses.
  v.windows = {"BBB BBB BBB", "777 FSP $$$", "FSP 7$B SPF", "J7$ FJB SSS", "PPP SFS 7B$"};
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "P")
      .answerEach(20, "1000\r", 3)
      .answer("", "Q\r")
      .answer("<More>", " ");
  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.spins(), 20);

  const std::string& sent = v.link.sent();
  if (const char* record = std::getenv("VEXLOT_RECORD"); record != nullptr && *record == '1') {
    std::ofstream(kRecording, std::ios::binary) << sent;
    GTEST_SKIP() << "recorded " << sent.size() << " bytes in " << kRecording;
  }
  const std::string want = testing::TempDir::read(kRecording);
  ASSERT_FALSE(want.empty()) << "no recording at " << kRecording;
  EXPECT_TRUE(sent == want) << firstDifference(sent, want);
}

}  // namespace
}  // namespace vexlot
