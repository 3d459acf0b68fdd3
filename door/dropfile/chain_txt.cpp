#include "door/dropfile/chain_txt.h"

#include <cmath>
#include <string_view>

#include "door/dropfile/drop_lines.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

// A line of seconds as whole minutes: 1799 is 29.
int16_t wholeMinutesOf(std::string_view seconds) {
  return nearestInt16(std::trunc(numericValue(seconds) / 60));
}

}  // namespace

void readChainLines(const std::vector<std::string>& lines, CallerSession& session) {
  session.dropKind = DropKind::kChainTxt;
  const std::vector<std::string> kept = keepLines(lines, kChainLines);
  const auto line = [&](size_t number) { return lineAt(kept, number); };

  session.userRecord = int16Of(line(1));
  session.alias = line(2);
  session.userName = line(3);
  session.lastDateOn = line(8);
  session.pageLength = int16Of(line(10));
  session.securityLevel = int32Of(line(11));
  session.isSysop.value = int16Of(line(13));
  if (line(14).find('1') != std::string_view::npos) session.colorMode.value = -1;
  session.minutesLeft = wholeMinutesOf(line(16));
  // A call on the board's own keyboard shows as "KB".
  if (line(20).find("KB") != std::string_view::npos) {
    session.connectSpeed = "LOCAL";
  } else {
    session.connectSpeed = line(20);
  }
  session.comPort = int16Of(line(21));
  session.minutesUsed = wholeMinutesOf(line(25));
  session.uploadK = int32Of(line(26));
  session.uploads = int32Of(line(27));
  session.downloadK = int32Of(line(28));
  session.downloads = int32Of(line(29));
  session.localDisplay.value = -1;
  session.nodeNumber = 1;
}

}  // namespace quorel
