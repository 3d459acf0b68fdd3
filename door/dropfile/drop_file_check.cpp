// CHKDROP: every drop-file reader's first look, before it opens the file.
#include <chrono>

#include "door/door.h"
#include "door/os/errors.h"
#include "door/os/files.h"
#include "door/os/hangup_signals.h"

namespace quorel {

void Door::CHKDROP(std::string_view path, int16_t tag) {
  // Whatever stands under the name is the board's file: its reader says
  // what is wrong with one that will not read, at once.
  if (findFile(path)) return;
  screen_.clearWindow();
  screen_.ringBell();
  localText(19, 20, "Error reading System File!!", 12, 0);
  // Four seconds for the sysop to read it, or less with a key.
  const LocalTime deadline = clock_.now() + std::chrono::seconds(4);
  while (clock_.now() < deadline && readLocalKey().empty() && !hangupSignalled())
    waitForInput(deadline);
  ERRTEXT(RunError(kFileNotFound, tag, "the drop file " + std::string(path) + " is not there"));
}

}  // namespace quorel
