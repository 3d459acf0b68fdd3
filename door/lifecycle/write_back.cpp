// WRITEBACK: the caller's record back into the drop file of its kind.
#include "door/door.h"
#include "door/dropfile/drop_file_io.h"
#include "door/dropfile/drop_kinds.h"

namespace quorel {

void Door::WRITEBACK() {
  // No drop file was read (DOOREXIT tells the sysop), or one the board
  // takes nothing back from: its row has no writer.
  if (const DropKindRow* row = dropKindRow(session.dropKind)) writeDropFile(*this, *row);
}

}  // namespace quorel
