#include "door/dropfile/sfdoors_dat.h"

#include "door/dropfile/door_sys.h"
#include "door/dropfile/drop_lines.h"
#include "door/dropfile/write_forms.h"
#include "door/text/text_values.h"
#include "door/text/time_text.h"

namespace quorel {

void readSfdoorsLines(const std::vector<std::string>& lines, LocalTime now,
                      CallerSession& session) {
  session.dropKind = DropKind::kSfdoorsDat;
  setUnsaidFields(session, now);
  // The last call is today, where the other kinds that leave it out say 1980.
  session.lastDateOn = dateTextMMDDYYDashed(dateOf(now));

  std::vector<std::string>& kept = session.kept.lines;
  kept = keepLines(lines, kSfdoorsLines);
  const auto line = [&](size_t number) { return lineAt(kept, number); };

  session.userRecord = int16Of(line(1));
  session.userName = line(2);
  session.password = line(3);
  session.firstName = line(4);
  session.connectSpeed = numericValue(line(5)) != 0 ? std::string(line(5)) : "LOCAL";
  session.comPort = int16Of(line(6));
  session.minutesLeft = int16Of(line(7));
  if (upperAscii(line(10)) == "TRUE") {
    session.ansiMode.value = -1;
    session.colorMode.value = -1;
  }
  session.securityLevel = int32Of(line(11));
  session.uploads = int32Of(line(12));
  session.downloads = int32Of(line(13));
  // Seconds since midnight as H:M without leading zeros (9:5); the logon
  // minute stays the door's own start.
  const int32_t logonSecond = int32Of(line(15));
  session.logonTime =
      std::to_string(logonSecond / 3600) + ":" + std::to_string(logonSecond % 3600 / 60);
  if (upperAscii(line(21)) == "TRUE") session.errorCorrected = 1;
  session.nodeNumber = int16Of(line(24));
  session.uploadK = int32Of(line(29));
  session.downloadK = int32Of(line(30));
  session.homePhone = line(31);
  session.city = line(32);
}

std::string sfdoorsText(const CallerSession& s) {
  const std::vector<std::string>& kept = s.kept.lines;
  const auto line = [&](size_t number) { return std::string(lineAt(kept, number)); };
  const auto field = [&](auto value, size_t number) {
    return fieldNumberForm(value, lineAt(kept, number));
  };
  const auto keptNumber = [&](size_t number) { return keptNumberForm(lineAt(kept, number)); };
  std::vector<std::string> lines = {
      field(s.userRecord, 1),
      s.userName,
      s.password,
      s.firstName,
      s.connectSpeed == "LOCAL" ? std::string("0") : s.connectSpeed,
      field(s.comPort, 6),
      numberForm(s.minutesRemaining),
      keptNumber(8),  // time limit in minutes
      line(9),        // 9, 10: graphics and ANSI
      line(10),
      field(s.securityLevel, 11),
      field(s.uploads, 12),
      field(s.downloads, 13),
      keptNumber(14),  // 14..16: time and logon figures
      keptNumber(15),
      keptNumber(16),
      line(17),  // 17..20
      line(18),
      line(19),
      line(20),
      s.errorCorrected == 1 ? std::string("TRUE") : std::string("FALSE"),
      line(22),
      line(23),
      field(s.nodeNumber, 24),
      keptNumber(25),  // 25..28: daily counters
      keptNumber(26),
      keptNumber(27),
      keptNumber(28),
      field(s.uploadK, 29),
      field(s.downloadK, 30),
      s.homePhone,
      s.city,
  };
  if (!lineAt(kept, 33).empty()) lines.push_back(line(33));
  return crLfText(lines);
}

}  // namespace quorel
