// DETECTGR: asks the caller's terminal whether it takes RIP graphics and ANSI.
#include <algorithm>

#include "door/door.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

// A RIP terminal answers "RIPSCRIP" and six characters of version.
bool ripAnswerComplete(const std::string& answer) {
  const size_t at = answer.find("RIPSCRIP");
  return at != std::string::npos && answer.size() >= at + 14;
}

// An ANSI terminal answers the cursor-position request with ESC [ row ; col R.
bool cursorReportComplete(const std::string& answer) {
  const size_t at = answer.find('[');
  return at != std::string::npos && answer.find('R', at) != std::string::npos;
}

bool ripOrCursorAnswered(const std::string& answer) {
  return cursorReportComplete(answer) || ripAnswerComplete(answer);
}

}  // namespace

void Door::readProbeAnswer(std::string& answer, LocalTime deadline,
                           bool (*complete)(const std::string&)) {
  link().flush();  // the question is on its way before its answer is looked for
  for (;;) {
    while (link().COMREADY()) answer += static_cast<char>(link().COMREAD());
    // Stopping early is safe only once the whole answer is in; a part left
    // behind would reach the game as keys.
    if (complete(answer) || clock_.now() >= deadline || carrierLostAfterLook()) break;
    waitForInput(deadline);
  }
}

void Door::DETECTGR() {
  if (session.localMode.value == 1) {
    session.ansiMode.value = -1;
    return;
  }
  // Both questions at once, so that an answering terminal costs one round
  // trip.  A RIP terminal answers them in turn: whatever comes before the
  // cursor report is the whole RIP answer.  The report is waited for as long
  // as the two questions took one after the other (a pause for RIP, two for
  // the cursor), or two pauses from a RIP answer that is in.
  link().COMPURGE();
  link().COMSEND(ESC + "[!");
  link().COMSEND(ESC + "[6n");
  const LocalTime reportDue = pausesFromNow(3);
  std::string answer;
  readProbeAnswer(answer, reportDue, ripOrCursorAnswered);
  if (!cursorReportComplete(answer) && ripAnswerComplete(answer))
    readProbeAnswer(answer, std::min(reportDue, pausesFromNow(2)), cursorReportComplete);
  const size_t report = answer.find('[');
  if (upperAscii(answer.substr(0, report)).find("RIP") != std::string::npos)
    session.ripMode.value = 1;

  if (report == std::string::npos) {
    // A second request, alone, for a terminal that let the first go by.
    link().COMPURGE();
    link().COMSEND(ESC + "[6n");
    answer.clear();
    readProbeAnswer(answer, pausesFromNow(2), cursorReportComplete);
    if (answer.find('[') == std::string::npos) {
      checkCarrierEvent();
      return;
    }
  }
  session.ansiMode.value = -1;
  link().COMPURGE();
}

}  // namespace quorel
