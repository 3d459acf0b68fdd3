// The door's clock, the caller's time, the inactivity limit and the line
// refresh during long pauses.
#include <algorithm>
#include <chrono>
#include <climits>

#include "door/door.h"
#include "door/os/hangup_signals.h"

namespace quorel {

namespace {

// Idle seconds, both ends in, through which each pass of the input loop
// pauses for the line refresh.
struct IdleWindow {
  int32_t from, to;
};
constexpr IdleWindow kRefreshWindows[] = {{50, 55}, {110, 115}};

// Below a minute the inactivity limit counts as five.
int16_t limitInForce(int16_t limit) {
  return limit < 60 ? int16_t{300} : limit;
}

int32_t idleSeconds(int32_t stamp, int32_t now) {
  const int32_t idle = now - stamp;
  return idle < 0 ? idle + 86400 : idle;
}

bool inRefreshWindow(int32_t idle) {
  return std::ranges::any_of(kRefreshWindows,
                             [idle](IdleWindow w) { return idle >= w.from && idle <= w.to; });
}

// From `idle`, the seconds to the next one inside a refresh window.
int32_t secondsToRefreshWindow(int32_t idle) {
  for (const IdleWindow& w : kRefreshWindows)
    if (idle < w.to) return std::max(1, w.from - idle);
  return INT32_MAX;
}

// In local play at the sysop's own keyboard there is no line to refresh.
bool lineRefreshes(const CallerSession& s) {
  return s.localMode.value == 0 || s.connectSpeed != "LOCAL";
}

}  // namespace

int32_t Door::SECSNOW() {
  return secondOfDay(clock_.now());
}

LocalTime Door::pausesFromNow(int16_t units) {
  // Each unit is 18 changes of the timer tick, counted from the tick under
  // way, so the first change comes early: a unit is just under a second.
  const LocalTime now = clock_.now();
  const LocalTime midnight = std::chrono::floor<std::chrono::days>(now);
  return afterTicks(midnight, int64_t{timerTicks(now)} + 18 * int64_t{units});
}

void Door::WAITSECS(int16_t units) {
  if (units <= 0) return;
  const LocalTime deadline = pausesFromNow(units);
  // Shown as the pause begins, not after it: a flash keeps its time.
  callerLine_.flush();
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
  const int32_t idle = idleSeconds(stamp, SECSNOW());
  inactivityLimit = limitInForce(inactivityLimit);

  if (idle > inactivityLimit) {
    keepVisitOnOwnStop();
    NEWLINE(2);
    std::string text = "Keyboard timeout after ";
    text += std::to_string(inactivityLimit / 60) + "." +
            std::to_string(inactivityLimit % 60 * 100 / 60) + " minutes . . .";
    DISPTEXT(text, {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
    WAITSECS(3);
    DOOREXIT(kExitSayingGoodbye);
  }
  if (session.minutesRemaining < 2) {
    keepVisitOnOwnStop();
    NEWLINE(1);
    DISPTEXT("Sorry, but your time has expired!", {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
    DOOREXIT(kExitSayingGoodbye);
  }
  screen_.locate(cursorRow, cursorCol);
  if (inRefreshWindow(idle) && lineRefreshes(session)) lineRefresh();
}

// The input loop's idle stamp is session.lastKeySecond.  CHKTIME acts on it
// at the next pass when it is unset (midnight's second 0 included) and when
// the time is up; otherwise at the inactivity limit, or in a refresh window.
int32_t Door::secondsToTimeCheck() {
  const int32_t stamp = session.lastKeySecond;
  if (stamp < 1 || session.minutesRemaining < 2) return 1;
  const int32_t idle = idleSeconds(stamp, SECSNOW());
  int32_t due = limitInForce(inactivityLimit) + 1 - idle;
  if (lineRefreshes(session)) due = std::min(due, secondsToRefreshWindow(idle));
  return std::max(1, due);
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
