/*
 * Carries out one toss of league packets under a file lock and returns the text and exit status
 * for it. A hub merges the boards' snapshots into its record, saves the winning bytes, only then
 * moves the packets away, and last issues the week tables and queues them for the boards. A board
 * stores the tables it receives, rewrites the bulletins from the newest one kept, and then moves
 * the packets. Saving before moving is the rule throughout: an interrupted run finds its packets
 * again and repeats the work. Output, problems and the failure flag gather in one object that the
 * steps of a run share.
 */
#include "game/league/league_toss.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "door/os/bso_outbound.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "game/league/board_tables.h"
#include "game/league/hub_state.h"
#include "game/league/inbound_packets.h"
#include "game/league/league_bulletins.h"
#include "game/league/league_merge.h"
#include "game/league/table_queue.h"

namespace vexlot {

namespace {

constexpr int16_t kTossLocation = 2630;

// Adds a bare "s" for any number but one, zero included: "1 board", "0 boards". Only words with a
// regular plural fit.
std::string count(size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string detailOf(const quorel::RunError& error) {
  return error.detail().empty() ? error.what() : error.detail();
}

// The sender's clock against the hub's: "26.0 h ahead of the hub's (skew
// 93600000 ms)", "3 s behind the hub's (skew -3000 ms)"; the exact figure is
// what `vexlot league status` reads back.
std::string skewText(int64_t skewMs) {
  // The sign is dropped here so that both directions choose their unit alike; the words "ahead of"
  // and "behind" bring it back below.
  const int64_t size = std::llabs(skewMs);
  char out[64];
  // Seconds are cut, not rounded: 59999 ms gives "59 s". From one minute on it is hours with one
  // decimal, so 5400000 ms gives "1.5 h".
  if (size < 60000)
    std::snprintf(out, sizeof out, "%lld s", static_cast<long long>(size / 1000));
  else
    std::snprintf(out, sizeof out, "%.1f h", static_cast<double>(size) / kMsPerHour);
  return std::string(out) + (skewMs >= 0 ? " ahead of" : " behind") + " the hub's (skew " +
         std::to_string(skewMs) + " ms)";
}

// A packet's way out of where it lies, once the toss knows where it goes.
struct Move {
  InboundPacket packet;
  std::string folder;
  // Any word but "done" makes finish() repeat the line as a problem.
  std::string outcome;  // "done", "bad" ...
  std::string why;
  // The moves to "done" leave this out and so stay out of the log.
  bool logged = false;  // a line in league.log too
};

// The state of a single run. Setup and step are held by reference and must outlive the object.
class Toss {
 public:
  Toss(const LeagueSetUp& setUp, int64_t nowMs, const TossStep& step)
      : setUp_(setUp), nowMs_(nowMs), step_(step) {}

  LeagueOutcome run(const std::vector<std::string>& files);

 private:
  bool isHub() const { return setUp_.config.role == LeagueRole::kHub; }
  // Widened before the multiplication: 600 hours are 2160000000 ms, already past a 32-bit int.
  int64_t graceMs() const { return int64_t{setUp_.config.graceHours} * kMsPerHour; }
  void say(const std::string& line) { out_ += line + "\n"; }
  // Reports without failing the run: a packet filed as bad leaves the exit status at 0. fail() is
  // for work that could not be done.
  void problem(const std::string& line) { err_ += "vexlot league toss: " + line + "\n"; }
  void fail(const std::string& line) {
    problem(line);
    failed_ = true;
  }
  // An empty step is allowed and skipped.
  void at(std::string_view step) {
    if (step_) step_(step);
  }

  DecodedPacket decode(std::string_view bytes, const PacketLimits& limits);
  Move refused(const InboundPacket& packet, const std::string& why);
  void finish(const Move& move);

  void hubToss(const PacketChoice& choice);
  void mergeOwnPending(HubRecord& record,
                       std::map<std::pair<WeekId, int32_t>, std::string>& winners);
  void issueTables(HubRecord& record);
  void keepOwnCopy(WeekId week, const LeagueTable& table, bool newest);
  void boardToss(const PacketChoice& choice);

  const LeagueSetUp& setUp_;
  int64_t nowMs_;
  const TossStep& step_;
  std::string out_, err_;
  // Never cleared once set, so one failure gives exit status 1 even if all later steps succeed.
  bool failed_ = false;
};

// Each role takes one kind of packet; the other kind is refused before its
// signature is looked at.
DecodedPacket Toss::decode(std::string_view bytes, const PacketLimits& limits) {
  const PacketKind wanted = isHub() ? PacketKind::kSnapshot : PacketKind::kTable;
  const KeyLookup keys = leagueKeys(setUp_);
  bool wrongKind = false;
  DecodedPacket decoded = decodeLeaguePacket(
      bytes, setUp_.config.league,
      [&](PacketKind kind, int32_t board) -> std::optional<PublicKey> {
        // Giving no key stops the decoder for this kind. The flag remembers the cause, so that the
        // reason below can name the wrong kind instead of a missing key.
        if (kind != wanted) {
          wrongKind = true;
          return std::nullopt;
        }
        return keys(kind, board);
      },
      limits);
  if (wrongKind)
    decoded.reason = isHub() ? "a table: the hub takes only the boards' snapshots"
                             : "a snapshot: a board takes only the hub's tables";
  return decoded;
}

// Only describes the move; the file stays put until finish() is called with it.
Move Toss::refused(const InboundPacket& packet, const std::string& why) {
  return {packet, setUp_.paths.bad(), "bad", why, true};
}

// The log's line first: a run killed before the move says it again, and
// loses nothing.
void Toss::finish(const Move& move) {
  const std::string& name = move.packet.name;
  if (move.logged)
    appendLeagueLog(setUp_.paths, nowMs_, name + ": " + move.outcome + ": " + move.why);
  try {
    // An empty result means the file had already gone, which is no failure. Otherwise it is the
    // name the packet got in the new folder, shown only if it differs from the old one.
    const std::optional<std::string> as = movePacket(move.packet, move.folder);
    if (!as) {
      say(name + " -> gone (another toss took it)");
      return;
    }
    say(name + " -> " + move.outcome + (*as != name ? " as " + *as : "") + " (" + move.why + ")");
    if (move.outcome != "done") problem(name + ": " + move.outcome + ": " + move.why);
  } catch (const quorel::RunError& error) {
    // Caught for each packet, so one that cannot be moved does not keep the others from leaving.
    fail(name + " stays where it is: " + detailOf(error));
  }
  at("moved");
}

LeagueOutcome Toss::run(const std::vector<std::string>& files) {
  try {
    quorel::makeFolders(setUp_.paths.root(), kTossLocation);
    // Held to the end of the try block, so that choosing the packets, merging, saving and moving
    // all happen under the same lock.
    const quorel::FileLock lock(setUp_.paths.lock(), kTossLocation);
    at("locked");
    const PacketChoice choice = packetsToToss(setUp_, files);
    // A refused choice fails the run but does not stop it: the packets that could be chosen are
    // still tossed.
    for (const std::string& why : choice.refused) fail(why);
    for (const std::string& file : choice.gone) say(file + " -> gone (another toss took it)");
    if (isHub())
      hubToss(choice);
    else
      boardToss(choice);
  } catch (const quorel::RunError& error) {
    // What was said before the error is still returned, since the text lives in the object and not
    // in the steps.
    fail(detailOf(error) + " (what was not done is done by the next run)");
  }
  return {failed_ ? 1 : 0, out_, err_};
}

// ---- the hub

void Toss::hubToss(const PacketChoice& choice) {
  std::vector<std::string> problems;
  HubRecord record = loadHubRecord(setUp_, problems);
  for (const std::string& p : problems) problem(p);
  at("loaded");

  // Keyed by week and board, so a later merge replaces an earlier one. If sequence 4 and then 5 of
  // the same board's week are merged, both packets go to done but only the bytes of 5 are saved.
  std::map<std::pair<WeekId, int32_t>, std::string> winners;
  mergeOwnPending(record, winners);

  std::vector<Move> moves;
  const PacketLimits limits;
  for (const InboundPacket& packet : choice.packets) {
    std::string why;
    std::optional<std::string> bytes = readPacket(packet, limits.bytes, why);
    if (!bytes) {
      // A file that has vanished is passed over without a word; one that is still there but cannot
      // be read is refused.
      if (!quorel::isRegularFileIn(packet.folder, packet.name)) continue;  // gone meanwhile
      moves.push_back(refused(packet, why));
      continue;
    }
    DecodedPacket decoded = decode(*bytes, limits);
    if (!decoded.packet) {
      moves.push_back(refused(packet, decoded.reason));
      continue;
    }
    // Cannot meet a table here: decode() gives a hub no key for any kind but snapshots.
    const Snapshot& s = std::get<Snapshot>(*decoded.packet);
    const std::string what = "board " + std::to_string(s.board) + "'s " + weekIdText(s.week);
    const MergeOutcome merged = mergeSnapshot(record.state, s, nowMs_, graceMs());
    switch (merged.result) {
      case MergeResult::kMerged:
        // Moves are only collected in this loop. None may be carried out before the snapshots are
        // saved below.
        moves.push_back({packet, setUp_.paths.done(), "done",
                         "merged: " + what + ", sequence " + std::to_string(s.sequence) + ", " +
                             count(s.players.size(), "player")});
        winners[{s.week, s.board}] = std::move(*bytes);
        break;
      case MergeResult::kStale:
        // Filed as done, not bad: this is also what a packet meets when an earlier run saved its
        // snapshot but was stopped before the move.
        moves.push_back(
            {packet, setUp_.paths.done(), "done",
             "stale: " + what + " is merged at sequence " +
                 std::to_string(record.state.weeks[s.week].snapshots[s.board].sequence) +
                 " already"});
        break;
      case MergeResult::kLate:
        // The close is the start of the following week plus the grace time: with 48 grace hours,
        // two days into the next week.
        moves.push_back({packet, setUp_.paths.late(), "late",
                         what + ": the week closed at " +
                             utcText(nextWeekStartMs(s.week) + graceMs()) +
                             " UTC; kept aside, never merged",
                         true});
        break;
      case MergeResult::kHeld:
        // A packet already in the held folder gets no new move, so it stays there and is logged
        // only the first time it is held.
        if (packet.held) {
          say(packet.name + " -> still held (" + weekIdText(s.week) + " has not begun)");
          break;
        }
        moves.push_back({packet, setUp_.paths.held(), "held",
                         what +
                             ": the week has not begun by the hub's clock; the sender's clock "
                             "is " +
                             skewText(merged.skewMs) + "; tried again by each toss",
                         true});
        break;
    }
  }

  // The snapshots are on disk before their packets leave: a run killed in
  // between finds the packets again, and they are stale then.
  std::vector<WinningSnapshot> snapshots;
  snapshots.reserve(winners.size());
  // Takes the bytes out of winners, which must not be read after this.
  for (auto& [key, bytes] : winners) snapshots.push_back({key.first, key.second, std::move(bytes)});
  try {
    saveSnapshots(setUp_, snapshots);
  } catch (const quorel::RunError& error) {
    // Returning here also skips issueTables(), so no table goes out that rests on a merge the disk
    // does not have.
    fail("the hub's merge is not saved, every packet stays where it is: " + detailOf(error));
    return;
  }
  snapshots.clear();
  at("snapshots saved");
  for (const Move& move : moves) finish(move);
  if (choice.packets.empty() && choice.refused.empty() && choice.gone.empty())
    say("no packets in " + setUp_.config.inbound);
  // Runs without any packets too: this board's own saves may have been merged, a week may have
  // closed by the clock, and boards that were busy last time still wait for their table.
  issueTables(record);
}

// The hub's own board's saves, which need no binkd: merged from
// league/pending/ and left there for the board's own send.
void Toss::mergeOwnPending(HubRecord& record,
                           std::map<std::pair<WeekId, int32_t>, std::string>& winners) {
  const std::string pending = setUp_.paths.pending();
  // Having no pending folder is an ordinary case and is passed over in silence.
  if (!quorel::findFile(pending)) return;
  const PacketLimits limits;
  for (const std::string& name : quorel::listRegularFiles(pending, "*.snapshot")) {
    std::string why;
    std::optional<std::string> bytes = quorel::readRegularFile(pending, name, limits.bytes, why);
    if (!bytes) {
      problem("league/pending/" + name + ": " + why);
      continue;
    }
    DecodedPacket decoded = decode(*bytes, limits);
    const Snapshot* s = decoded.packet ? &std::get<Snapshot>(*decoded.packet) : nullptr;
    // Another board's snapshot is turned away even if it decodes, because this folder is only for
    // the hub's own board.
    if (!s || s->board != setUp_.config.board) {
      problem("league/pending/" + name + ": " +
              (s ? "board " + std::to_string(s->board) + "'s, not this board's" : decoded.reason) +
              " (not merged)");
      continue;
    }
    const MergeOutcome merged = mergeSnapshot(record.state, *s, nowMs_, graceMs());
    // Stale and late ones get no line. The files are left in the folder, so later tosses meet them
    // again.
    if (merged.result == MergeResult::kMerged) {
      say("league/pending/" + name + " -> merged (this board's " + weekIdText(s->week) +
          ", sequence " + std::to_string(s->sequence) + ", " + count(s->players.size(), "player") +
          ")");
      // Joins the same map as the inbound packets, so it is saved with them, and a later merge for
      // the same week and board can replace it.
      winners[{s->week, s->board}] = std::move(*bytes);
    } else if (merged.result == MergeResult::kHeld) {
      problem("league/pending/" + name + ": " + weekIdText(s->week) +
              " has not begun by the clock (not merged)");
    }
  }
}

// Works in two passes. The first issues, saves and closes weeks; the second queues tables for
// every week with a saved version, closed ones included, so a board missed earlier is tried again.
void Toss::issueTables(HubRecord& record) {
  std::vector<RosterEntry> roster;
  for (const LeagueMember& m : setUp_.config.members)
    roster.push_back({m.number, m.address, m.name});

  // A week the hub holds nothing of is never issued: a late packet of a
  // week forgotten must not bring an empty final.
  const auto holds = [&](const HubWeek& week) {
    return !week.snapshots.empty() || week.lastTable.has_value();
  };
  // Settled before the loop below, which resets lastTable and so changes what holds() would
  // answer.
  std::optional<WeekId> newest;
  // Keeps the last id seen, so it relies on the weeks being walked in ascending order.
  for (const auto& [id, week] : record.state.weeks)
    if (holds(week)) newest = id;
  // Counts weeks known only by an issued table. If the state ends at one week but a table was
  // issued for the next, the older week must not take over the bulletins.
  for (const auto& [id, week] : record.weeks)
    if (week.tableVersion > 0 && (!newest || id > *newest)) newest = id;

  for (auto& [id, week] : record.state.weeks) {
    HubWeekRecord& kept = record.weeks[id];
    if (kept.closedMarked || !holds(week)) continue;
    LeagueTable table = issueTable(record.state, id, nowMs_, graceMs(), roster);
    // The table issued is the copy kept from here on.
    week.lastTable.reset();
    const bool final = table.state == TableState::kFinal;
    // An unchanged version is not encoded or saved again, but the hub's own copy and the close
    // below are still seen to.
    if (table.version != kept.tableVersion) {
      const std::string bytes = encodeLeaguePacket(table, setUp_.keys.secretKey);
      try {
        saveHubTable(setUp_, id, bytes);
      } catch (const quorel::RunError& error) {
        // The old tableVersion is kept and the week is neither copied nor closed, so the next run
        // issues it again.
        fail("the table of " + weekIdText(id) + " is not saved: " + detailOf(error));
        continue;
      }
      // Set only after the save, because the queueing pass below sends out whatever version stands
      // here.
      kept.tableVersion = table.version;
      say("table " + weekIdText(id) + " version " + std::to_string(table.version) + " " +
          (final ? "final" : "open") + ": " + count(table.receipts.size(), "board") + ", " +
          count(table.standings.size(), "player"));
      at("table saved");
    }
    keepOwnCopy(id, table, newest && id == *newest);
    if (final) {
      try {
        // From here on the loop above skips the week for good, so the mark may come only once the
        // final table is on disk.
        markWeekClosed(setUp_, id, table.version);
        kept.closedMarked = true;
      } catch (const quorel::RunError& error) {
        fail("the close of " + weekIdText(id) + " is not saved: " + detailOf(error));
      }
      at("closed");
    }
  }

  for (auto& [id, kept] : record.weeks) {
    if (kept.tableVersion <= 0) continue;
    TableQueueing q = queueTable(setUp_, id, kept.tableVersion, kept.queued, step_);
    out_ += q.out;
    err_ += q.err;
    failed_ = failed_ || q.failed;
    // Written back week by week, before the next week is queued, so that an interrupted run loses
    // as little as possible of what it did.
    if (q.changed) {
      try {
        saveQueued(setUp_, id, kept.queued);
      } catch (const quorel::RunError& error) {
        fail("what was queued for " + weekIdText(id) + " is not saved: " + detailOf(error));
      }
      at("queued");
    }
    // With 3 queued and 1 busy the line ends "for 3 boards, 1 busy (the next run)".
    if (q.queued > 0 || q.busy > 0)
      say("queued " + tableFileName(id, kept.tableVersion) + " for " +
          count(static_cast<size_t>(q.queued), "board") +
          (q.busy > 0 ? ", " + std::to_string(q.busy) + " busy (the next run)" : ""));
  }
}

// The hub's own players see the league as any board's do: the table kept in
// league/tables/ and, for the newest week, the bulletins, written first so
// that a run killed between the two writes them again.
void Toss::keepOwnCopy(WeekId week, const LeagueTable& table, bool newest) {
  try {
    std::string why;
    // Reads back the saved table instead of encoding it again, so the copy is byte for byte the
    // hub's own file, also when this run saved nothing new.
    const std::optional<std::string> bytes =
        quorel::readRegularFile(hubWeekFolder(setUp_, week), "table", tableLimits().bytes, why);
    if (!bytes) {
      fail("the hub's table of " + weekIdText(week) + ": " + why);
      return;
    }
    if (quorel::findFile(setUp_.paths.table(week))) {
      const std::optional<std::string> held = quorel::readRegularFile(
          setUp_.paths.tables(), weekIdText(week) + ".table", tableLimits().bytes, why);
      // Identical bytes mean an earlier run finished both steps. A copy that differs or cannot be
      // read is written anew.
      if (held && *held == *bytes) return;
    }
    if (newest) {
      writeLeagueBulletins(setUp_, table);
      at("bulletins");
    }
    storeTable(setUp_, *bytes, table);
    at("stored");
  } catch (const quorel::RunError& error) {
    fail("this board's copy of the table of " + weekIdText(week) + ": " + detailOf(error));
  }
}

// ---- a board

void Toss::boardToss(const PacketChoice& choice) {
  const PacketLimits limits = tableLimits();
  std::vector<Move> moves;
  bool anyTable = false;
  for (const InboundPacket& packet : choice.packets) {
    std::string why;
    std::optional<std::string> bytes = readPacket(packet, limits.bytes, why);
    if (!bytes) {
      if (!quorel::isRegularFileIn(packet.folder, packet.name)) continue;
      // A refused packet can leave at once, since nothing has to be saved for it. Those with a
      // table wait in moves.
      finish(refused(packet, why));
      continue;
    }
    DecodedPacket decoded = decode(*bytes, limits);
    if (!decoded.packet) {
      finish(refused(packet, decoded.reason));
      continue;
    }
    const LeagueTable& table = std::get<LeagueTable>(*decoded.packet);
    const std::string what = weekIdText(table.week) + " version " + std::to_string(table.version) +
                             (table.state == TableState::kFinal ? " final" : " open");
    try {
      const bool kept = storeTable(setUp_, *bytes, table);
      at("stored");
      // Set even if storeTable() kept nothing new: after a run stopped between storing and
      // bulletins, the same packet comes back as already kept and must still lead to the
      // bulletins.
      anyTable = true;
      moves.push_back(
          {packet, setUp_.paths.done(), "done",
           kept ? "kept: " + what : what + ": a version as new is kept already, this one is not"});
    } catch (const quorel::RunError& error) {
      // No move is added, so the packet lies there for the next run while the others go on.
      fail(packet.name + " stays where it is: the table is not kept: " + detailOf(error));
    }
  }
  // The bulletins before the packets leave: a run killed in between finds
  // them again and writes the bulletins then.
  if (anyTable) {
    try {
      // Asks the store and not the last packet read, because packets may come in any order and may
      // belong to an older week.
      if (const std::optional<LeagueTable> newest = newestKeptTable(setUp_)) {
        writeLeagueBulletins(setUp_, *newest);
        at("bulletins");
      }
    } catch (const quorel::RunError& error) {
      fail("the league bulletins are not written: " + detailOf(error));
      // Leaves without moving the packets whose tables were stored; finding them again is what
      // makes the next run retry the bulletins.
      return;
    }
  }
  for (const Move& move : moves) finish(move);
  if (choice.packets.empty() && choice.refused.empty() && choice.gone.empty())
    say("no packets in " + setUp_.config.inbound);
}

}  // namespace

// The only way in from outside. A RunError that reaches run() comes back as text and exit status
// 1, not as an exception.
LeagueOutcome leagueToss(const LeagueSetUp& setUp, int64_t nowMs,
                         const std::vector<std::string>& files, const TossStep& step) {
  return Toss(setUp, nowMs, step).run(files);
}

}  // namespace vexlot
