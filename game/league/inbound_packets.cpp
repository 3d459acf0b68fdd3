/*
 * Decides which packet files a toss works through, and reads or moves them one at a time. The list
 * comes from the files named on the command, or from a listing of the inbound when none are, and
 * the held folder's packets follow either way. Each entry keeps its folder and name apart, and the
 * read and move calls take both from there.
 */
#include "game/league/inbound_packets.h"

#include <set>

#include "door/os/bso_outbound.h"
#include "door/os/files.h"

namespace vexlot {

namespace {

bool isPacketName(std::string_view name) {
  return quorel::nameMatches(name, kPacketPattern) || quorel::nameMatches(name, kPacketCopyPattern);
}

std::vector<std::string> packetsIn(const std::string& folder) {
  std::vector<std::string> names = quorel::listRegularFiles(folder, kPacketPattern);
  for (std::string& copy : quorel::listRegularFiles(folder, kPacketCopyPattern))
    names.push_back(std::move(copy));
  return names;
}

}  // namespace

PacketChoice packetsToToss(const LeagueSetUp& setUp, const std::vector<std::string>& files) {
  PacketChoice choice;
  const std::string inbound = quorel::absolutePath(setUp.config.inbound);
  if (files.empty()) {
    for (std::string& name : packetsIn(inbound))
      choice.packets.push_back({inbound, std::move(name)});
  } else {
    std::set<std::string> taken;
    for (const std::string& file : files) {
      const std::string path = quorel::absolutePath(file);
      // The path is absolute, so a slash is there. For "/a.vxl" it stands at 0 and the part before
      // it is empty, so the root is put in by hand.
      const size_t slash = path.rfind('/');
      const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
      const std::string name = path.substr(slash + 1);
      std::string why;
      // Asked before the refusals: a well-named packet that has left the inbound counts as gone,
      // where the regular-file test below would refuse it.
      if (folder == inbound && isPacketName(name) && !quorel::entryExistsIn(folder, name)) {
        choice.gone.push_back(file);
        continue;
      }
      if (folder != inbound)
        why = "is not in the league's inbound " + inbound;
      else if (!isPacketName(name))
        why = "is not named as a league packet (*.vxl)";
      else if (!quorel::isRegularFileIn(folder, name))
        why = "is not a regular file";
      if (!why.empty()) {
        choice.refused.push_back(file + " " + why + ": not taken");
        continue;
      }
      // The name alone is enough to spot a file given twice, as every path that gets here lies in
      // the inbound.
      if (taken.insert(name).second) choice.packets.push_back({inbound, name});
    }
  }
  const std::string held = setUp.paths.held();
  if (quorel::findFile(held))
    for (std::string& name : packetsIn(held))
      choice.packets.push_back({held, std::move(name), true});
  return choice;
}

std::optional<std::string> readPacket(const InboundPacket& packet, size_t maxBytes,
                                      std::string& why) {
  return quorel::readRegularFile(packet.folder, packet.name, maxBytes, why);
}

std::optional<std::string> movePacket(const InboundPacket& packet, const std::string& destination) {
  return quorel::moveIntoFolder(packet.folder, packet.name, destination);
}

}  // namespace vexlot
