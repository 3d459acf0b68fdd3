// DETECTGR: asks the caller's terminal whether it takes RIP graphics and ANSI.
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

}  // namespace

std::string Door::readProbeAnswer(int16_t units, bool (*complete)(const std::string&)) {
  const LocalTime now = clock_.now();
  const LocalTime midnight = std::chrono::floor<std::chrono::days>(now);
  const LocalTime deadline = afterTicks(midnight, int64_t{timerTicks(now)} + 18 * int64_t{units});
  std::string answer;
  for (;;) {
    while (link().COMREADY()) answer += static_cast<char>(link().COMREAD());
    // Stopping early is safe only once the whole answer is in; a part left
    // behind would reach the game as keys.
    if (complete(answer) || clock_.now() >= deadline || link().COMNOCARR()) break;
    waitForInput(deadline);
  }
  return answer;
}

void Door::DETECTGR() {
  if (session.localMode.value == 1) {
    session.ansiMode.value = -1;
    return;
  }
  link().COMPURGE();
  link().COMSEND(ESC + "[!");
  const std::string rip = upperAscii(readProbeAnswer(1, ripAnswerComplete));
  if (rip.find("RIP") != std::string::npos) session.ripMode.value = 1;

  for (int attempt = 0; attempt < 2; ++attempt) {
    link().COMPURGE();
    link().COMSEND(ESC + "[6n");
    const std::string answer = readProbeAnswer(2, cursorReportComplete);
    if (answer.find('[') != std::string::npos) {
      session.ansiMode.value = -1;
      link().COMPURGE();
      return;
    }
  }
  checkCarrierEvent();
}

}  // namespace quorel
