// The door's command tail: the configuration file's path and the switches.
//
//   vexlot /bbs/node1.cfg            a remote call, the line driven directly
//   vexlot /bbs/node1.cfg /fd        the line through the board's driver
//   vexlot /bbs/node1.cfg /5         interrupt line 5 ("*5" too)
//   vexlot /bbs/node1.cfg /%IRQ%     interrupt line from the IRQ variable
//   vexlot LOCAL  or  vexlot node1.cfg local    local play
//   vexlot /bbs/node1.cfg /utf8      the caller's terminal takes UTF-8
//   vexlot /bbs/node1.cfg /cp437     ... code page 437 (neither: the probe asks)
//   vexlot /bbs/node1.cfg /raw       no telnet on the board's socket
//   vexlot /bbs/node1.cfg /utf8board the board decodes the door's output as UTF-8
//   vexlot /bbs/node1.cfg /trace=FILE  the sysop's trace of the visit in FILE
//
// Switches are words of their own, in any letter case, so a path such as
// /usr/local/games/node1.cfg neither makes the call local nor sets the
// interrupt line from its slashes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/terminal/caller_encoding.h"

namespace quorel {

struct CommandTail {
  // The first word, as typed; empty when there is none or the tail starts
  // with LOCAL or /FD.
  std::string configPath{};
  bool local = false;   // the word LOCAL
  bool fossil = false;  // the word /FD
  bool raw = false;     // the word /RAW: the board's socket carries no telnet
  // /UTF8 or /CP437, the last one given; none: the terminal probe finds out.
  std::optional<CallerEncoding> encoding{};
  // The word /UTF8BOARD: the board between decodes what the door sends as
  // UTF-8 and encodes it again for each caller (ENiGMA½ with encoding utf8).
  bool utf8Board = false;
  // The word /TRACE=FILE: the file for the sysop's trace, as typed (the
  // last one given); empty: VEXLOT_TRACE's, or none.
  std::string tracePath{};
  // "%IRQ%" among switches that hold a "/" or a "*": the interrupt line is
  // the IRQ variable's, not irqNumber.
  bool irqFromEnvironment = false;
  // The numeric value of the two characters after the switches' first "/"
  // (their first "*" when they have no "/"); "/FD" gives 0.
  int16_t irqNumber = 0;
  friend bool operator==(const CommandTail&, const CommandTail&) = default;
};

CommandTail parseCommandTail(std::string_view tail);

// The tail asks for local play; shutdown asks the same question.
bool commandTailIsLocal(std::string_view tail);

}  // namespace quorel
