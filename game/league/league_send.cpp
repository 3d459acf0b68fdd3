/*
 * Queues a board's pending weekly snapshots for the hub by copying each into the spool folder and
 * naming the copy in the hub's flow file for binkd. For each week the decision rests on three
 * things: the receipt in the hub's table kept here, the record of what was queued before, and
 * whether the spooled copy still exists. Sender carries that record and the collected messages
 * from week to week, and finish() writes the record back. A failed week is reported and the
 * remaining ones still get their turn.
 */
#include "game/league/league_send.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "door/os/bso_outbound.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "game/league/board_tables.h"
#include "game/league/ftn_address.h"
#include "game/league/league_packet.h"
#include "game/league/league_week.h"
#include "game/league/sent_record.h"

namespace vexlot {

namespace {

constexpr int16_t kSendLocation = 2640;
// Its length is cut from each file name to get the week, so it must stay in step with the pattern
// leagueSend lists by.
constexpr std::string_view kSnapshotEnding = ".snapshot";
// league/sent: a line per week, some 40 bytes.
constexpr size_t kMostSentBytes = 1024 * 1024;

// league/sent, read as send left it; a file that does not read is no
// record (every week is then queued again, which costs only a copy).
SentRecord readSent(const LeaguePaths& paths) {
  std::string why;
  const std::optional<std::string> text =
      quorel::readRegularFile(paths.root(), "sent", kMostSentBytes, why);
  return text ? parseSentRecord(*text) : SentRecord{};
}

// The hub's receipt for this board in the week's table kept: the last
// sequence it merged, or nothing.  Only the week's own table is read: a
// board keeps eight weeks of a league's tables, and each may be large.
std::optional<int64_t> hubReceipt(const LeagueSetUp& setUp, WeekId week, std::string& problem) {
  const PacketLimits limits = tableLimits();
  const std::string name = weekIdText(week) + ".table";
  // A table that has not arrived is no error: problem stays empty, and that is how the caller
  // tells this case from a table that would not read.
  if (!quorel::entryStandsAsWritten(setUp.paths.table(week))) return std::nullopt;
  std::string why;
  const std::optional<std::string> bytes =
      quorel::readRegularFile(setUp.paths.tables(), name, limits.bytes, why);
  if (!bytes) {
    problem = why;
    return std::nullopt;
  }
  const DecodedPacket decoded =
      decodeLeaguePacket(*bytes, setUp.config.league, leagueKeys(setUp), limits);
  // A valid signature does not tie the packet to this file name, so its kind and its week are
  // checked as well.
  const LeagueTable* table = decoded.packet ? std::get_if<LeagueTable>(&*decoded.packet) : nullptr;
  if (table == nullptr || table->week != week) {
    problem = setUp.paths.table(week) + ": " + (table ? "another week's table" : decoded.reason);
    return std::nullopt;
  }
  for (const Receipt& r : table->receipts)
    if (r.board == setUp.config.board) return r.sequence;
  return std::nullopt;
}

// The board's own snapshot, read back as the hub will read it.
std::optional<Snapshot> pendingSnapshot(const LeagueSetUp& setUp, const std::string& name,
                                        std::string& bytes, std::string& problem) {
  std::string why;
  std::optional<std::string> read =
      quorel::readRegularFile(setUp.paths.pending(), name, PacketLimits{}.bytes, why);
  if (!read) {
    problem = why;
    return std::nullopt;
  }
  bytes = std::move(*read);
  // Answers with this board's own key for its own snapshots and with nothing for the rest, so a
  // table or another board's snapshot in the pending folder is refused here and not passed on to
  // the hub.
  const KeyLookup ownKey = [&setUp](PacketKind kind, int32_t board) -> std::optional<PublicKey> {
    if (kind != PacketKind::kSnapshot || board != setUp.config.board) return std::nullopt;
    return setUp.keys.publicKey;
  };
  const DecodedPacket decoded = decodeLeaguePacket(bytes, setUp.config.league, ownKey);
  const Snapshot* snapshot = decoded.packet ? std::get_if<Snapshot>(&*decoded.packet) : nullptr;
  if (snapshot == nullptr) {
    problem = setUp.paths.pending() + "/" + name + " is not this board's snapshot (" +
              decoded.reason + "): the next save writes it anew";
    return std::nullopt;
  }
  return *snapshot;
}

// One run over the pending weeks: construct it, call week() for each file, then finish() once. It
// keeps references to the set-up, which must outlive it.
class Sender {
 public:
  Sender(const LeagueSetUp& setUp, int64_t nowMs)
      : setUp_(setUp),
        config_(setUp.config),
        nowMs_(nowMs),
        sent_(readSent(setUp.paths)),
        sentBefore_(sent_) {}

  // The name must end in kSnapshotEnding, or the length subtraction could wrap.
  // "2027-W01.snapshot" has 17 bytes, less 9 for the ending leaves "2027-W01".
  void week(const std::string& name) {
    const std::optional<WeekId> week =
        parseWeekId(std::string_view(name).substr(0, name.size() - kSnapshotEnding.size()));
    if (!week) return fail(name + ": no week's snapshot, left alone");
    const std::string label = weekIdText(*week) + ": ";
    std::string bytes, problem;
    const std::optional<Snapshot> snapshot = pendingSnapshot(setUp_, name, bytes, problem);
    if (!snapshot) return fail(label + problem);
    if (snapshot->week != *week) return fail(label + name + " holds " + weekIdText(snapshot->week));
    // Marked only after the snapshot has been read and its week matched. A week that fails above
    // is not kept, so finish() drops its line from the record.
    kept_.insert(*week);
    const int64_t sequence = snapshot->sequence;

    const std::optional<int64_t> receipt = hubReceipt(setUp_, *week, problem);
    // An unreadable table makes the run end in error but does not stop the week: without a receipt
    // the snapshot is treated as not merged yet. The test works because pendingSnapshot leaves
    // problem empty when it succeeds.
    if (!problem.empty()) fail(label + "the hub's table is not read: " + problem);
    // A receipt above our sequence counts too. This comes before the closing test, so a merged
    // week is reported as merged even after it has closed.
    if (receipt && *receipt >= sequence)
      return say(label + "the hub has it (sequence " + std::to_string(sequence) + ")");
    if (weekClosed(*week, nowMs_, config_.graceHours * kMsPerHour))
      return say(label + "not sent: the week closed at " +
                 utcText(nextWeekStartMs(*week) + config_.graceHours * kMsPerHour) +
                 " UTC and the hub takes no more of it");

    const std::string spoolName = snapshotFileName(config_.board, *week, sequence);
    const std::string spooled = setUp_.paths.spool() + "/" + spoolName;
    const bool inSpool = quorel::entryStandsAsWritten(spooled);
    const auto queued = sent_.find(*week);
    // Only the same sequence counts as a repeat. A later save has a new sequence and is queued at
    // once, without waiting for the resend interval.
    const bool again = queued != sent_.end() && queued->second.sequence == sequence;
    if (again) {
      const std::string since = utcText(queued->second.atMs) + " UTC";
      if (inSpool) return say(label + "queued at " + since + ", waiting for binkd to send it");
      // The 64-bit factor keeps the product wide: 1440 minutes give 86400000 ms, and past 35791
      // minutes a 32-bit product would overflow.
      const int64_t resendAt = queued->second.atMs + config_.resendMinutes * int64_t{60000};
      if (nowMs_ < resendAt)
        return say(label + "sent, waiting for the hub's receipt (queued at " + since +
                   "; sent again from " + utcText(resendAt) + " UTC)");
    }
    try {
      queue(label, *week, sequence, bytes, spooled, inSpool, again);
    } catch (const quorel::RunError& error) {
      fail(label + "not queued: " + error.what());
    }
  }

  // Ends the run: drops the lines of weeks not seen, writes the record if its text changed, and
  // moves the messages out, so the Sender is not to be used afterwards.
  LeagueOutcome finish() {
    // Weeks whose pending file is gone need no line any more.
    for (auto it = sent_.begin(); it != sent_.end();)
      it = kept_.count(it->first) ? std::next(it) : sent_.erase(it);
    if (sentRecordText(sent_) != sentRecordText(sentBefore_)) {
      try {
        quorel::replaceOwnFile(setUp_.paths.sent(), sentRecordText(sent_), kSendLocation);
      } catch (const quorel::RunError& error) {
        // What was queued stays queued; the next run copies it again, and
        // finds its line waiting or queues it once more.
        fail(std::string("what was queued is not recorded: ") + error.what());
      }
    }
    return std::move(outcome_);
  }

 private:
  // The steps run in a fixed order: spool copy, flow file, record, then the removal of older
  // copies. An exception on the way leaves the record without this queuing, so a later run tries
  // again.
  void queue(const std::string& label, WeekId week, int64_t sequence, const std::string& bytes,
             const std::string& spooled, bool inSpool, bool again) {
    const FtnAddress hub = *config_.hub;
    const std::string flow = flowFileName(hub, Flavour::kNormal);
    const std::string base = flow.substr(0, flow.size() - 4);  // without ".flo"
    const std::string outbound = zoneOutbound(config_.outbound, config_.address.zone, hub);
    quorel::makeFolders(setUp_.paths.spool(), kSendLocation);
    // Written before the flow file is touched, so that the flow file does not name a copy which is
    // not there yet.
    quorel::replaceOwnFile(spooled, bytes, kSendLocation);
    // The prefix passed last covers this board's copies of this week under any sequence, which
    // lets the new entry take the place of an older one.
    const quorel::QueueResult result = [&] {
      try {
        return quorel::queueForNode(outbound, base, "flo", spooled,
                                    setUp_.paths.spool() + "/" +
                                        snapshotFilePrefix(config_.board, week));
      } catch (...) {
        // Only a copy this call created is removed. One that was in the spool before may already
        // be named in the flow file and has to stay.
        if (!inSpool) quorel::removeFile(spooled);
        throw;
      }
    }();
    if (result.what == quorel::Queued::kBusy) {
      // Not in any flow file: the next run copies it again.
      if (!inSpool) quorel::removeFile(spooled);
      return say(label + "not queued: " + quorel::busyText(result));
    }
    // Also set when the entry was already in the flow file, so the resend interval counts from
    // this run.
    sent_[week] = {sequence, nowMs_};
    // An older snapshot of the week that was still waiting is out of the
    // flow file now: the new one carries the whole week.
    if (result.what == quorel::Queued::kAdded)
      for (const std::string& older : quorel::listRegularFiles(
             setUp_.paths.spool(), snapshotFilePrefix(config_.board, week) + "*.vxl"))
        if (setUp_.paths.spool() + "/" + older != spooled)
          quorel::removeFile(setUp_.paths.spool() + "/" + older);
    const std::string to = " for the hub " + formatFtnAddress(hub) + " in " + outbound;
    if (result.what == quorel::Queued::kAlreadyThere)
      return say(label + "sequence " + std::to_string(sequence) + " already queued" + to);
    say(label +
        (again ? "sent again, no receipt from the hub after the interval: sequence "
               : "queued sequence ") +
        std::to_string(sequence) + to);
  }

  void say(const std::string& line) { outcome_.out += line + "\n"; }
  // Records the error and returns; the run goes on, and the exit code stays 1 whatever later weeks
  // report.
  void fail(const std::string& line) {
    outcome_.err += "vexlot league send: " + line + "\n";
    outcome_.exitCode = 1;
  }

  const LeagueSetUp& setUp_;
  const LeagueConfig& config_;
  const int64_t nowMs_;
  SentRecord sent_;
  // Copied from sent_ in the constructor, so it must stay declared after it: members are
  // initialised in order of declaration.
  const SentRecord sentBefore_;
  std::set<WeekId> kept_;
  LeagueOutcome outcome_;
};

}  // namespace

LeagueOutcome leagueSend(const LeagueSetUp& setUp, int64_t nowMs) {
  if (setUp.config.role == LeagueRole::kHub)
    return {0, "nothing to send: the hub's toss merges its own board's snapshots\n", ""};
  try {
    quorel::makeFolders(setUp.paths.root(), kSendLocation);
    // Taken before Sender's constructor reads the record and held until finish() has written it,
    // so two runs cannot both work from the same old record.
    quorel::FileLock lock(setUp.paths.lock(), kSendLocation);
    std::vector<std::string> names;
    if (quorel::entryStandsAsWritten(setUp.paths.pending()))
      names = quorel::listRegularFiles(setUp.paths.pending(), "*.snapshot");
    if (names.empty()) return {0, "nothing pending: no save since the league was set up\n", ""};
    Sender sender(setUp, nowMs);
    for (const std::string& name : names) sender.week(name);
    return sender.finish();
  } catch (const quorel::RunError& error) {
    return {1, "", "vexlot league send: " + std::string(error.what()) + "\n"};
  }
}

}  // namespace vexlot
