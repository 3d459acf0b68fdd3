// The prompt that chat or the shell broke into.  Both run GETINPUT again
// from inside a pass of it (chat for each of its lines, both for the
// press-Enter prompt after), so the prompt's line, the door's cursor and
// the screen are put aside first and brought back at the end.
#include "door/door.h"

namespace quorel {

Door::InterruptedPrompt Door::putPromptAside() const {
  InterruptedPrompt prompt{
      .line = line_, .cursorRow = cursorRow, .cursorCol = cursorCol, .screen = {}};
  SCRSAVE(prompt.screen);
  return prompt;
}

void Door::resumePrompt(const InterruptedPrompt& prompt) {
  PAUSE();
  SCRSHOW(prompt.screen);
  cursorRow = prompt.cursorRow;
  cursorCol = prompt.cursorCol;
  DISPTEXT(std::string_view{}, {.fg = 15, .row = cursorRow, .col = cursorCol});
  line_ = prompt.line;
}

}  // namespace quorel
