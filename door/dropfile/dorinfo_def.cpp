#include "door/dropfile/dorinfo_def.h"

#include "door/dropfile/door_sys.h"
#include "door/dropfile/drop_lines.h"
#include "door/dropfile/write_forms.h"
#include "door/text/text_values.h"

namespace quorel {

int16_t dorinfoNodeOf(std::string_view path) {
  const std::string_view lastTwelve = path.substr(path.size() > 12 ? path.size() - 12 : 0);
  const std::string_view eighth = lastTwelve.size() >= 8 ? lastTwelve.substr(7, 1) : "";
  const int16_t node = int16Of(eighth);
  return node > 0 ? node : int16_t{1};
}

void readDorinfoLines(const std::vector<std::string>& lines, std::string_view path, LocalTime now,
                      CallerSession& session) {
  session.dropKind = DropKind::kDorinfoDef;
  std::vector<std::string>& kept = session.kept.lines;
  kept = keepLines(lines, kDorinfoLines);
  const auto line = [&](size_t number) { return lineAt(kept, number); };

  session.comPortText = line(4);
  const int16_t port = portOfText(line(4));
  // "2400 BAUD,N,8,1" gives 2400; a speed without a blank gives nothing.
  const size_t blank = line(5).find(' ');
  if (blank != std::string_view::npos) session.connectSpeed = line(5).substr(0, blank);
  if (port != 0) {
    session.comPort = port;
  } else {
    // COM0: the sysop at the board's own keyboard.
    session.comPort = 0;
    session.isSysop.value = 1;
    session.connectSpeed = "LOCAL";
  }
  session.firstName = line(7);
  session.lastName = line(8);
  session.userName = session.firstName + " " + session.lastName;
  session.city = line(9);
  session.graphicsText = line(10);
  session.colorMode.set(line(10) != "0");
  session.securityLevel = int32Of(line(11));
  session.minutesLeft = int16Of(line(12));

  session.nodeNumber = dorinfoNodeOf(path);
  session.lockedSpeed = session.connectSpeed;
  setUnsaidFields(session, now);
}

std::string dorinfoText(const CallerSession& s) {
  const std::vector<std::string>& kept = s.kept.lines;
  const auto line = [&](size_t number) { return std::string(lineAt(kept, number)); };
  const auto signSpace = [](std::string number) {
    return number.starts_with('-') ? number : " " + number;
  };
  std::vector<std::string> lines = {
      line(1),  // the board's name
      line(2),  // the sysop's first and last name
      line(3),
      // A call that went local (the carrier was lost) goes back as COM0.
      s.localMode.value == 1 ? std::string("COM0") : s.comPortText,
      line(5),  // speed, parity, bits
      line(6),
      s.firstName,
      s.lastName,
      s.city,
      s.graphicsText,
      signSpace(fieldNumberForm(s.securityLevel, lineAt(kept, 11))),
      signSpaceForm(s.minutesRemaining),
  };
  if (!lineAt(kept, 13).empty()) lines.push_back(line(13));
  return crLfText(lines);
}

}  // namespace quorel
