// The door's clock, the caller's time, the inactivity limit and the line
// refresh during long pauses.
#include <chrono>

#include "door/door.h"
#include "door/platform/hangup_signals.h"

namespace quorel {

int32_t Door::SECSNOW() {
  return secondOfDay(clock_.now());
}

void Door::WAITSECS(int16_t units) {
  if (units <= 0) return;
  // Each unit is 18 changes of the timer tick, counted from the tick under
  // way, so the first change comes early: a unit is just under a second.
  const LocalTime now = clock_.now();
  const LocalTime midnight = std::chrono::floor<std::chrono::days>(now);
  const LocalTime deadline = afterTicks(midnight, int64_t{timerTicks(now)} + 18 * int64_t{units});
  presentLocal();
  // A hang-up cuts the pause short: the door leaves at once, not after it.
  while (clock_.now() < deadline && !hangupSignalled() && !(carrierEventOn_ && lineDropped()))
    clock_.sleepUntil(deadline);
  checkCarrierEvent();
}

void Door::accountTime() {
  const int32_t second = SECSNOW();
  int32_t nowMinute = second / 60;
  if (nowMinute < session.doorStartMinute) nowMinute += 1440;
  session.minutesInDoor = static_cast<int16_t>(nowMinute - session.doorStartMinute);
  int32_t used = nowMinute - session.logonMinute;
  if (used < 0) used += 1440;
  session.minutesUsed = static_cast<int16_t>(used);
  const int32_t remaining = session.minutesLeft - session.timeAdjust - session.minutesInDoor;
  session.minutesRemaining = static_cast<int16_t>(remaining > 0 ? remaining : 0);
}

void Door::CHKTIME(int32_t& stamp) {
  if (stamp < 1) stamp = SECSNOW();
  int32_t idle = SECSNOW() - stamp;
  if (idle < 0) idle += 86400;
  if (inactivityLimit < 60) inactivityLimit = 300;

  if (idle > inactivityLimit) {
    NEWLINE(2);
    std::string text = "Keyboard timeout after ";
    text += std::to_string(inactivityLimit / 60) + "." +
            std::to_string(inactivityLimit % 60 * 100 / 60) + " minutes . . .";
    DISPTEXT(text, {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
    WAITSECS(3);
    DOOREXIT(kExitSayingGoodbye);
  }
  if (session.minutesRemaining < 2) {
    NEWLINE(1);
    DISPTEXT("Sorry, but your time has expired!", {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
    DOOREXIT(kExitSayingGoodbye);
  }
  screen_.locate(cursorRow, cursorCol);
  const bool inWindow = (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
  if (inWindow && (session.localMode.value == 0 || session.connectSpeed != "LOCAL")) lineRefresh();
}

void Door::lineRefresh() {
  // The caller's line stays open through the pause.  Here it is the board's
  // terminal or a serial device: closing it would hand the terminal back in
  // the board's modes for two seconds (its own echo, and a ^C from the
  // caller ending the door unsaved) or drop DTR and hang the caller up.
  setCarrierEvent(false);
  WAITSECS(2);
  if (session.carrierLost.value == 1) return;  // the line is closed already
  if (!link().COMNOCARR()) {
    setCarrierEvent(true);
    session.localMode.value = 0;
  } else {
    CARRLOST();
  }
}

}  // namespace quorel
