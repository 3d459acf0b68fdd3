#include "door/dropfile/tribbs_sys.h"

#include "door/dropfile/drop_lines.h"
#include "door/dropfile/write_forms.h"
#include "door/text/text_values.h"

namespace quorel {

void readTribbsLines(const std::vector<std::string>& lines, LocalTime now, CallerSession& session) {
  session.dropKind = DropKind::kTribbsSys;
  std::vector<std::string>& kept = session.kept.lines;
  kept = keepLines(lines, kTribbsLines, /*asRead=*/true);
  const auto line = [&](size_t number) { return lineAt(kept, number); };

  session.userRecord = int16Of(line(1));
  session.isSysop.set(session.userRecord == 1);
  session.userName = line(2);
  const size_t blank = line(2).find(' ');
  if (blank != std::string_view::npos) session.firstName = line(2).substr(0, blank);
  session.password = line(3);
  session.securityLevel = int32Of(line(4));
  session.expertMode = trimBlanks(line(5));
  // Line 6 says the caller has ANSI, which on TriBBS means ANSI colour.
  const bool ansi = trimBlanks(line(6)) == "Y";
  session.ansiMode.set(ansi);
  session.colorMode.set(ansi);
  session.minutesLeft = int16Of(line(7));
  session.homePhone = line(8);
  session.city = line(9);
  session.birthDate = line(10);
  session.nodeNumber = int16Of(line(11));
  session.comPort = int16Of(line(12));
  session.connectSpeed = line(13) == "0" ? std::string("LOCAL") : std::string(line(13));
  session.lockedSpeed = line(14) == "0" ? session.connectSpeed : std::string(line(14));
  session.errorCorrected = trimBlanks(line(16)) == "Y" ? -1 : 0;
  session.sysopName = trimBlanks(line(18));

  setUnsaidFields(session, now);
}

std::string tribbsText(const CallerSession& s) {
  const std::vector<std::string>& kept = s.kept.lines;
  const auto field = [&](auto value, size_t number) {
    return fieldNumberForm(value, lineAt(kept, number));
  };
  const auto speedForm = [](const std::string& speed) {
    return speed == "LOCAL" ? std::string("0") : speed;
  };
  return crLfText({
      field(s.userRecord, 1),
      s.userName,
      s.password,
      field(s.securityLevel, 4),
      s.expertMode,
      std::string(yesNoForm(s.ansiMode.isYes())),
      numberForm(s.minutesRemaining),
      s.homePhone,
      s.city,
      s.birthDate,
      field(s.nodeNumber, 11),
      field(s.comPort, 12),
      speedForm(s.connectSpeed),
      speedForm(s.lockedSpeed),
      std::string(lineAt(kept, 15)),
      std::string(yesNoForm(s.errorCorrected == -1)),
      std::string(lineAt(kept, 17)),  // the board's name
      s.sysopName,
  });
}

}  // namespace quorel
