// Leaving the door: the goodbye, the caller's record handed back to the
// board, the hang-up, the error log and the exit code; and ERRTEXT, the
// stop for a run-time error that nobody handled.
#include <algorithm>
#include <chrono>
#include <string>

#include "door/door.h"
#include "door/dropfile/drop_kinds.h"
#include "door/lifecycle/command_tail.h"
#include "door/lifecycle/error_log.h"
#include "door/lifecycle/error_text.h"
#include "door/os/errors.h"
#include "door/os/hangup_signals.h"
#include "door/output/attributes.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

// Where the shutdown's own file errors come from, for ERRTEXT and the log.
constexpr int16_t kExitLocation = 3701;
constexpr int16_t kErrtextLocation = 3702;

// The blanks that centre a goodbye text on a plain terminal: (80 - length)
// / 2 to the nearest whole number, an exact half going to the even one, for
// a visible length of at most 78.
int plainIndent(size_t visibleLength) {
  const int spare = 80 - static_cast<int>(std::min<size_t>(visibleLength, 78));
  const int half = spare / 2;
  if (spare % 2 == 0 || half % 2 == 0) return half;
  return half + 1;
}

// A number as text: a leading blank when it is not negative.
std::string numberText(int16_t number) {
  return (number >= 0 ? " " : "") + std::to_string(number);
}

// Text at a place of the local screen, in its current colour.
void printAt(LocalScreen& screen, int row, int col, std::string_view text) {
  screen.locate(row, col);
  screen.print(text);
}

// "Thank you for using ..." and "Please wait while ... reloads.", centred.
void sayGoodbye(Door& door) {
  const CallerSession& s = door.session;
  const bool ansi = s.ansiMode.isYes();
  door.NEWLINE(1);
  const std::string thanks = "Thank you for using ^" + s.programName + "^";
  if (ansi) {
    door.DISPTEXT(thanks, {.fg = 14, .newline = 1, .centre = 1});
  } else {
    const int blanks = plainIndent(20 + s.programName.size());
    door.DISPTEXT(std::string(blanks, ' ') + thanks, {.fg = 14, .newline = 1});
  }
  door.NEWLINE(1);
  const std::string_view bbs = trimBlanks(s.bbsName);
  const std::string wait = "Please wait while |" + std::string(bbs) + "| reloads.";
  if (ansi) {
    door.DISPTEXT(wait, {.fg = 11, .centre = 1});
  } else {
    door.DISPTEXT(std::string(plainIndent(27 + bbs.size()), ' ') + wait, {.fg = 11});
  }
  door.DISPTEXT(" ", {.fg = 15, .newline = 1});
}

// The caller's record back to the board through the drop file it came in
// (nothing for CHAIN.TXT and GTUSER.BBS, whose rows have no writer).
void handBack(Door& door) {
  if (dropKindRow(door.session.dropKind) != nullptr) {
    door.WRITEBACK();
  } else {
    // No drop file was read, so there is nothing to write back to.
    LocalScreen& screen = door.screen();
    screen.ringBell();
    screen.clearWindow();
    door.BIGTEXT("ERROR!", "#", 8, 20, MAKEATTR(31, 4));
    printAt(screen, 20, 20, "Error writing System File!!");
    door.WAITSECS(4);
  }
}

// The exit code a board expects after a hang-up, the last words and, with a
// caller on the line, the modem hung up.
void hangUp(Door& door) {
  const CallerSession& s = door.session;
  // CALLINFO.BBS and USERINFO.DAT boards read a hang-up as 1, the others
  // as 62.
  const DropKindRow* row = dropKindRow(s.dropKind);
  door.SETERRLV(row != nullptr ? row->hangUpExitCode : 62);
  door.NEWLINE(1);
  door.DISPTEXT("Minutes Used:" + numberText(s.minutesUsed), {.fg = 11, .newline = 1});
  door.NEWLINE(1);
  door.DISPTEXT("Thanks for calling, " + s.firstName + "!", {.fg = 10, .newline = 1});
  if (s.localMode.value != 0) return;
  // Dropping DTR drops the carrier: that is the point here, and DOOREXIT
  // has switched the carrier-loss event off.
  door.WAITSECS(2);
  door.link().COMDTR(false);
  door.WAITSECS(2);
  door.link().COMDTR(true);
  door.WAITSECS(2);
  door.link().COMSEND("ATH1" + door.crlf);
  door.WAITSECS(2);
}

}  // namespace

void Door::DOOREXIT(std::string_view mode) {
  // The shutdown's own handler: a file that fails here ends in ERRTEXT.
  try {
    const std::string upper = upperAscii(mode);

    // Every file of the door is closed at the end of its own operation, so
    // there is none left open here.
    const bool localRun = commandTailIsLocal(commandTail);
    if (localRun) {
      // The sysop's own test run: nothing goes back to the board.
      screen_.newLine();
      printAt(screen_, screen_.cursorRow(), screen_.cursorCol(), "Returning you to DOS");
      screen_.newLine();
    } else {
      if (upper == kExitSayingGoodbye) sayGoodbye(*this);
      if (upper == kExitHangingUp) goodbyeMode = true;
    }

    // From here on a lost carrier changes nothing that is left to do, and
    // the exit CARRLOST would start would write back and hang up a second
    // time.
    setCarrierEvent(false);

    if (!localRun) handBack(*this);

    if (goodbyeMode) hangUp(*this);

    if (pendingError != 0)
      appendErrorLog(handledErrorEntry(pendingError, pendingErrorLine, clock_.now()),
                     kExitLocation);
    if (hasCaller()) link().COMCLOSE();
  } catch (const RunError& error) {
    ERRTEXT(error);
  }
  presentLocal();
  throw ProgramEnd{exitCode};
}

namespace {

// "node1.cfg: File not found (error 53)", and what the door found when it
// says more than the file layer's own words for the same failure.
std::string fileErrorReason(const std::string& path, const RunError& error) {
  std::string reason = path + ": " + std::string(errorText(error.number())) + " (error " +
                       std::to_string(error.number()) + ")";
  const std::string& detail = error.detail();
  const bool repeats = detail.starts_with("opening " + path + ":") ||
                       detail.starts_with("reading " + path + ":") ||
                       detail.ends_with(" " + path + " is not there");
  if (!detail.empty() && !repeats) reason += " - " + detail;
  return reason;
}

}  // namespace

void Door::ERRTEXT(const RunError& error) {
  stopReason =
      startupFile.empty() ? std::string(error.what()) : fileErrorReason(startupFile, error);
  ERRTEXT(error.location(), error.number());
}

void Door::ERRTEXT(int16_t location, int16_t number) {
  // The sysop's screen only: the caller just sees the line go quiet.
  screen_.clearWindow();
  screen_.ringBell();
  BIGTEXT("ERROR!", "#", 8, 20, 207);  // blinking bright white on red
  localText(20, 20, errorText(number), 28, 0);
  screen_.setColour(15, 0);
  printAt(screen_, screen_.cursorRow(), screen_.cursorCol(), "  Aborting.......");
  screen_.newLine();
  callerLine_.flush();  // what the caller was sent before the error
  presentLocal();

  // Two seconds for the sysop to read it, or less with a key.
  const LocalTime deadline = clock_.now() + std::chrono::seconds(2);
  const int keyFd = keyboard_ != nullptr ? keyboard_->pollFd() : -1;
  while (readLocalKey().empty() && clock_.now() < deadline && !hangupSignalled())
    waiter_->waitForInput(deadline, {-1, keyFd});

  try {
    appendErrorLog(fatalErrorEntry(number, location, clock_.now()), kErrtextLocation);
  } catch (const RunError&) {
    // The log was the last place to report to; the door stops all the same.
  }
  throw ProgramEnd{exitCode};
}

}  // namespace quorel
