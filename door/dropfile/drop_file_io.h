// A drop file read at start-up and written back at exit, by its kind's row:
// the one place that turns a failure into ERRTEXT's stop.
#pragma once

#include "door/dropfile/drop_kinds.h"

namespace quorel {

// Reads the session's drop file as the row's kind.  A failure stops the
// door through ERRTEXT, reported from where it happened.
void readDropFile(Door& door, const DropKindRow& row);

// Writes the caller's record back into the row's file or files; nothing
// for a file the board takes nothing back from.  A failure stops the door
// through ERRTEXT.
void writeDropFile(Door& door, const DropKindRow& row);

}  // namespace quorel
