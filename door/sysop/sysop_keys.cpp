// The sysop's keys on the local keyboard, and F9, which switches the local
// display.  GETINPUT hands over the code of every local key, and of local
// keys only: nothing the caller sends can reach these.
#include <algorithm>
#include <cstdint>

#include "door/door.h"

namespace quorel {

namespace {

// Key codes: 256 times the scan code of an extended key.
enum SysopKeyCode : int16_t {
  kAltX = 11520,
  kAltN = 12544,
  kF3 = 15616,
  kF4 = 15872,
  kF5 = 16128,
  kF7 = 16640,
  kF8 = 16896,
  kF9 = 17152,
  kF10 = 17408,
  kHome = 18176,
  kUp = 18432,
  kLeft = 19200,
  kRight = 19712,
  kDown = 20480,
};

// -1 for yes; any other value counts as no and becomes -1.
void flip(TrueFlag& flag) {
  flag.value = flag.isYes() ? int16_t{0} : int16_t{-1};
}

// The PCBoard sysop flag: `letter`, or a blank when it already was.
void flipSysopFlag(CallerSession& s, char letter) {
  if (s.dropKind != DropKind::kPcboardSys && s.dropKind != DropKind::kUsersSys) return;
  const bool was = s.sysopFlag.size() == 1 && s.sysopFlag[0] == letter;
  s.sysopFlag.assign(1, was ? ' ' : letter);
}

}  // namespace

bool Door::SYSOPKEY(int16_t code) {
  switch (code) {
    case kUp:
      adjustTime(-5);
      STATLINE();
      return true;
    case kDown:
      adjustTime(5);
      STATLINE();
      return true;
    case kLeft:
      if (session.securityLevel > INT32_MIN) --session.securityLevel;
      STATLINE();
      return true;
    case kRight:
      if (session.securityLevel < INT32_MAX) ++session.securityLevel;
      STATLINE();
      return true;
    case kHome:
      KEYHELP();
      return true;
    case kF3:
    case kF4:
    case kF7: {
      TrueFlag& flag = code == kF3   ? session.printerOn
                       : code == kF4 ? session.pageBell
                                     : session.callerAlarm;
      flip(flag);
      // Shown at once in the key help, whatever was on the rows before.
      helpShown = false;
      KEYHELP();
      return true;
    }
    case kF5:
      sysopShell();
      return true;
    case kF8:
      keepVisitOnOwnStop();
      DOOREXIT(kExitSayingGoodbye);
    case kF9:
      switchLocalDisplay();
      return true;
    case kF10:
      if (!chatActive) sysopChat();
      return true;
    case kAltX:
    case kAltN:
      flipSysopFlag(session, code == kAltX ? 'X' : 'N');
      if (mirrorsLocally()) STATLINE();
      return true;
    default:
      // Escape is a sysop key only in chat, where GETINPUT ends the chat
      // with it before it gets here.
      return false;
  }
}

// Minutes taken from (or, negative, given to) the caller are held where the
// minutes left still fit their 16-bit field: past that they would wrap to a
// negative count and end the call as if the time were up.
void Door::adjustTime(int minutes) {
  const int lowest = std::max<int>(INT16_MIN, session.minutesLeft - INT16_MAX);
  session.timeAdjust =
      static_cast<int16_t>(std::clamp(session.timeAdjust + minutes, lowest, int{INT16_MAX}));
}

void Door::switchLocalDisplay() {
  if (session.localDisplay.value != 0) {
    // Off: nothing of the door's output is drawn locally from now on.
    session.localDisplay.value = 0;
    screen_.setWindow(1, 25);
    screen_.setColour(7, 0);
    screen_.showCursor(false);
    screen_.clearAll();
    return;
  }
  // On: the status lines come back at once, the rest as the door writes.
  session.localDisplay.value = -1;
  screen_.setWindow(1, 25);
  for (const int row : {24, 25}) screen_.fill(row, 1, LocalScreen::kCols, {' ', 0x70});
  screen_.setColour(7, 0);
  screen_.setWindow(1, 23);
  screen_.locate(1, 1);
  screen_.showCursor(true);
  STATLINE();
}

}  // namespace quorel
