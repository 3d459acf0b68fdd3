// GAMEERROR, the game's stop for an error it cannot get past: the number on
// the local screen, nothing to the caller, and the error where a sysop finds
// it after the fact, in QUOREL.ERR and on standard error; exit code 1.
#include "game/game_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "door/lifecycle/error_log.h"
#include "game/contest/player_file.h"
#include "game/game.h"
#include "support/door_fixture.h"
#include "support/temp_dir.h"
#include "support/visit_fixture.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::VisitFixture;

// What `run` wrote to standard error.
template <typename F>
std::string standardErrorOf(F&& run) {
  ::testing::internal::CaptureStderr();
  run();
  return ::testing::internal::GetCapturedStderr();
}

std::vector<std::string> linesOf(const std::string& text, char end) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t stop = text.find(end, at);
    lines.push_back(text.substr(at, stop - at));
    at = stop == std::string::npos ? text.size() : stop + 1;
  }
  return lines;
}

TEST(Gameerror, ShowsTheNumberLocallyReportsItAndEndsTheProgram) {
  struct Case {
    const char* name;
    bool logIsAFolder;
    const char* log;
  };
  const Case cases[] = {
      {"into the log", false, "Quorel: ERROR #  61  in Line 2102  ON 12-22-2026 AT 14:30:00\r\n"},
      {"a log that cannot be written still leaves the line on standard error", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quorel::testing::DoorFixture f;
    f.remoteAnsi();
    TempDir dir;
    if (c.logIsAFolder) fs::create_directory("QUOREL.ERR");
    Game game{f.door};
    f.screen.locate(5, 1);
    const quorel::RunError error(quorel::kDiskFull, 2102,
                                 "writing player.dat (as ./.player.dat.a1B2c3): No space left");
    int code = -1;
    const std::string said = standardErrorOf([&] {
      try {
        GAMEERROR(game, error);
      } catch (const quorel::ProgramEnd& end) {
        code = end.exitCode;
      }
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(f.screen.rowText(5).substr(0, 12), "Error =  61 ");
    EXPECT_EQ(f.link.sent(), "") << "nothing to the caller";
    if (c.log != nullptr) {
      EXPECT_EQ(TempDir::read("QUOREL.ERR"), c.log);
    }
    EXPECT_EQ(said,
              "vexlot: error 61 (Disk Full) at 2102: writing player.dat "
              "(as ./.player.dat.a1B2c3): No space left\n");
  }
}

TEST(Gameerror, TheReportLineStaysOneLine) {
  struct Case {
    quorel::RunError error;
    const char* line;
  };
  const Case cases[] = {
      {quorel::RunError(62, 12), "vexlot: error 62 (Input Past End) at 12"},
      {quorel::RunError(13, 2101, "player.dat line 1: \"a\r\n\x1b[2J\""),
       "vexlot: error 13 (Type Mismatch) at 2101: player.dat line 1: \"a???[2J\""},
  };
  for (const auto& c : cases) EXPECT_EQ(errorReportLine(c.error), c.line);
}

// What a sysop or a board can get wrong, each stopping a whole visit in the
// game's handler: it ends with exit code 1, one entry in QUOREL.ERR with the
// game's location and one line on standard error that names the file.
struct Failure {
  const char* name;
  void (*setUp)(VisitFixture&);
  int16_t number;
  int16_t location;
  const char* named;  // on standard error
  friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
};

class SysopsError : public ::testing::TestWithParam<Failure> {};

TEST_P(SysopsError, IsReportedWhereTheSysopLooks) {
  const Failure& failure = GetParam();
  VisitFixture v(VEXLOT_SOURCE_DIR "/assets");
  failure.setUp(v);
  v.answer("<Any Key>", " ").answer("<Any Key>", " ").answer("Play or Quit", "Q");
  v.answer("<More>", " ");
  int code = -1;
  const std::string said = standardErrorOf([&] { code = v.run(); });
  EXPECT_EQ(code, 1);

  const std::vector<std::string> log = linesOf(VisitFixture::read("QUOREL.ERR"), '\n');
  ASSERT_EQ(log.size(), 1u) << VisitFixture::read("QUOREL.ERR");
  const std::string entry = "Quorel: ERROR # " + quorel::logNumber(failure.number) + " in Line" +
                            quorel::logNumber(failure.location) + " ON 12-22-2026 AT ";
  EXPECT_EQ(log[0].substr(0, entry.size()), entry) << log[0];

  const std::vector<std::string> lines = linesOf(said, '\n');
  ASSERT_EQ(lines.size(), 1u) << said;
  const std::string start = "vexlot: error " + std::to_string(failure.number) + " ";
  EXPECT_EQ(lines[0].substr(0, start.size()), start) << lines[0];
  EXPECT_NE(lines[0].find(failure.named), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Visit, SysopsError,
    ::testing::Values(
        Failure{"ADamagedPlayerFile",
                [](VisitFixture&) {
                  VisitFixture::write("player.dat", VisitFixture::crlfLines({" abc "}));
                },
                13, 2101, "player.dat line 1"},
        Failure{"AFolderForThePlayerFile",
                [](VisitFixture&) { fs::create_directory("player.dat"); }, 75, 2101,
                "player.dat is not a regular file"},
        Failure{"AFolderForTheLockFile", [](VisitFixture&) { fs::create_directory("player.lck"); },
                75, 2201, "the lock file player.lck"},
        Failure{"ABulletinPathThatCannotBeWritten",
                [](VisitFixture& v) { v.config[6] = "no/such/folder/topten.txt"; }, 76, 2402,
                "no/such/folder"},
        Failure{"AConfigurationOfSixLines", [](VisitFixture& v) { v.config.resize(6); }, 62, 12,
                "node1.cfg has 6 lines"}),
    [](const ::testing::TestParamInfo<Failure>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace vexlot
