// Sysop chat (F10): sysop and caller type into one line, shown on both
// screens, until the sysop presses Escape; the caller's screen, cursor and
// half-typed input come back afterwards, and the chat's minutes are given
// back to the caller.
#include <string>

#include "door/door.h"
#include "door/text/time_text.h"

namespace quorel {

void Door::sysopChat() {
  // Chat is always shown locally.
  const int16_t display = session.localDisplay.value;
  session.localDisplay.value = -1;
  const InterruptedPrompt prompt = putPromptAside();

  CLRSCR(0);
  const LocalTime start = clock_.now();
  DISPTEXT("Sysop CHAT active at " + timeOfDayText(start),
           {.fg = 15, .row = 1, .col = 1, .newline = 1});
  chatActive = true;
  cursorRow = 3;
  cursorCol = 1;
  do {
    screen_.locate(cursorRow, cursorCol);
    GETINPUT({.echoFg = 10, .autoReturn = 1, .promptFg = 11, .echo = 1});
    // A caller gone with the door going on: GETINPUT returns at once from
    // now on, before it reads the sysop's Escape, so the chat ends here.
  } while (inputLine != "\x1b" &&
           !(session.exitOnCarrierLoss == 0 && session.carrierLost.value == 1));
  inputLine.clear();
  NEWLINE(2);
  const LocalTime end = clock_.now();
  DISPTEXT("Sysop CHAT ended at " + timeOfDayText(end), {.fg = 15, .newline = 1});

  // Chat time does not count against the caller, across midnight too.
  int minutes = secondOfDay(end) / 60 - secondOfDay(start) / 60;
  if (minutes < 0) minutes += 1440;
  adjustTime(-minutes);
  STATLINE();

  chatActive = false;
  session.localDisplay.value = display;
  if (display == 0) {
    screen_.setColour(7, 0);
    screen_.setWindow(1, 25);
    screen_.clearAll();
  }
  resumePrompt(prompt);
}

}  // namespace quorel
