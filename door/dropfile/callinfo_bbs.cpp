#include "door/dropfile/callinfo_bbs.h"

#include <array>
#include <string_view>

#include "door/dropfile/door_sys.h"
#include "door/dropfile/drop_lines.h"
#include "door/dropfile/write_forms.h"
#include "door/text/text_values.h"

namespace quorel {

namespace {

struct SpeedCode {
  std::string_view code;
  std::string_view speed;
};

// Line 2: the speed as the board codes it.  Another code stands as it is.
constexpr std::array<SpeedCode, 6> kSpeedCodes = {{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

std::string speedOfCode(std::string_view code) {
  for (const SpeedCode& row : kSpeedCodes)
    if (row.code == code) return std::string(row.speed);
  return std::string(code);
}

std::string codeOfSpeed(std::string_view speed) {
  for (const SpeedCode& row : kSpeedCodes)
    if (row.speed == speed) return std::string(row.code);
  return std::string(speed);
}

}  // namespace

void readCallinfoLines(const std::vector<std::string>& lines, CallerSession& session) {
  session.dropKind = DropKind::kCallinfoBbs;
  std::vector<std::string>& kept = session.kept.lines;
  kept = keepLines(lines, kCallinfoLines);
  const auto line = [&](size_t number) { return lineAt(kept, number); };

  session.userName = line(1);
  session.connectSpeed = speedOfCode(line(2));
  session.city = line(3);
  session.securityLevel = int32Of(line(4));
  session.minutesLeft = int16Of(line(5));
  session.graphicsText = line(6);
  session.colorMode.set(line(6) == "COLOR");
  session.password = line(7);
  session.userRecord = int16Of(line(8));
  session.isSysop.set(session.userRecord == 1);
  session.minutesUsed = int16Of(line(9));
  session.logonTime = trimBlanks(line(11).substr(0, 5));
  session.logonMinute = logonMinuteOf(session.logonTime);
  session.homePhone = line(17);
  std::string lastCall(line(18).substr(0, 8));
  for (char& c : lastCall)
    if (c == '/') c = '-';
  session.lastDateOn = lastCall;
  session.expertMode = line(19);
  session.protocol = line(20);
  session.timesOn = int16Of(line(22));
  session.pageLength = int16Of(line(23));
  session.uploads = int32Of(line(25));
  session.downloads = int32Of(line(26));
  if (upperAscii(line(28)) == "LOCAL") session.connectSpeed = "LOCAL";
  session.comPortText = line(29);
  session.comPort = portOfText(line(29));
  if (session.comPort == 0) session.connectSpeed = "LOCAL";
  session.birthDate = line(30);

  // The lines newer boards add; an empty one leaves its field alone.
  session.nodeNumber = 1;
  if (!line(31).empty()) session.lockedSpeed = line(31);
  if (line(33).find("MNP") != std::string_view::npos) session.errorCorrected = -1;
  if (!line(35).empty()) {
    const int16_t node = int16Of(line(35));
    session.nodeNumber = node > 0 ? node : int16_t{1};
  }
  session.localDisplay.value = -1;
}

std::string callinfoText(const CallerSession& s) {
  const std::vector<std::string>& kept = s.kept.lines;
  const auto line = [&](size_t number) { return std::string(lineAt(kept, number)); };
  const auto field = [&](auto value, size_t number) {
    return fieldNumberForm(value, lineAt(kept, number));
  };
  const auto keptNumber = [&](size_t number) { return keptNumberForm(lineAt(kept, number)); };
  return crLfText({
      s.userName,                      // 1
      codeOfSpeed(s.connectSpeed),     // 2
      s.city,                          // 3
      field(s.securityLevel, 4),       // 4
      numberForm(s.minutesRemaining),  // 5
      s.graphicsText,                  // 6
      s.password,                      // 7
      field(s.userRecord, 8),          // 8
      numberForm(s.minutesUsed),       // 9
      line(10),                        // 10 logon date
      line(11),                        // 11 logon time
      line(12),                        // 12 logoff time
      keptNumber(13),                  // 13..16 time limits and counters
      keptNumber(14),                  //
      keptNumber(15),                  //
      keptNumber(16),                  //
      s.homePhone,                     // 17
      line(18),                        // 18 last call, as the board wrote it
      s.expertMode,                    // 19
      s.protocol,                      // 20
      line(21),                        // 21
      field(s.timesOn, 22),            // 22
      field(s.pageLength, 23),         // 23
      line(24),                        // 24
      field(s.uploads, 25),            // 25
      field(s.downloads, 26),          // 26
      line(27),                        // 27
      line(28),                        // 28 "LOCAL" or the line's kind
      s.comPortText,                   // 29
      s.birthDate,                     // 30
      s.lockedSpeed,                   // 31
      line(32),                        // 32
      line(33),                        // 33 modem's error correction
      line(34),                        // 34
      field(s.nodeNumber, 35),         // 35
      line(36),                        // 36
  });
}

}  // namespace quorel
