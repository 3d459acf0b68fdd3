/*
 * Goes through the members once, puts the hub's table into each one's spool and enters that file
 * in the member's flow file. The record moves to the new version only after the queueing
 * succeeded, so a busy or failed member is tried again on the next call while those already served
 * are passed over. Errors are caught member by member, so one failure does not keep the others
 * from their table.
 */
#include "game/league/table_queue.h"

#include "door/os/bso_outbound.h"
#include "door/os/errors.h"
#include "door/os/file_batch.h"
#include "door/os/files.h"
#include "game/league/hub_state.h"

namespace vexlot {

namespace {

constexpr int16_t kTableQueueLocation = 2650;

// The member's older tables of the week in its spool.
void dropOlder(const std::string& spool, WeekId week, const std::string& keep) {
  for (const std::string& file : quorel::listRegularFiles(spool, tableFilePrefix(week) + "*.vxl"))
    if (file != keep) quorel::removeFile(spool + "/" + file);
}

}  // namespace

TableQueueing queueTable(const LeagueSetUp& setUp, WeekId week, int64_t version,
                         std::map<int32_t, int64_t>& queued,
                         const std::function<void(std::string_view)>& step) {
  TableQueueing result;
  const LeagueConfig& config = setUp.config;
  const std::string table = hubTablePath(setUp, week);
  const std::string name = tableFileName(week, version);
  for (const LeagueMember& member : config.members) {
    if (member.number == config.board) continue;
    const auto held = queued.find(member.number);
    if (held != queued.end() && held->second >= version) continue;
    const std::string who =
        "board " + std::to_string(member.number) + " (" + formatFtnAddress(member.address) + ")";
    try {
      const std::string spool = setUp.paths.spool() + "/" + std::to_string(member.number);
      quorel::makeFolders(spool, kTableQueueLocation);
      const std::string file = spool + "/" + name;
      quorel::linkOrCopyFile(table, file, kTableQueueLocation);
      const std::string flow = flowFileName(member.address, config.flavour);
      const size_t dot = flow.rfind('.');
      const quorel::QueueResult done =
          quorel::queueForNode(zoneOutbound(config.outbound, config.address.zone, member.address),
                               flow.substr(0, dot), flow.substr(dot + 1), file,
                               spool + "/" + tableFilePrefix(week));
      // Busy is no failure: the record stays as it was, and so do the older tables in the spool,
      // which the flow file may still name.
      if (done.what == quorel::Queued::kBusy) {
        ++result.busy;
        result.out += name + " for " + who + ": " + quorel::busyText(done) + "\n";
        continue;
      }
      ++result.queued;
      queued[member.number] = version;
      result.changed = true;
      // Removed only after the flow file has taken the new table; earlier, a busy outcome would
      // leave lines naming files that are gone.
      dropOlder(spool, week, name);
      if (step) step("queued for a member");
    } catch (const quorel::RunError& error) {
      result.failed = true;
      result.err += "vexlot league toss: " + name + " not queued for " + who + ": " +
                    (error.detail().empty() ? error.what() : error.detail()) + "\n";
    }
  }
  return result;
}

}  // namespace vexlot
