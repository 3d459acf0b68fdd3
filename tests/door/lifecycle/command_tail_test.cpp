// The door's command tail: the configuration path and the switches, the way
// boards' batch files and sysops write them.
#include "door/lifecycle/command_tail.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

struct Case {
  const char* name;
  const char* tail;
  CommandTail parsed;
};

const Case kCases[] = {
    {"the line's switches, in any case and order",
     "node1.cfg /raw /Utf8",
     {.configPath = "node1.cfg", .raw = true, .encoding = CallerEncoding::kUtf8}},
    {"the last encoding given is the one",
     "node1.cfg /UTF8 /cp437 /FD",
     {.configPath = "node1.cfg", .fossil = true, .encoding = CallerEncoding::kCp437}},
    {"the line's switches leave the interrupt line alone",
     "node1.cfg /UTF8 /5",
     {.configPath = "node1.cfg", .encoding = CallerEncoding::kUtf8, .irqNumber = 5}},
    {"a line switch first is no path", "/RAW node1.cfg", {.raw = true}},
    // A board that decodes the door's output as UTF-8 says nothing of the
    // caller's terminal: the encoding is still the probe's or the switches'.
    {"the board's decoding, in any case",
     "node1.cfg /fd /Utf8Board",
     {.configPath = "node1.cfg", .fossil = true, .utf8Board = true}},
    {"the board's decoding beside an encoding",
     "node1.cfg /UTF8BOARD /CP437",
     {.configPath = "node1.cfg", .encoding = CallerEncoding::kCp437, .utf8Board = true}},
    {"the board's decoding leaves the interrupt line alone",
     "node1.cfg /UTF8BOARD /5",
     {.configPath = "node1.cfg", .utf8Board = true, .irqNumber = 5}},
    {"the board's decoding first is no path", "/UTF8BOARD node1.cfg", {.utf8Board = true}},
    {"the trace's file, in any case, as typed",
     "node1.cfg /Trace=/tmp/Node1.TRC /FD",
     {.configPath = "node1.cfg", .fossil = true, .tracePath = "/tmp/Node1.TRC"}},
    // Its file's slashes and digits are no interrupt line.
    {"the trace's file leaves the interrupt line alone",
     "node1.cfg /TRACE=/bbs/7/trace.log *4",
     {.configPath = "node1.cfg", .tracePath = "/bbs/7/trace.log", .irqNumber = 4}},
    {"the trace first is no path", "/trace=t.log node1.cfg", {.tracePath = "t.log"}},
    {"the last trace given is the one",
     "node1.cfg /TRACE=a /TRACE=b",
     {.configPath = "node1.cfg", .tracePath = "b"}},
    {"/TRACE= with no file is no trace",
     "node1.cfg /TRACE=",
     {.configPath = "node1.cfg", .irqNumber = 0}},
    {"a word that only starts like one is not a switch",
     "node1.cfg /UTF8X",
     {.configPath = "node1.cfg", .irqNumber = 0}},
    {"a path alone is a remote call on the serial device",
     "node1.cfg",
     {.configPath = "node1.cfg"}},
    {"leading blanks are dropped", "   node1.cfg", {.configPath = "node1.cfg"}},
    {"the path keeps its letter case", "/BBS/Node1.CFG", {.configPath = "/BBS/Node1.CFG"}},
    {"nothing at all", "", {}},
    {"only blanks", "    ", {}},
    {"/fd in lower case is the board's driver",
     "node1.cfg /fd",
     {.configPath = "node1.cfg", .fossil = true}},
    {"a slash and 5 is interrupt line 5",
     "node1.cfg /5",
     {.configPath = "node1.cfg", .irqNumber = 5}},
    {"two digits after the slash", "node1.cfg /15", {.configPath = "node1.cfg", .irqNumber = 15}},
    {"a blank after the slash still counts as one of the two",
     "node1.cfg / 7",
     {.configPath = "node1.cfg", .irqNumber = 7}},
    {"/FD alone gives interrupt line 0",
     "node1.cfg /FD",
     {.configPath = "node1.cfg", .fossil = true, .irqNumber = 0}},
    {"the first slash decides, /FD before /5",
     "node1.cfg /FD /5",
     {.configPath = "node1.cfg", .fossil = true, .irqNumber = 0}},
    {"a star when there is no slash", "node1.cfg *4", {.configPath = "node1.cfg", .irqNumber = 4}},
    {"a slash wins over an earlier star",
     "node1.cfg *4 /3",
     {.configPath = "node1.cfg", .irqNumber = 3}},
    {"%IRQ% after a slash takes the IRQ variable",
     "node1.cfg /%IRQ%",
     {.configPath = "node1.cfg", .irqFromEnvironment = true}},
    {"%irq% in lower case too",
     "node1.cfg /%irq%",
     {.configPath = "node1.cfg", .irqFromEnvironment = true}},
    {"%IRQ% without a slash or a star is no switch",
     "node1.cfg %IRQ%",
     {.configPath = "node1.cfg"}},
    {"LOCAL alone", "LOCAL", {.configPath = "", .local = true}},
    {"local after the path, in lower case",
     "node1.cfg local",
     {.configPath = "node1.cfg", .local = true}},
    {"a tail that starts with LOCAL names no path",
     "LOCAL node1.cfg",
     {.configPath = "", .local = true}},
    {"nor one that starts with /FD", "/FD node1.cfg", {.configPath = "", .fossil = true}},
    {"switches after LOCAL still count",
     "LOCAL /%IRQ%",
     {.configPath = "", .local = true, .irqFromEnvironment = true}},
    // The faults of matching inside the path, on Linux paths.
    {"local inside a path is no switch",
     "/usr/local/games/vexlot/node1.cfg",
     {.configPath = "/usr/local/games/vexlot/node1.cfg"}},
    {"a file named local.cfg is a remote call", "local.cfg", {.configPath = "local.cfg"}},
    {"/fd inside a path is no switch", "/bbs/fd/node1.cfg", {.configPath = "/bbs/fd/node1.cfg"}},
    {"the path's slashes set no interrupt line",
     "/bbs/5/node1.cfg",
     {.configPath = "/bbs/5/node1.cfg"}},
    {"the interrupt line comes from the switch, not the path",
     "/bbs/node1.cfg /7",
     {.configPath = "/bbs/node1.cfg", .irqNumber = 7}},
    {"every switch at once",
     "/usr/local/bbs/node2.cfg /fd local",
     {.configPath = "/usr/local/bbs/node2.cfg", .local = true, .fossil = true}},
};

TEST(CommandTail, ReadsThePathAndTheSwitches) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandTail parsed = parseCommandTail(c.tail);
    EXPECT_EQ(parsed.configPath, c.parsed.configPath);
    EXPECT_EQ(parsed.local, c.parsed.local);
    EXPECT_EQ(parsed.fossil, c.parsed.fossil);
    EXPECT_EQ(parsed.irqFromEnvironment, c.parsed.irqFromEnvironment);
    EXPECT_EQ(parsed.irqNumber, c.parsed.irqNumber);
    EXPECT_EQ(parsed.raw, c.parsed.raw);
    EXPECT_EQ(parsed.encoding, c.parsed.encoding);
    EXPECT_EQ(parsed.utf8Board, c.parsed.utf8Board);
  }
}

// Shutdown asks the same question of the same tail: a local run writes no
// drop file back.
TEST(CommandTail, LocalIsAWordOfItsOwn) {
  const struct {
    const char* tail;
    bool local;
  } cases[] = {
      {"LOCAL", true},
      {"local", true},
      {"node1.cfg LoCaL", true},
      {"  node1.cfg   LOCAL  ", true},
      {"/usr/local/games/vexlot/node1.cfg", false},
      {"localhost.cfg", false},
      {"node1.cfg /LOCAL", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(commandTailIsLocal(c.tail), c.local);
  }
}

}  // namespace
}  // namespace quorel
