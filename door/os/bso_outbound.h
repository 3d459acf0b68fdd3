// binkd's folders as a program beside it uses them: a file queued for a node
// in the node's flow file (BSO, the outbound binkd sends from), the regular
// files of an inbound, and a file moved aside once it has been dealt with.
//
// The outbound is binkd's: a flow file is only ever written while holding
// the node's busy flag (NNNNFFFF.bsy), taken as binkd takes it, with
// O_CREAT|O_EXCL and the process's number as its one line.  binkd holds the
// same flag for a whole session; when it does, the file waits for the next
// run.  An inbound is anybody's: only regular files are taken from it, never
// through a link, and none is opened in a way that could hang.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorel {

enum class Queued {
  kAdded,         // the line is in the flow file now
  kAlreadyThere,  // the same line was there, waiting to be sent
  kBusy,          // the node's flag is held (binkd is in a session): try the next run
};

struct QueueResult {
  Queued what = Queued::kAdded;
  // When busy: the flag's path, the process its line names (nothing when
  // it names none) and how long it has been held.  binkd never looks
  // whether that process is alive: a flag left by a killed process stays
  // until binkd's kill-old-bsy ages it out, and this says so.
  std::string flag;
  std::optional<pid_t> holder;
  std::chrono::seconds heldFor{0};
};

// What a busy result tells a sysop: "outbound/00010001.bsy is held (by
// process 4242, for 12 s): the file waits for the next run".
std::string busyText(const QueueResult& busy);

// Queues `file` to be sent to the node whose BSO name is `baseName`
// ("00010001", or "00010001.pnt/00000002" for a point, whose folder is made
// when missing) in `outbound`: the line "^file" (binkd deletes the file
// once it has sent it) appended to the flow file `baseName.flowExtension`
// ("flo", "hlo" for hold, "clo" for crash, "dlo", "ilo"), made 0644 when
// missing, in one write.  A line already waiting there is not added again.
// `file` must be an absolute path to a regular file, with no control
// character in it.  Throws RunError for a bad argument or a failed write (a
// full disk leaves the flow file as it was).
//
// With `replacing` (a path's start, "/game/league/spool/2/t-2027W01-"), the
// lines still waiting that name a file starting so (an older table of the
// same week) are taken out in the same change, the flow file then written
// anew and renamed into place under the flag: binkd is not left a line
// whose file is gone, which it would log as an error.  Other lines stay
// as they were.
QueueResult queueForNode(const std::string& outbound, std::string_view baseName,
                         std::string_view flowExtension, const std::string& file,
                         std::string_view replacing = {});

// The names of the regular files in `folder` that match `pattern` (a shell
// pattern, fnmatch(3); a leading dot only matches a dot, so no one's hidden
// temporary is taken), sorted.  A link, a folder, a FIFO or a device is
// never among them, whatever its name.  Throws RunError when the folder
// cannot be listed.
std::vector<std::string> listRegularFiles(const std::string& folder, std::string_view pattern);

// Whether `name` (one name, no slash) stands in `folder` as a regular file
// itself, not a link to one.
bool isRegularFileIn(const std::string& folder, const std::string& name);

// Whether anything at all stands under `name` in `folder` (a link too).
bool entryExistsIn(const std::string& folder, const std::string& name);

// Whether `name` matches the shell pattern as listRegularFiles matches it.
bool nameMatches(std::string_view name, std::string_view pattern);

// The names of the folders in `folder` (never a link to one), sorted.
// Throws RunError when the folder cannot be listed.
std::vector<std::string> listSubfolders(const std::string& folder);

// The whole of `name` in `folder`, opened with O_NOFOLLOW|O_NONBLOCK (a link
// or a FIFO put there in the meantime is refused, and never waited on);
// nothing, with `why` set, when it is not a regular file, is longer than
// `maxBytes` or cannot be read.
std::optional<std::string> readRegularFile(const std::string& folder, const std::string& name,
                                           size_t maxBytes, std::string& why);

// How a file is moved; the second is what a file system without
// renameat2's RENAME_NOREPLACE gets, the third what a destination on
// another file system gets (EXDEV); the tests take them on purpose.
enum class MoveWay { kRename, kLinkThenUnlink, kCopyThenUnlink };

// Moves `name` out of `folder` into the folder `destination` (made 0755
// when missing, refused when it is a link), under the same name, or the
// first free of "name.1", "name.2" ... when that name is taken there;
// returns the name it has there.  Nothing (no error) when `name` is no
// longer in `folder`: a process killed at any instant has left the file in
// one place or the other, whole, and running again ends as one run would
// have.  Across file systems (an inbound on a disk of its own) the file is
// copied under a hidden temporary name beside its new place, synced, given
// its name there and only then removed from `folder`; a run killed before
// the removal leaves the file in both places, and the next run, finding
// the same bytes under the name (or a "name.N") in `destination`, only
// removes the original.  Only one process at a time may move files into
// `destination` (the caller's lock).  Throws RunError when the move fails.
std::optional<std::string> moveIntoFolder(const std::string& folder, const std::string& name,
                                          const std::string& destination,
                                          MoveWay way = MoveWay::kRename);

// The same into `folder`'s own subfolder `subfolder` ("done", "bad",
// "late").
std::optional<std::string> moveIntoSubfolder(const std::string& folder, const std::string& name,
                                             std::string_view subfolder,
                                             MoveWay way = MoveWay::kRename);

}  // namespace quorel
