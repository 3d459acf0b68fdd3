// `vexlot scores`: the standings as text and as a web page from a small
// player.dat, the command's exits, its wait for a save in progress, and the
// page in a real browser beside the ANSI bulletin in ansilove.
#include "game/contest/scores.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door/os/files.h"
#include "game/contest/bulletins.h"
#include "game/contest/player_file_text.h"
#include "game/tools/scores_command.h"
#include "support/lock_queue.h"
#include "support/temp_dir.h"

namespace vexlot {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::waitsForLock;

// Five players out of order, two of them level; names with the characters
// HTML gives a meaning, one typed in code page 437 (0x82, e acute), one
// unquoted with quotes inside as a sysop's editor may leave it.
std::string fixtureFile() {
  // PassesTidy and the browser test call this after a TempDir has become the current folder, so
  // VEXLOT_SOURCE_DIR has to be an absolute path; a relative one would be looked up inside the
  // temporary folder.
  return TempDir::read(fs::path(VEXLOT_SOURCE_DIR) / "tests/data/scores/player.dat");
}

PlayerTable fixtureTable() {
  return parsePlayerFile(fixtureFile());
}

// A final newline adds no empty element, so texts with and without one compare equal here. Blank
// lines in the middle do become empty strings, and the indexes used below count them.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// ---- the text -------------------------------------------------------------

TEST(ScoresText, ListsEveryPlayerHighestFirstInTheBulletinsColumns) {
  // The amounts are flush right at column 66, counted in characters: the e acute takes two bytes
  // in UTF-8 but one column. The two players level at $500,000 get places of their own, 3 and 4,
  // not a shared one.
  const std::vector<std::string> expected = {
      "                                   THIS WEEK",
      "",
      "                             -=-=  SCOREBOARD =-=-",
      "",
      "                                  VEXLOT SLOTS",
      "",
      "",
      "                1 - Ada <b>Lovelace                     $1,250,000",
      "                2 - Tom \"Ace\" Lee                         $980,500",
      "                3 - Jos\u00e9 & <i>                            $500,000",
      "                4 - Mo                                    $500,000",
      "                5 - Zed                                    $12,345",
      "",
      "                All-time high:      Ada <b>Lovelace, $2,000,000 on 12-22-2026",
      "                Last week's winner: Bob & Co, $900,000",
  };
  EXPECT_EQ(lines(scoresText(fixtureTable())), expected);
}

TEST(ScoresText, AnEmptyWeekSaysSoAndHonoursNobody) {
  // The seven heading lines fill indexes 0 to 6, which leaves index 7 for the notice. A size of
  // exactly eight also proves that no honours follow, and as an ASSERT it keeps shown[7] in range.
  const std::vector<std::string> shown = lines(scoresText(PlayerTable{}));
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[7], "                " + std::string(kNobodyPlayed));
}

TEST(ScoresText, PlacesOfTwoAndThreeDigitsKeepTheirDashesInOneColumn) {
  PlayerTable table;
  // The bankrolls fall from 120 to 1 in file order, so player P<i> takes place i + 1 and the loop
  // below can work out the name from the place.
  for (int i = 0; i < 120; ++i)
    table.players.push_back({"P" + std::to_string(i), "12-21-2026", "1", 120.0 - i, 1});
  const std::vector<std::string> shown = lines(scoresText(table));
  for (const int place : {1, 10, 100, 120}) {
    // Place 1 stands at index 7, after the seven heading lines, hence 6 + place. The number has to
    // start at 17 less its digits, so 1 starts at 16, 10 at 15 and 100 at 14, and the dash after
    // it lands in the same column for all of them. These names are plain ASCII, so the byte length
    // of 66 is also the width.
    const std::string& line = shown[6 + place];
    EXPECT_EQ(line.find(std::to_string(place) + " - P" + std::to_string(place - 1)),
              17 - std::to_string(place).size())
        << line;
    EXPECT_EQ(line.size(), 66u) << line;
  }
}

// ---- the page -------------------------------------------------------------

// Every tag of the page: a name that reached the page unescaped shows up
// as a tag of its own here.
std::vector<std::string> tagsOf(const std::string& page) {
  std::vector<std::string> tags;
  // Matches from a < to the next >, whatever lies between, so a raw <b> inside a name is collected
  // like the page's own tags.
  const std::regex tag("<[^>]*>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator();
       ++it)
    tags.push_back(it->str());
  return tags;
}

TEST(ScoresHtml, EscapesEveryNameAndHasOnlyItsOwnTags) {
  const std::string page = scoresHtml(fixtureTable());
  // Tags are compared as whole strings, attributes and quotes included. A new class or attribute
  // on the page therefore needs its entry here, except on meta tags, which the loop lets through.
  const std::set<std::string> allowed = {"<!DOCTYPE html>",
                                         "<html lang=\"en\">",
                                         "<head>",
                                         "<meta charset=\"utf-8\">",
                                         "<title>",
                                         "</title>",
                                         "<style>",
                                         "</style>",
                                         "</head>",
                                         "<body>",
                                         "<pre>",
                                         "</pre>",
                                         "</body>",
                                         "</html>",
                                         "<span class=\"m\">",
                                         "<span class=\"r\">",
                                         "<span class=\"b\">",
                                         "<span class=\"c\">",
                                         "<span class=\"y\">",
                                         "</span>"};
  for (const std::string& tag : tagsOf(page)) {
    if (tag.starts_with("<meta ")) continue;
    EXPECT_TRUE(allowed.count(tag)) << tag;
  }
  // The opening tag is part of the text sought, so this checks the colour of a name as well as its
  // escaping. Bob & Co is no player but last week's winner, which shows that the honours are
  // escaped too.
  for (const char* name : {"<span class=\"c\">Ada &lt;b&gt;Lovelace</span>",
                           "<span class=\"c\">Tom &quot;Ace&quot; Lee</span>",
                           "<span class=\"c\">Jos\u00e9 &amp; &lt;i&gt;</span>",
                           "<span class=\"c\">Bob &amp; Co</span>"})
    EXPECT_NE(page.find(name), std::string::npos) << name;
  EXPECT_NE(page.find("<span class=\"y\">$1,250,000</span>"), std::string::npos);
  // Covers the apostrophe, which no name in the fixture has. The ampersands that begin the other
  // entities must not be escaped again: < has to give &lt; and not &amp;lt;.
  EXPECT_EQ(htmlEscaped("a'b\"c<d>e&f"), "a&#39;b&quot;c&lt;d&gt;e&amp;f");
}

TEST(ScoresHtml, IsOneUtf8PageThatLoadsNothing) {
  const std::string page = scoresHtml(fixtureTable());
  // Nothing may precede the doctype, not even a blank line or a byte order mark.
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  // The search runs over the whole page, style sheet and names included, so a fixture name holding
  // one of these strings would fail the test as well.
  for (const char* outside : {"://", "src=", "href=", "url(", "@import", "<link", "<script"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  // The bulletin's colours, the VGA palette's bright half.
  for (const char* colour : {".m{color:#f5f}", ".r{color:#f55}", ".b{color:#55f}", ".c{color:#5ff}",
                             ".y{color:#ff5}", "background:#000"})
    EXPECT_NE(page.find(colour), std::string::npos) << colour;
  // A code page 437 glyph below 32 arrives as its Unicode character.
  PlayerTable table;
  // The space and the bracket end the two hex escapes, so these are the single bytes 1 and 27. The
  // second begins a terminal's clear-screen sequence; on the page it has to become a left arrow,
  // with no raw escape byte left.
  table.players.push_back({"\x01 Smiley \x1b[2J", "12-21-2026", "1", 1, 1});
  const std::string smiley = scoresHtml(table);
  EXPECT_NE(smiley.find("\u263a Smiley \u2190[2J"), std::string::npos);
  EXPECT_EQ(smiley.find('\x1b'), std::string::npos);
}

// The name goes into the shell line unquoted, so pass a plain command word. A missing command
// gives a non-zero status, and the callers skip their test on it.
bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct Ran {
  // Stays -1 when the process did not exit by itself, for instance when a signal ended it, so it
  // cannot be mistaken for an exit code, which runs from 0 to 255.
  int code = -1;
  std::string out;
  std::string err;
};

// Runs a command line with its output in files beside it.
Ran runShell(const std::string& command) {
  // The process id keeps test programs that run side by side apart. Calls within one process share
  // the two names, which works because system() waits for the command and the files are removed
  // before the return.
  const fs::path out =
      fs::temp_directory_path() / ("vexlot-scores-out-" + std::to_string(getpid()));
  const fs::path err =
      fs::temp_directory_path() / ("vexlot-scores-err-" + std::to_string(getpid()));
  // The redirections are added at the end and bind to the last command of the line, so pass a
  // single command and not a list or a pipe. The status is in the form of waitpid and has to be
  // taken apart with the W macros.
  const int status = std::system((command + " >" + out.string() + " 2>" + err.string()).c_str());
  Ran ran{WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(out), TempDir::read(err)};
  fs::remove(out);
  fs::remove(err);
  return ran;
}

TEST(ScoresHtml, PassesTidy) {
  if (!haveCommand("tidy")) GTEST_SKIP() << "tidy is not installed (Debian package tidy)";
  TempDir dir;
  // The fixture brings players and honours, the empty table the notice page; they are two
  // different layouts and both have to be valid.
  for (const PlayerTable& table : {fixtureTable(), PlayerTable{}}) {
    TempDir::write("page.html", scoresHtml(table));
    const Ran tidy = runShell("tidy -e -q page.html");
    // tidy exits with 1 for warnings and 2 for errors, so 0 rules out both.
    EXPECT_EQ(tidy.code, 0) << tidy.out << tidy.err;
    EXPECT_EQ(tidy.out + tidy.err, "");
  }
}

// ---- the command ----------------------------------------------------------

// The command in a child process, its standard output and error in files:
// it writes to the real descriptors, and the lock it takes must be another
// process's, as a door's is.
class ScoresChild {
 public:
  explicit ScoresChild(std::vector<std::string> args) {
    // The child gets a copy of the stdio buffers. Without these flushes, text the test runner has
    // waiting could be written a second time, into the child's output file.
    std::fflush(stdout);
    std::fflush(stderr);
    // The counter tells apart several children of one test process, whose process id is the same
    // in each name.
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(++count_);
    out_ = fs::temp_directory_path() / ("vexlot-scores-" + tag + ".out");
    err_ = fs::temp_directory_path() / ("vexlot-scores-" + tag + ".err");
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Exit code 99 marks a failed set-up and lies outside the 0, 1 and 2 expected of the
      // command.
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(99);
      // There is no exec: the command runs in a copy of the test process. _exit ends that copy
      // without running the test runner's exit handlers and destructors, but it does not flush
      // stdio either, so the command has to flush what it prints through it.
      _exit(runScoresCommand(args));
    }
    EXPECT_GT(pid_, 0);
  }
  ~ScoresChild() {
    // Waits for a child that a test left early, so that no zombie remains and the output files are
    // not removed under a running writer. This blocks until the child ends, so a lock the child
    // waits for must be released first.
    if (pid_ > 0 && !finished_) finish();
    std::error_code ignored;
    fs::remove(out_, ignored);
    fs::remove(err_, ignored);
  }
  // A copy would wait for the same process again and remove the same files.
  ScoresChild(const ScoresChild&) = delete;
  ScoresChild& operator=(const ScoresChild&) = delete;

  pid_t pid() const { return pid_; }

  // Whether it has ended, without waiting.
  bool ended() {
    if (finished_) return true;
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child still runs. Once it returns the pid the child
    // is reaped and its status cannot be fetched again, so it is recorded at once for finish().
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    record(status);
    return true;
  }

  // Blocks until the child has ended and reads the files after that, so the output is complete. It
  // may be called after ended() or a second time: finished_ prevents another wait, and the
  // recorded code is returned.
  Ran finish() {
    if (!finished_) {
      int status = 0;
      if (waitpid(pid_, &status, 0) == pid_) record(status);
    }
    return {code_, TempDir::read(out_), TempDir::read(err_)};
  }

 private:
  void record(int status) {
    finished_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static inline int count_ = 0;
  pid_t pid_ = -1;
  bool finished_ = false;
  int code_ = -1;
  fs::path out_;
  fs::path err_;
};

Ran runScores(std::vector<std::string> args) {
  // The temporary lives to the end of the full expression, so finish() has read the files into the
  // result before the destructor removes them.
  return ScoresChild(std::move(args)).finish();
}

TEST(ScoresCommand, ExitsAndPrintsAsTheFolderAndOptionsSay) {
  struct Case {
    const char* name;
    std::optional<std::string> playerDat;  // nothing: no file
    std::vector<std::string> args;         // "DIR" stands for the test's folder
    int code;
    std::string out;  // the whole standard output
    std::string errHas;
  };
  const std::string fixture = fixtureFile();
  std::string countTooHigh = fixture;
  // Relies on the first " 5 " in the fixture being its player count; the file then promises nine
  // records and holds five. If the text is not there, replace() throws, so a changed fixture
  // cannot quietly turn this into a test of an undamaged file.
  countTooHigh.replace(countTooHigh.find(" 5 "), 3, " 9 ");
  std::string notANumber = fixture;
  // Puts the letter O in place of the first zero. The length stays the same, so the number is all
  // that is damaged.
  notANumber.replace(notANumber.find("980500"), 6, "98O500");
  // The codes fall into three groups: 0 when standings were printed, which includes a folder
  // without player.dat; 1 when the folder or the file cannot be used; 2 when the command line is
  // wrong. In the failing cases the standard output must be empty.
  const std::vector<Case> cases = {
      {"text from the current folder", fixture, {}, 0, scoresText(fixtureTable()), ""},
      {"text from another", fixture, {"--folder", "DIR"}, 0, scoresText(fixtureTable()), ""},
      {"the page", fixture, {"--folder", "DIR", "--html"}, 0, scoresHtml(fixtureTable()), ""},
      {"no player.dat yet", std::nullopt, {}, 0, scoresText({}), ""},
      {"no player.dat, the page", std::nullopt, {"--html"}, 0, scoresHtml({}), ""},
      {"a count beyond the records", countTooHigh, {}, 1, "", "player.dat does not read: error 62"},
      {"a bankroll that is no number", notANumber, {}, 1, "", "error 13"},
      {"an empty file", std::string(), {}, 1, "", "error 62"},
      {"no such folder", fixture, {"--folder", "DIR/nowhere"}, 1, "", "no folder"},
      {"an unknown option", fixture, {"--json"}, 2, "", "unknown option --json"},
      {"a word of its own", fixture, {"DIR"}, 2, "", "usage: vexlot scores"},
      {"a folder left out", fixture, {"--html", "--folder"}, 2, "", "--folder needs a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A missing file and an empty one are different cases: the first shows an empty week with exit
    // 0, the second is damaged and gives exit 1. That is why playerDat is an optional and not a
    // plain string.
    if (c.playerDat) TempDir::write("player.dat", *c.playerDat);
    std::vector<std::string> args;
    // The folder's path is known only now, so DIR is replaced here at the start of an argument and
    // the rest is kept: DIR/nowhere becomes a path inside the fresh folder that does not exist.
    for (const std::string& arg : c.args)
      args.push_back(arg.starts_with("DIR") ? dir.path().string() + arg.substr(3) : arg);
    const Ran ran = runScores(args);
    EXPECT_EQ(ran.code, c.code) << ran.err;
    EXPECT_EQ(ran.out, c.out);
    if (c.errHas.empty()) {
      EXPECT_EQ(ran.err, "");
    } else {
      EXPECT_NE(ran.err.find(c.errHas), std::string::npos) << ran.err;
    }
    if (c.playerDat) {
      EXPECT_EQ(TempDir::read("player.dat"), *c.playerDat) << "left as it was";
    } else {
      EXPECT_FALSE(fs::exists("player.lck")) << "no lock file for no file";
    }
  }
}

TEST(ScoresCommand, WaitsForASaveInProgressAndReadsTheFileItLeaves) {
  TempDir dir;
  const std::string whole = fixtureFile();
  // A save in progress, as a door holds it: the lock taken and the file,
  // for now, cut short.  Read now, it would fail as damaged.
  std::optional<quorel::FileLock> save;
  save.emplace("player.lck", 1);
  TempDir::write("player.dat", whole.substr(0, whole.size() / 2));
  // /proc/locks names a file by its inode, so the number is taken from the lock file itself, after
  // the lock above has made sure that it exists.
  struct stat lockFile {};
  ASSERT_EQ(stat("player.lck", &lockFile), 0);

  ScoresChild reader({"--folder", dir.path().string()});
  // Until the reader is queued on the lock: only then is the file finished,
  // so a reader that does not wait reads the half and ends first.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool queued = false;
  while (!queued && std::chrono::steady_clock::now() < deadline) {
    const std::optional<bool> waits = waitsForLock(reader.pid(), lockFile.st_ino);
    if (!waits) {
      // Has to come before the skip returns. The reader is declared after the lock and so
      // destroyed before it; its destructor would wait for a child that is itself waiting for this
      // lock, and the test would hang.
      save.reset();
      GTEST_SKIP() << "no /proc/locks to see the reader wait";
    }
    queued = *waits;
    // A reader that has ended will not queue any more, so the loop stops here at once and does not
    // run out its twenty seconds.
    if (queued || reader.ended()) break;
    const timespec pause{0, 2'000'000};
    nanosleep(&pause, nullptr);
  }
  // An EXPECT on purpose: returning here would destroy the reader while the lock is still held,
  // and its destructor could wait forever. The save is completed and the lock released whatever
  // the result.
  EXPECT_TRUE(queued) << "the reader did not wait for the lock";
  // The whole file has to be in place before the lock goes, since the reader may read as soon as
  // it is released.
  TempDir::write("player.dat", whole);
  save.reset();
  const Ran ran = reader.finish();
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, scoresText(fixtureTable()));
}

// ---- the page in a browser ------------------------------------------------

struct Image {
  int width = 0;
  int height = 0;
  // Rows from the top down without padding, so pixel x, y starts at (y * width + x) * 3.
  std::vector<uint8_t> rgb;  // three bytes a pixel
};

uint32_t bigEndian(const std::string& s, size_t at) {
  uint32_t v = 0;
  // The cast to an unsigned byte matters where char is signed: a byte of 0x80 or more would
  // otherwise set all the higher bits. Example: the bytes 00 00 03 20 give 800. The caller makes
  // sure that four bytes follow `at`.
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

// PNG's Paeth predictor: of the bytes to the left, above and above left, the one nearest to a + b
// - c. For 10, 20 and 15 that sum is 15, so c is taken. Ties go to the left byte, then to the one
// above; another order would decode different pixels.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of 8-bit RGB or RGBA pixels, or of a palette of up to 8 bits, not
// interlaced, as chromium and ansilove write them; zlib inflates them.
std::optional<Image> readPng(const fs::path& path, std::string& why) {
  const std::string file = TempDir::read(path);
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
    return why = "not a PNG", std::nullopt;
  Image image;
  int type = -1;
  int depth = 0;
  std::string palette;
  std::string data;
  // A chunk is a length, a four-letter kind, the body and a four-byte checksum, which makes 12
  // bytes besides the body. The checksum is stepped over, and kinds not named here are ignored.
  for (size_t at = 8; at + 8 <= file.size();) {
    const uint32_t length = bigEndian(file, at);
    const std::string kind = file.substr(at + 4, 4);
    const std::string body = file.substr(at + 8, length);
    if (kind == "IHDR") {
      image.width = static_cast<int>(bigEndian(body, 0));
      image.height = static_cast<int>(bigEndian(body, 4));
      depth = static_cast<uint8_t>(body[8]);
      type = static_cast<uint8_t>(body[9]);
      // The comma operator sets the reason and returns nothing in one statement, here and at the
      // other refusals. The browser test turns a refusal into a skip that shows the reason.
      if (body[12] != 0) return why = "interlaced", std::nullopt;
    } else if (kind == "PLTE") {
      palette = body;
    } else if (kind == "IDAT") {
      // The IDAT chunks are pieces of a single zlib stream, cut at arbitrary places, so they are
      // joined first and inflated together.
      data += body;
    }
    at += 12 + length;
  }
  // Type 2 is RGB, 6 is RGBA and 3 a palette index. Grey pictures, and a file without a header
  // chunk, where type is still -1, come out as 0 channels and are refused.
  const int channels = type == 2 ? 3 : type == 6 ? 4 : type == 3 ? 1 : 0;
  if (channels == 0 || (channels > 1 && depth != 8) || depth > 8)
    return why = "pixel type " + std::to_string(type) + "/" + std::to_string(depth), std::nullopt;
  const size_t bits = static_cast<size_t>(depth) * channels;
  const size_t unit = std::max<size_t>(1, bits / 8);  // the filters' distance to the left
  // Rounded up to whole bytes, as each row starts on a new byte: three pixels of 4 bits are 12
  // bits and take 2 bytes, while 800 RGB pixels take 2400.
  const size_t stride = (static_cast<size_t>(image.width) * bits + 7) / 8;
  // One byte more for each row, for the number of its filter. The inflated size has to match
  // exactly, so the loops below stay inside the buffer.
  std::vector<uint8_t> raw((stride + 1) * image.height);
  unsigned long size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const unsigned char*>(data.data()),
                 data.size()) != 0 ||
      size != raw.size())
    return why = "the pixels do not inflate", std::nullopt;
  std::vector<uint8_t> rows(stride * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* row = &rows[y * stride];
    const uint8_t* up = y > 0 ? &rows[(y - 1) * stride] : nullptr;
    // The filters predict from bytes already restored, so rows go from the top down and bytes from
    // left to right. Neighbours outside the picture count as 0.
    for (size_t x = 0; x < stride; ++x) {
      const int a = x >= unit ? row[x - unit] : 0;
      const int b = up ? up[x] : 0;
      const int c = up && x >= unit ? up[x - unit] : 0;
      const int predicted = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? paeth(a, b, c)
                                          : 0;
      // The sum is meant to wrap at 256: 200 + 100 gives 44.
      row[x] = static_cast<uint8_t>(in[x] + predicted);
    }
  }
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = &rows[y * stride];
    for (int x = 0; x < image.width; ++x) {
      uint8_t* out = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      if (channels == 1) {
        const size_t bit = static_cast<size_t>(x) * depth;
        // Pixels are packed from the high bits down. With 4 bits a pixel, pixel 2 starts at bit 8
        // and is byte 1 shifted right by 4; pixel 3 starts at bit 12 and is the same byte's low
        // half.
        const size_t index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        if (index * 3 + 2 >= palette.size())
          return why = "a colour beyond the palette", std::nullopt;
        for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(palette[index * 3 + k]);
      } else {
        // For RGBA the step is four bytes but three are copied, so the transparency is dropped.
        for (int k = 0; k < 3; ++k) out[k] = row[static_cast<size_t>(x) * channels + k];
      }
    }
  }
  return image;
}

// Where each of the bulletin's colours stands in a picture.
struct Ink {
  long count = 0;
  // Holds a sum while inks() goes through the pixels and becomes the mean in its last loop; the
  // same goes for y.
  double x = 0;  // the centre of its pixels, from 0 to 1 across the coloured area
  double y = 0;
  double top = 1;  // its highest pixel, from 0 to 1 down the coloured area
};

// Counts the pixels near each colour of the palette (the edges a browser
// smooths are near none) and places them in the box of all coloured pixels,
// so that the font's size and the margins drop out.
std::map<std::string, Ink> inks(const Image& image) {
  const std::map<std::string, std::array<int, 3>> palette = {
      {"black", {0, 0, 0}},      {"white", {255, 255, 255}}, {"magenta", {255, 85, 255}},
      {"red", {255, 85, 85}},    {"blue", {85, 85, 255}},    {"cyan", {85, 255, 255}},
      {"yellow", {255, 255, 85}}};
  struct Hit {
    std::string ink;
    int x, y;
  };
  std::vector<Hit> hits;
  int left = image.width, right = 0, top = image.height, bottom = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      for (const auto& [name, c] : palette) {
        const int d = std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]);
        // The distance is the sum over the three channels. Any two palette colours are at least
        // 170 apart, so a pixel can be within 40 of one at most, and the break after the first
        // match loses nothing.
        if (d > 40) continue;
        hits.push_back({name, x, y});
        // Black is the background and fills the margins too, so it must not widen the box. Its own
        // centre may therefore lie outside 0 to 1.
        if (name != "black") {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
        break;
      }
    }
  }
  std::map<std::string, Ink> out;
  // At least 1, so that a picture with no coloured pixel, or a single one, does not divide by
  // zero.
  const double w = std::max(1, right - left), h = std::max(1, bottom - top);
  // A second pass, because the box is known only after the whole picture has been scanned. With a
  // box from 100 to 500 across, a pixel at 300 counts as 0.5.
  for (const Hit& hit : hits) {
    Ink& ink = out[hit.ink];
    ++ink.count;
    ink.x += (hit.x - left) / w;
    ink.y += (hit.y - top) / h;
    ink.top = std::min(ink.top, (hit.y - top) / h);
  }
  for (auto& [name, ink] : out) ink.x /= ink.count, ink.y /= ink.count;
  return out;
}

std::string describe(const std::map<std::string, Ink>& found) {
  std::ostringstream out;
  for (const auto& [name, ink] : found)
    out << name << " " << ink.count << " at " << ink.x << "," << ink.y << " top " << ink.top
        << "\n";
  return out.str();
}

TEST(ScoresHtml, LooksInABrowserAsTheAnsiBulletinDoesInAnsilove) {
  if (!haveCommand("chromium"))
    GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  if (!haveCommand("ansilove"))
    GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  TempDir dir;
  // No honours: the page then holds the bulletin's lines and no others.
  PlayerTable table = fixtureTable();
  table.header = {};
  TempDir::write("page.html", scoresHtml(table));
  // ansiBulletin is handed the players already in standing order, while scoresHtml above gets the
  // table as the file has it.
  TempDir::write("bulletin.ans", ansiBulletin(standingsOrder(table.players)));

  const Ran ansilove = runShell("ansilove -q -o bulletin.png bulletin.ans");
  ASSERT_EQ(ansilove.code, 0) << ansilove.out << ansilove.err;
  // Chromium refuses to start as root with its sandbox on, as in many containers.
  const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
  // HOME and the profile both point into the test's folder, so the run neither depends on the
  // user's own browser settings nor changes them.
  const Ran chromium = runShell(
      "HOME=" + dir.path().string() + " chromium --headless" + sandbox +
      " --disable-gpu --hide-scrollbars --user-data-dir=" + (dir.path() / "profile").string() +
      " --window-size=800,600 --screenshot=" + (dir.path() / "page.png").string() + " file://" +
      (dir.path() / "page.html").string());
  ASSERT_EQ(chromium.code, 0) << chromium.out << chromium.err;

  std::string why;
  const std::optional<Image> page = readPng(dir.path() / "page.png", why);
  // A skip and not a failure, as readPng takes just a few kinds of PNG and a refusal says nothing
  // about the page.
  if (!page) GTEST_SKIP() << "the browser's picture does not read here: " << why;
  const std::optional<Image> bulletin = readPng(dir.path() / "bulletin.png", why);
  if (!bulletin) GTEST_SKIP() << "ansilove's picture does not read here: " << why;
  const std::map<std::string, Ink> p = inks(*page);
  const std::map<std::string, Ink> b = inks(*bulletin);
  SCOPED_TRACE("page:\n" + describe(p) + "bulletin:\n" + describe(b));

  for (const std::map<std::string, Ink>* found : {&p, &b}) {
    // More than 50 pixels, so that a few stray ones do not pass for a colour. The ASSERT also
    // guards the at() calls below, which throw for a missing colour, and the divisions by the cyan
    // count.
    for (const char* ink : {"black", "magenta", "red", "blue", "cyan", "yellow"})
      ASSERT_TRUE(found->count(ink) && found->at(ink).count > 50) << ink;
    // The background is black and holds most of the picture.
    for (const auto& [name, ink] : *found) {
      if (name != "black") {
        EXPECT_GT(found->at("black").count, 4 * ink.count) << name;
      }
    }
  }
  // The headings in their order, and the places under them; names, then the
  // amounts, in the same columns of the coloured area; the amounts as much
  // yellow against the names' cyan (two fonts, so only roughly).
  for (const std::map<std::string, Ink>* found : {&p, &b}) {
    const std::map<std::string, Ink>& f = *found;
    EXPECT_LT(f.at("magenta").y, f.at("blue").y);
    // Compares the centre of the blue heading with the highest cyan pixel, so even the first name
    // has to start below it.
    EXPECT_LT(f.at("blue").y, f.at("cyan").top);
    EXPECT_LT(f.at("cyan").x, f.at("yellow").x);
  }
  for (const char* ink : {"magenta", "red", "blue", "cyan", "yellow"}) {
    // Positions are shares of each picture's own coloured box, so the two can be compared although
    // their sizes differ: 0.03 allows 3 percent of the width, 0.05 below 5 percent of the height.
    EXPECT_NEAR(p.at(ink).x, b.at(ink).x, 0.03) << ink;
    EXPECT_NEAR(p.at(ink).y, b.at(ink).y, 0.05) << ink;
  }
  for (const char* ink : {"cyan", "yellow"}) EXPECT_NEAR(p.at(ink).top, b.at(ink).top, 0.05) << ink;
  // Dividing yellow by cyan within a picture cancels the size of its font; the two quotients may
  // then differ by 40 percent, so the ratio has to lie between 0.6 and 1.4.
  const double pageRatio = static_cast<double>(p.at("yellow").count) / p.at("cyan").count;
  const double bulletinRatio = static_cast<double>(b.at("yellow").count) / b.at("cyan").count;
  EXPECT_NEAR(pageRatio / bulletinRatio, 1.0, 0.4);
}

}  // namespace
}  // namespace vexlot
