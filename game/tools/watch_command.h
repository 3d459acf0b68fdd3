// `vexlot watch`: the sysop's side of a node's monitor
// (door/monitor/node_monitor.h).  With no node it lists the live nodes of
// the game folder; with one it attaches the sysop's terminal to it: the
// node's local screen drawn as local play draws it, the sysop's keys sent
// to the door, Ctrl-] to leave the door running.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/monitor/monitor_protocol.h"

namespace vexlot {

// The byte Ctrl-] sends: the watcher leaves, the door goes on.
inline constexpr char kDetachKey = '\x1d';

// Runs the command; `args` are the words after "watch".  Returns its exit
// code: 0; 1 when there is no such folder or live node, a node is full or
// not this user's to watch; 2 for a word it does not take or a number that
// is no node (nodes are 0 to 32767, as the socket's name has them).
int runWatchCommand(const std::vector<std::string>& args);

// How long a visit has run: "4:07" (minutes and seconds) under an hour,
// "1:05" (hours and minutes) from an hour on, with an "h" after it.
std::string timeOnText(int64_t seconds);

// One line of the list of live nodes.
std::string nodeListLine(const quorel::NodeInfo& info);

}  // namespace vexlot
