// A game folder's league: none without league.cfg, and every problem of
// the set-up or the key said for the sysop, with the file it is in.
#include "game/league/league_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/league_folder.h"
#include "tests/support/temp_dir.h"

namespace vexlot {
namespace {

using testing::TempDir;

// A key passed here that differs from the one in league.key makes the set-up contradict itself,
// which the mismatch case below relies on. Board 1 is both the hub and the first member, so its
// own key stands in the roster too.
std::string hubConfig(const PublicKey& ownMember) {
  return "league demo\nrole hub\nboard 1\naddress 1:1/1\noutbound /o\ninbound /i\n"
         "member 1 1:1/1 " + publicKeyText(ownMember) + " \"Hub\"\n"
         "member 2 1:1/2 " + publicKeyText(testing::leagueKeysOf(2).publicKey) + " \"Two\"\n";
}

// The name is relative, so the key lands in the current folder and a TempDir has to be alive
// first. The chmod comes after the write because the umask does not touch it, so a test gets
// exactly the mode it asks for.
void writeKey(const KeyPair& keys, mode_t mode = 0600) {
  TempDir::write(kLeagueKeyName, secretKeyText(keys.secretKey) + "\n");
  ::chmod(kLeagueKeyName, mode);
}

// Only a LeagueSetUpError is turned into text; another exception escapes and fails the test. A
// folder in no league also gives "no problem", so a search for an expected message fails there as
// well.
std::string problemOf(std::string_view folder = ".") {
  try {
    loadLeagueSetUp(folder);
  } catch (const LeagueSetUpError& error) {
    return error.what();
  }
  return "no problem";
}

TEST(LeagueSetUp, AFolderWithoutLeagueCfgIsInNoLeague) {
  TempDir dir;
  // The key is there on purpose: league.cfg alone decides, and its absence gives an empty
  // optional, not an error.
  writeKey(testing::leagueKeysOf(1));
  EXPECT_FALSE(loadLeagueSetUp("."));
}

TEST(LeagueSetUp, ReadsTheSetUpAndTheKeyWithPathsMadeAbsolute) {
  TempDir dir;
  TempDir::write(kLeagueConfigName, hubConfig(testing::leagueKeysOf(1).publicKey));
  writeKey(testing::leagueKeysOf(1));
  const std::optional<LeagueSetUp> setUp = loadLeagueSetUp(".");
  ASSERT_TRUE(setUp);
  // "." went in, so the path coming back proves it was made absolute.
  EXPECT_EQ(setUp->paths.game, dir.path().string());
  EXPECT_EQ(setUp->paths.pendingSnapshot({2027, 1}),
            dir.path().string() + "/league/pending/2027-W01.snapshot");
  EXPECT_EQ(setUp->keys.publicKey, testing::leagueKeysOf(1).publicKey);
  EXPECT_EQ(setUp->config.members.size(), 2u);
}

TEST(LeagueSetUp, EachProblemIsSaidWithItsFile) {
  struct Case {
    const char* what;
    std::string config;
    std::optional<KeyPair> key;
    mode_t keyMode;
    const char* said;
  };
  // In the last case the file holds board 1's key while the roster gives the key of board 9 for
  // it.
  const Case cases[] = {
      {"a bad line", "league demo\nrole bored\n", testing::leagueKeysOf(1), 0600, "league.cfg line 2: role"},
      {"no key yet", hubConfig(testing::leagueKeysOf(1).publicKey), std::nullopt, 0600,
       "league.key is missing: make the board's key with \"vexlot league key\""},
      {"a key open to others", hubConfig(testing::leagueKeysOf(1).publicKey), testing::leagueKeysOf(1), 0644,
       "league.key is mode 0644, open to others: chmod 600"},
      {"a hub listing another key for itself", hubConfig(testing::leagueKeysOf(9).publicKey), testing::leagueKeysOf(1), 0600,
       "lists board 1 with another key than"},
  };
  // Each case has a fresh folder, or an earlier case's key would hide that the key is missing.
  for (const Case& c : cases) {
    TempDir dir;
    TempDir::write(kLeagueConfigName, c.config);
    if (c.key) writeKey(*c.key, c.keyMode);
    EXPECT_NE(problemOf().find(c.said), std::string::npos) << c.what << ": " << problemOf();
  }

  TempDir dir;
  TempDir::write(kLeagueConfigName, hubConfig(testing::leagueKeysOf(1).publicKey));
  // The prefix is right and the rest is not a key. Mode 0600 keeps the complaint about the mode
  // from coming instead.
  TempDir::write(kLeagueKeyName, "vexlot-ed25519-secret:not-a-key\n");
  ::chmod(kLeagueKeyName, 0600);
  EXPECT_NE(problemOf().find("holds no league key"), std::string::npos) << problemOf();
}

TEST(LeagueSetUp, AKeyIsMadeOnceAndItsPublicHalfIsWhatTheFileHolds) {
  TempDir dir;
  const LeaguePaths paths = leaguePaths(".");
  const PublicKey made = makeLeagueKey(paths);
  struct stat st {};
  ASSERT_EQ(::stat(kLeagueKeyName, &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Listing the returned key for board 1 lets the load succeed only if league.key holds its secret
  // half.
  TempDir::write(kLeagueConfigName, hubConfig(made));
  const std::optional<LeagueSetUp> setUp = loadLeagueSetUp(".");
  ASSERT_TRUE(setUp);
  EXPECT_EQ(setUp->keys.publicKey, made);
  // A second make must throw, and the load after it shows that the first key was not overwritten.
  EXPECT_THROW(makeLeagueKey(paths), LeagueSetUpError);
  EXPECT_EQ(loadLeagueSetUp(".")->keys.publicKey, made);
}

TEST(LeagueSetUp, PacketNamesAndTimesAreThoseBinkdAndTheLogTake) {
  EXPECT_EQ(snapshotFileName(2, {2027, 1}, 1798848000123), "s2-2027W01-1798848000123.vxl");
  EXPECT_EQ(tableFileName({2026, 53}, 7), "t-2026W53-7.vxl");
  // 3723456 ms is 1 h 2 min 3 s and 456 ms; the fraction is dropped, not rounded.
  EXPECT_EQ(utcText(1799020800000 + 3723456), "2027-01-04 01:02:03");
  EXPECT_EQ(utcText(0), "1970-01-01 00:00:00");
}

}  // namespace
}  // namespace vexlot
