#include "game/key_prompt.h"

#include "door/door.h"

namespace vexlot {

void askOneKey(quorel::Door& door, const KeyPrompt& prompt) {
  door.GETINPUT({.maxLength = 1,
                 .timeout = prompt.timeout,
                 .autoReturn = 1,
                 .prompt = prompt.text,
                 .promptFg = prompt.fg,
                 .promptRow = prompt.row,
                 .promptCol = prompt.col});
}

}  // namespace vexlot
