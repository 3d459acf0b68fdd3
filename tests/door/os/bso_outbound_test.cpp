// binkd's folders from beside it: a file queued in a node's flow file under
// its busy flag, the regular files of an inbound, and the moves aside that
// must end the same however often they are run or wherever one was killed.
#include "door/os/bso_outbound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "door/os/errors.h"
#include "tests/support/disk_full.h"
#include "support/temp_dir.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using vexlot::testing::TempDir;

// An outbound and a file to send, in a fresh folder.
struct Outbound {
  // dir stands first because members are initialised in the order of their declaration, and the
  // three paths after it are built from dir.path().
  TempDir dir;
  fs::path outbound = dir.path() / "outbound";
  fs::path spool = dir.path() / "spool";
  std::string file = (spool / "week.vxp").string();
  Outbound() {
    fs::create_directory(outbound);
    fs::create_directory(spool);
    TempDir::write(file, "a packet");
  }
  // The flavour is the extension alone: flow("hlo") and flow() are two files of one node, and both
  // share the single flag below.
  fs::path flow(const char* ext = "flo") const {
    return outbound / (std::string("00010001.") + ext);
  }
  fs::path flag() const { return outbound / "00010001.bsy"; }
  // It uses the same node name as flow() and flag(), so that a test can queue and then look at the
  // very files the call worked on.
  QueueResult queue(const char* ext = "flo") const {
    return queueForNode(outbound.string(), "00010001", ext, file);
  }
};

// The names in a folder, and what each holds ("->" and where a link points).
std::set<std::string> entriesOf(const fs::path& folder) {
  // A sorted set makes the result independent of the order in which the folder is walked, so two
  // listings can be compared directly. The walk does not go down into linked folders.
  std::set<std::string> seen;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    // The link test comes first because is_regular_file() follows links: a link to a file would
    // otherwise be listed with its target's bytes, as if it were a copy.
    if (e.is_symlink())
      seen.insert(name + " -> " + fs::read_symlink(e.path()).string());
    else if (e.is_regular_file())
      seen.insert(name + ": " + TempDir::read(e.path()));
    else
      seen.insert(name + "/");
  }
  return seen;
}

// A waiting line is recognised by its whole text with LF or CR LF after it. A line with "~" in
// front doesn't count as waiting, so the file is queued again after it.
TEST(QueueForNode, AddsTheLineOnceToTheFlowFileAsItStands) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: no flow file yet
    Queued what;
    // The flow file after, with F for the file's own line.
    const char* after;
  };
  // In the third case the old text has no line end, so one has to be written before the new line.
  // Without it the two would run together as "/spool/other.vxp^F" and neither file could be found.
  const Case cases[] = {
      {"no flow file yet", std::nullopt, Queued::kAdded, "^F\n"},
      {"another file waiting", "^/spool/other.vxp\n", Queued::kAdded, "^/spool/other.vxp\n^F\n"},
      {"a last line without its end", "/spool/other.vxp", Queued::kAdded, "/spool/other.vxp\n^F\n"},
      {"the line already waiting", "^F\n", Queued::kAlreadyThere, "^F\n"},
      {"the line waiting with CR LF", "#/x\r\n^F\r\n", Queued::kAlreadyThere, "#/x\r\n^F\r\n"},
      {"the line sent already", "~^F\n", Queued::kAdded, "~^F\n^F\n"},
      {"an empty flow file", "", Queued::kAdded, "^F\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outbound out;
    // It puts the real path in place of each F. The search goes on after the inserted path, since
    // a capital F inside the path itself would otherwise be replaced again without end. In "^F\n"
    // the F is at 1, so the next search starts at 1 plus the path's length.
    auto withFile = [&](std::string text) {
      for (size_t at = 0; (at = text.find('F', at)) != std::string::npos; at += out.file.size())
        text.replace(at, 1, out.file);
      return text;
    };
    // With no text at all the flow file is not created, which is a different case from "", where
    // it exists with no bytes in it.
    if (c.before) TempDir::write(out.flow(), withFile(*c.before));
    const QueueResult result = out.queue();
    EXPECT_EQ(result.what, c.what);
    EXPECT_EQ(TempDir::read(out.flow()), withFile(c.after));
    EXPECT_FALSE(fs::exists(out.flag())) << "the busy flag is given back";
    EXPECT_EQ(out.queue().what, Queued::kAlreadyThere) << "a second run adds nothing";
    EXPECT_EQ(TempDir::read(out.flow()), withFile(c.after));
  }
}

// The last argument is a path prefix: a waiting line that starts with it and names another file
// gives way to the new one. Here the prefix ends before the number, so 100 and 200 count as the
// same kind.
TEST(QueueForNode, ANewerFileOfTheSameKindTakesTheOlderOnesLineOut) {
  Outbound out;
  const std::string older = (out.spool / "t-2027W01-100.vxl").string();
  const std::string newer = (out.spool / "t-2027W01-200.vxl").string();
  TempDir::write(older, "old table");
  TempDir::write(newer, "new table");
  // Of these four lines only the third goes: the first has another prefix, the second is marked
  // with "~", and the last does not name the older file. The new line is then added at the end,
  // not put where the old one stood.
  TempDir::write(out.flow("hlo"), "^/spool/other.vxp\n~^" + older + "\n^" + older + "\n#/x\n");
  // The mode is 0600, unlike the 0644 a new flow file gets in the next test, so a rewrite that
  // lost the old file's mode would show below.
  fs::permissions(out.flow("hlo"), fs::perms::owner_read | fs::perms::owner_write);
  const std::string prefix = (out.spool / "t-2027W01-").string();

  EXPECT_EQ(queueForNode(out.outbound.string(), "00010001", "hlo", newer, prefix).what,
            Queued::kAdded);
  EXPECT_EQ(TempDir::read(out.flow("hlo")),
            "^/spool/other.vxp\n~^" + older + "\n#/x\n^" + newer + "\n")
      << "the other lines, and the one binkd marked sent, stay";
  EXPECT_EQ(fs::status(out.flow("hlo")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The newer file's own line starts with the prefix too. The second run must recognise it as the
  // line asked for and not take it out as an older one.
  EXPECT_EQ(queueForNode(out.outbound.string(), "00010001", "hlo", newer, prefix).what,
            Queued::kAlreadyThere);
  EXPECT_FALSE(fs::exists(out.flag()));
  for (const auto& e : fs::directory_iterator(out.outbound))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "a temporary left: " << e.path();
}

TEST(QueueForNode, MakesTheFlowFileOfTheFlavourAndAPointsFolder) {
  Outbound out;
  // The umask belongs to the whole process, so it is fixed for these calls and given back
  // afterwards. With 022 the mode checked at the end does not depend on the shell the tests run
  // from.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(out.queue("hlo").what, Queued::kAdded);
  EXPECT_EQ(out.queue("clo").what, Queued::kAdded);
  const QueueResult point =
      queueForNode(out.outbound.string(), "00010001.pnt/0000000a", "flo", out.file);
  ::umask(mask);
  EXPECT_EQ(point.what, Queued::kAdded);
  // Comparing the whole listing also proves that no flag or temporary is left, neither in the
  // outbound nor in the point's folder, which did not exist before the call.
  EXPECT_EQ(entriesOf(out.outbound),
            (std::set<std::string>{"00010001.hlo: ^" + out.file + "\n",
                                   "00010001.clo: ^" + out.file + "\n", "00010001.pnt/",
                                   "00010001.pnt/0000000a.flo: ^" + out.file + "\n"}));
  struct stat st {};
  ASSERT_EQ(::stat(out.flow("hlo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A held flag is a normal result and not an error: the call returns kBusy with what it could learn
// about the holder, and the caller tries again on a later run.
TEST(QueueForNode, LeavesANodeWhoseFlagIsHeldToTheNextRun) {
  Outbound out;
  // As binkd leaves it during a session: its process number, one line.
  TempDir::write(out.flag(), "4242\n");
  TempDir::write(out.flow(), "^/spool/other.vxp\n");
  const QueueResult result = out.queue();
  EXPECT_EQ(result.what, Queued::kBusy);
  EXPECT_EQ(result.flag, out.flag().string());
  EXPECT_EQ(result.holder, 4242);
  // Only the lower bound is checked, because the age depends on how long the test takes between
  // writing the flag and queueing.
  EXPECT_GE(result.heldFor.count(), 0);
  EXPECT_EQ(TempDir::read(out.flow()), "^/spool/other.vxp\n") << "not a byte written";
  EXPECT_EQ(TempDir::read(out.flag()), "4242\n") << "another's flag is never taken or removed";
  EXPECT_NE(busyText(result).find("by process 4242"), std::string::npos) << busyText(result);

  // A flag with no number in it (another mailer's, empty) is just as busy.
  TempDir::write(out.flag(), "");
  const QueueResult empty = out.queue();
  EXPECT_EQ(empty.what, Queued::kBusy);
  // The holder is an empty optional and not 0, so that busyText() can leave the process out and
  // not name one that was never given.
  EXPECT_FALSE(empty.holder);
  EXPECT_EQ(busyText(empty).find("process"), std::string::npos) << busyText(empty);

  fs::remove(out.flag());
  EXPECT_EQ(out.queue().what, Queued::kAdded) << "the next run, once the session is over";
}

// A process number no process has: a child's, once it has ended and been
// waited for.
pid_t goneProcess() {
  // The child leaves by _exit() so that it does not run the exit handlers or flush the output
  // buffers it inherited from the test program.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The wait above is needed: until its parent has waited for it, an ended child stays in the
  // process table and its number still counts as taken.
  return child;
}

// A flag is taken over only when two things hold together: it carries this program's mark after
// the number, and no process has that number any more.
TEST(QueueForNode, TakesOverTheFlagARunKilledWhileHoldingItLeft) {
  Outbound out;
  const std::string gone = std::to_string(goneProcess());
  struct Case {
    const char* name;
    std::string flag;
    bool takenOver;
  };
  // The first case meets both conditions, and each of the others lacks one: a living process (the
  // test itself), the mark, or the number. In doubt the flag stays and the node is busy.
  const Case cases[] = {
      {"this program's, its process gone", gone + " vexlot\n", true},
      {"this program's, its process alive", std::to_string(::getpid()) + " vexlot\n", false},
      // binkd's may be of a process this one cannot see (another container).
      {"binkd's, its process gone", gone + "\n", false},
      {"a mark without a number", " vexlot\n", false},
  };
  // What a run killed between writing its flag and naming it leaves too.
  const fs::path unnamed = out.outbound / (".00010001.bsy." + gone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one outbound. The first one leaves a flow file, which would make the check
    // that a busy node gets none fail in the cases after it.
    fs::remove(out.flow());
    TempDir::write(out.flag(), c.flag);
    // It is written anew for each case, since a takeover removes it along with the flag.
    TempDir::write(unnamed, c.flag);
    const QueueResult result = out.queue();
    if (c.takenOver) {
      EXPECT_EQ(result.what, Queued::kAdded);
      EXPECT_EQ(TempDir::read(out.flow()), "^" + out.file + "\n");
      EXPECT_FALSE(fs::exists(out.flag())) << "released as any run's own";
      EXPECT_FALSE(fs::exists(unnamed)) << "the killed run's unnamed flag with it";
    } else {
      EXPECT_EQ(result.what, Queued::kBusy);
      EXPECT_FALSE(fs::exists(out.flow()));
      EXPECT_EQ(TempDir::read(out.flag()), c.flag) << "never taken or removed";
    }
  }
}

// The node name and the extension become part of a path, and the file becomes a line of text, so
// all three are checked before anything is made in the outbound.
TEST(QueueForNode, RefusesWhatCouldNotBeALineOrANodeAndTouchesNothing) {
  struct Case {
    const char* name;
    std::string base, ext, file;  // "F": the test's file
  };
  // A line end in the path would smuggle in a second entry: "F\n^/etc/passwd" reads as two lines,
  // and the second would send a file nobody queued. The short name has seven hex digits where the
  // accepted ones have eight.
  const Case cases[] = {
      {"a short node name", "0001001", "flo", "F"},
      {"a name that climbs out", "../00010001", "flo", "F"},
      {"no hex digits", "0001000g", "flo", "F"},
      {"a point's folder that climbs out", "00010001.pnt/../../x", "flo", "F"},
      {"a packet's extension", "00010001", "pkt", "F"},
      {"a relative path", "00010001", "flo", "spool/week.vxp"},
      {"a line end in the path", "00010001", "flo", "F\n^/etc/passwd"},
      {"a file that is not there", "00010001", "flo", "/nowhere/at/all.vxp"},
      {"a folder", "00010001", "flo", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outbound out;
    std::string file = c.file;
    // Only a leading F is the placeholder. The paths that start with "/" or "spool" go to the call
    // exactly as they stand in the table.
    if (file.front() == 'F') file.replace(0, 1, out.file);
    EXPECT_THROW(queueForNode(out.outbound.string(), c.base, c.ext, file), RunError);
    // An empty folder means that no flow file, no flag and no point's folder was made on the way
    // to the error.
    EXPECT_TRUE(fs::is_empty(out.outbound));
  }
}

// Appending through the link would change a file outside the outbound, so the call throws and
// leaves the target's bytes alone.
TEST(QueueForNode, AFlowFileThatIsALinkIsNotWrittenThrough) {
  Outbound out;
  const fs::path elsewhere = out.dir.path() / "elsewhere";
  TempDir::write(elsewhere, "kept\n");
  fs::create_symlink(elsewhere, out.flow());
  EXPECT_THROW(out.queue(), RunError);
  EXPECT_EQ(TempDir::read(elsewhere), "kept\n");
  // The error path has to leave no flag behind either, or the next run would find the node busy
  // though nobody is working on it.
  EXPECT_FALSE(fs::exists(out.flag()));
}

TEST(QueueForNode, AFullDiskLeavesTheFlowFileAsItWasAndTheFlagGiven) {
  Outbound out;
  // This text is 18 bytes long, so the limit of its size plus 4 stops files at 22 bytes. That is
  // room for the old line and for a piece of the new one, which is the case that could leave half
  // a line.
  const std::string before = "^/spool/other.vxp\n";
  TempDir::write(out.flow(), before);
  // In a child of its own: the size limit is the whole process's.
  EXPECT_EQ(vexlot::testing::errorNumberWhenFilesStopAt(before.size() + 4, [&out] { out.queue(); }),
            kDiskFull)
      << "a full disk's error";
  EXPECT_EQ(TempDir::read(out.flow()), before) << "no half line left for binkd";
  // The child that met the error has ended by now, so a flag still here would have been left by
  // its failed run.
  EXPECT_FALSE(fs::exists(out.flag()));
}

// The type is judged on the entry itself and not on what a link leads to, and a name with a
// leading dot is passed over even where the pattern would fit it.
TEST(ListRegularFiles, TakesOnlyRegularFilesOfThePattern) {
  TempDir dir;
  const fs::path in = dir.path() / "inbound";
  fs::create_directory(in);
  TempDir::write(in / "0a1b2c3d.vxp", "one");
  TempDir::write(in / "0a1b2c3d.vxp.1", "binkd's second copy");
  TempDir::write(in / "notes.txt", "not a packet");
  TempDir::write(in / ".hidden.vxp", "someone's temporary");
  TempDir::write(dir.path() / "outside", "secret");
  fs::create_symlink(dir.path() / "outside", in / "link.vxp");
  // This link's target is an acceptable file in the same folder, so its absence from the list
  // shows that links are refused as such, not only those that lead outside.
  fs::create_symlink(in / "0a1b2c3d.vxp", in / "link-inside.vxp");
  fs::create_directory(in / "folder.vxp");
  // Nobody writes to this FIFO, so code that opened it for reading in the ordinary blocking way
  // would hang here.
  ASSERT_EQ(::mkfifo((in / "fifo.vxp").c_str(), 0644), 0);

  EXPECT_EQ(listRegularFiles(in.string(), "*.vxp"), (std::vector<std::string>{"0a1b2c3d.vxp"}));
  // The vectors are compared in order, so the names have to come back sorted, whatever order the
  // folder gives them in.
  EXPECT_EQ(listRegularFiles(in.string(), "*.vxp*"),
            (std::vector<std::string>{"0a1b2c3d.vxp", "0a1b2c3d.vxp.1"}));
  // No match is an empty list, while a folder that is not there is an error, so a caller can tell
  // a quiet inbound from a wrong path.
  EXPECT_EQ(listRegularFiles(in.string(), "*.pkt"), std::vector<std::string>{});
  EXPECT_THROW(listRegularFiles((dir.path() / "none").string(), "*"), RunError);
}

// A refusal is not thrown: the result is empty and the reason goes into the last argument, so one
// bad file need not stop a caller that is working through a folder.
TEST(ReadRegularFile, ReadsAFileAndRefusesALinkAFifoAndTheOversized) {
  TempDir dir;
  const std::string in = dir.path().string();
  TempDir::write(dir.path() / "packet", "twelve bytes");
  fs::create_symlink(dir.path() / "packet", dir.path() / "link");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  struct Case {
    const char* name;
    size_t most;
    std::optional<std::string> read;
  };
  // The limit is inclusive. The text is exactly 12 bytes, so it is read with 12 and refused with
  // 11, and it is not cut to fit.
  const Case cases[] = {
      {"packet", 12, "twelve bytes"}, {"packet", 11, std::nullopt},
      {"link", 100, std::nullopt},    {"fifo", 100, std::nullopt},
      {"none", 100, std::nullopt},    {"../packet", 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.most));
    std::string why;
    EXPECT_EQ(readRegularFile(in, c.name, c.most, why), c.read);
    // A reason is given exactly when nothing was read. The string is new for each case, so a
    // reason cannot be carried over from the one before.
    EXPECT_EQ(why.empty(), c.read.has_value()) << why;
  }
}

// An inbound with one file in it, to be moved aside.
struct Inbound {
  // As in Outbound, dir has to come before the path that is built from it.
  TempDir dir;
  fs::path in = dir.path() / "inbound";
  Inbound() {
    fs::create_directory(in);
    TempDir::write(in / "p.vxp", "the packet");
  }
};

// The parameter is the way of moving. Each test below runs once for each way and expects the same
// names, bytes and errors, so a caller need not know which one was used.
class MoveIntoSubfolder : public ::testing::TestWithParam<MoveWay> {};

TEST_P(MoveIntoSubfolder, TakesTheNameOrTheFirstFreeNumberedOne) {
  struct Case {
    std::vector<const char*> there;  // in done/ before
    const char* movedAs;
  };
  // The last case shows that the first gap is taken: with p.vxp and p.vxp.2 there, the file
  // becomes p.vxp.1 and not p.vxp.3.
  const Case cases[] = {
      {{}, "p.vxp"},
      {{"p.vxp"}, "p.vxp.1"},
      {{"p.vxp", "p.vxp.1"}, "p.vxp.2"},
      {{"p.vxp", "p.vxp.2"}, "p.vxp.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movedAs);
    Inbound box;
    // In the first case done/ is not made beforehand, so the move has to create it.
    if (!c.there.empty()) fs::create_directory(box.in / "done");
    for (const char* name : c.there) TempDir::write(box.in / "done" / name, "an older one");
    EXPECT_EQ(moveIntoSubfolder(box.in.string(), "p.vxp", "done", GetParam()), c.movedAs);
    EXPECT_FALSE(fs::exists(box.in / "p.vxp"));
    EXPECT_EQ(TempDir::read(box.in / "done" / c.movedAs), "the packet");
    for (const char* name : c.there)
      EXPECT_EQ(TempDir::read(box.in / "done" / name), "an older one") << "never replaced";

    const std::set<std::string> once = entriesOf(box.in);
    // A file that is already gone gives no name and no error, which is what lets a caller simply
    // repeat its whole run after a crash.
    EXPECT_EQ(moveIntoSubfolder(box.in.string(), "p.vxp", "done", GetParam()), std::nullopt)
        << "run again: nothing left to move";
    EXPECT_EQ(entriesOf(box.in), once);
  }
}

TEST_P(MoveIntoSubfolder, ARunKilledAfterTheLinkEndsAsOneWholeRunWould) {
  // What a run killed between link and unlink leaves: the file under both
  // names, with or without an older one of its name in done/ before it.
  for (const bool olderThere : {false, true}) {
    SCOPED_TRACE(olderThere ? "an older one there" : "done/ empty");
    Inbound box;
    fs::create_directory(box.in / "done");
    // This is the name the killed run had chosen: p.vxp in an empty done/, or p.vxp.1 when an
    // older file had the plain name.
    const char* linkedAs = "p.vxp";
    if (olderThere) {
      TempDir::write(box.in / "done" / "p.vxp", "an older one");
      linkedAs = "p.vxp.1";
    }
    // Both names now stand for one file. The move has to recognise that and remove only the
    // original. If it merely looked for a free name, it would leave a second copy as p.vxp.1, or
    // as p.vxp.2 beside the older one.
    fs::create_hard_link(box.in / "p.vxp", box.in / "done" / linkedAs);

    EXPECT_EQ(moveIntoSubfolder(box.in.string(), "p.vxp", "done", GetParam()), linkedAs);
    EXPECT_FALSE(fs::exists(box.in / "p.vxp"));
    std::set<std::string> expected = {"done/", std::string("done/") + linkedAs + ": the packet"};
    if (olderThere) expected.insert("done/p.vxp: an older one");
    EXPECT_EQ(entriesOf(box.in), expected) << "no second copy";
  }
}

TEST_P(MoveIntoSubfolder, NeverThroughALinkedSubfolder) {
  Inbound box;
  const fs::path elsewhere = box.dir.path() / "elsewhere";
  fs::create_directory(elsewhere);
  // The link leads to a real, writable folder, so the move would succeed if it followed it. The
  // file must stay where it is and the folder behind the link must stay empty.
  fs::create_directory_symlink(elsewhere, box.in / "bad");
  EXPECT_THROW(moveIntoSubfolder(box.in.string(), "p.vxp", "bad", GetParam()), RunError);
  EXPECT_EQ(TempDir::read(box.in / "p.vxp"), "the packet");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  // Both the file and the subfolder have to be a single plain name: a slash, an empty name or ".."
  // could reach outside the inbound.
  for (const char* name : {"../p", "a/b", "", ".."})
    EXPECT_THROW(moveIntoSubfolder(box.in.string(), name, "done", GetParam()), RunError) << name;
  EXPECT_THROW(moveIntoSubfolder(box.in.string(), "p.vxp", "../out", GetParam()), RunError);
}

TEST_P(MoveIntoSubfolder, OrIntoAFolderElsewhere) {
  // binkd's inbound to the game's own league folder.
  Inbound box;
  // The league folder exists but its done/ does not, so the first move also shows that the last
  // folder of the path is made when it is missing.
  const fs::path league = box.dir.path() / "game" / "league";
  fs::create_directories(league);
  const std::string done = (league / "done").string();
  EXPECT_EQ(moveIntoFolder(box.in.string(), "p.vxp", done, GetParam()), "p.vxp");
  EXPECT_EQ(TempDir::read(league / "done" / "p.vxp"), "the packet");
  EXPECT_FALSE(fs::exists(box.in / "p.vxp"));
  EXPECT_EQ(moveIntoFolder(box.in.string(), "p.vxp", done, GetParam()), std::nullopt);

  TempDir::write(box.in / "q.vxp", "another");
  EXPECT_THROW(
      moveIntoFolder(box.in.string(), "q.vxp", (league / "no" / "done").string(), GetParam()),
      RunError)
      << "only the last folder is made";
  // This link leads to the very folder that was accepted above, and it is still refused, because
  // the target must itself be a folder and not a link to one.
  fs::create_directory_symlink(league / "done", league / "linked");
  EXPECT_THROW(moveIntoFolder(box.in.string(), "q.vxp", (league / "linked").string(), GetParam()),
               RunError);
  // The file has been through two failed moves by now, and neither may have taken it out of the
  // inbound.
  EXPECT_EQ(TempDir::read(box.in / "q.vxp"), "another");
}

INSTANTIATE_TEST_SUITE_P(Ways, MoveIntoSubfolder,
                         ::testing::Values(MoveWay::kRename, MoveWay::kLinkThenUnlink,
                                           MoveWay::kCopyThenUnlink),
                         [](const ::testing::TestParamInfo<MoveWay>& way) {
                           // The returned text ends the test's name in place of an index, so a
                           // failure says which way broke. The names must be unique and made of
                           // letters, digits or underscores.
                           return way.param == MoveWay::kRename           ? "Rename"
                                  : way.param == MoveWay::kLinkThenUnlink ? "LinkThenUnlink"
                                                                          : "CopyThenUnlink";
                         });

// A copy is a file of its own, so unlike a hard link it can't be known by its identity. A finished
// copy left by a killed run has to be recognised by its bytes.
TEST(MoveAcrossFileSystems, ARunKilledAnywhereInTheCopyEndsAsOneWholeRunWould) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> there;  // in done/ before: name, bytes
    const char* movedAs;
    size_t filesAfter;  // in done/
  };
  // "the rocket" and "the packet" are both 10 bytes long, so comparing sizes would take the wrong
  // file for the copy and lose the packet. In the first case 7 of the 10 bytes were written under
  // the temporary name, which must not be taken for a finished copy.
  const Case cases[] = {
      {"killed while writing the copy", {{".p.vxp.copy", "the pac"}}, "p.vxp", 1},
      {"killed before the original's removal", {{"p.vxp", "the packet"}}, "p.vxp", 1},
      {"... when its name was taken",
       {{"p.vxp", "an older one"}, {"p.vxp.1", "the packet"}},
       "p.vxp.1",
       2},
      {"a same-sized other file under the name", {{"p.vxp", "the rocket"}}, "p.vxp.1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inbound box;
    fs::create_directory(box.in / "done");
    for (const auto& [name, bytes] : c.there) TempDir::write(box.in / "done" / name, bytes);
    EXPECT_EQ(moveIntoSubfolder(box.in.string(), "p.vxp", "done", MoveWay::kCopyThenUnlink),
              c.movedAs);
    EXPECT_FALSE(fs::exists(box.in / "p.vxp"));
    EXPECT_EQ(TempDir::read(box.in / "done" / c.movedAs), "the packet");
    size_t files = 0;
    // The iterator lists names with a leading dot too, so a .p.vxp.copy left behind would raise
    // the count.
    for (const auto& e : fs::directory_iterator(box.in / "done")) files += e.is_regular_file();
    EXPECT_EQ(files, c.filesAfter) << "no temporary left, no second copy";
  }
}

TEST(MoveAcrossFileSystems, AnInboundOnAnotherFileSystemIsCopiedThenRemoved) {
  // /dev/shm is a memory file system where there is one.
  std::string pattern = "/dev/shm/vexlot-inbound-XXXXXX";
  // mkdtemp() writes the name it chose over the X's in the string itself, so the path may be taken
  // from it only after this call.
  if (!fs::is_directory("/dev/shm") || ::mkdtemp(pattern.data()) == nullptr)
    GTEST_SKIP() << "no /dev/shm to put an inbound on";
  const fs::path inbound = pattern;
  TempDir dir;
  struct stat a {
  }, b{};
  ::stat(inbound.c_str(), &a);
  ::stat(dir.path().c_str(), &b);
  // On one file system a plain rename would do and the test would show nothing about copying. This
  // folder is not a TempDir, so it has to be removed by hand on each way out.
  if (a.st_dev == b.st_dev) {
    fs::remove_all(inbound);
    GTEST_SKIP() << "/dev/shm and the temporary folder are one file system here";
  }
  TempDir::write(inbound / "p.vxp", "the packet");
  const std::string done = (dir.path() / "done").string();
  // No way is given here, so the call has to find out for itself that neither a rename nor a hard
  // link can cross file systems, and copy.
  EXPECT_EQ(moveIntoFolder(inbound.string(), "p.vxp", done), "p.vxp");
  EXPECT_EQ(TempDir::read(dir.path() / "done" / "p.vxp"), "the packet");
  EXPECT_FALSE(fs::exists(inbound / "p.vxp"));
  EXPECT_EQ(moveIntoFolder(inbound.string(), "p.vxp", done), std::nullopt);
  fs::remove_all(inbound);
}

}  // namespace
}  // namespace quorel
