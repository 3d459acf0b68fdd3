#include "door/dropfile/userinfo_dat.h"

#include "door/dropfile/door_sys.h"
#include "door/dropfile/drop_lines.h"
#include "door/dropfile/write_forms.h"
#include "door/text/text_values.h"

namespace quorel {

std::string doorSysBeside(std::string_view userinfoPath) {
  const size_t slash = userinfoPath.find_last_of("/\\");
  const size_t folderEnd = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(userinfoPath.substr(0, folderEnd)) + "DOOR.SYS";
}

void readUserinfoLines(const std::vector<std::string>& lines, CallerSession& session) {
  session.dropKind = DropKind::kUserinfoDat;
  std::vector<std::string>& kept = session.kept.lines;
  kept = keepLines(lines, kUserinfoLines);
  const auto line = [&](size_t number) { return lineAt(kept, number); };

  session.userName = line(1);
  session.connectSpeed = line(2);
  session.errorCorrected = line(5) == "Y" ? 1 : 0;
  const std::string_view logonTime = trimBlanks(line(6).substr(0, 5));
  if (!logonTime.empty()) {
    session.logonTime = logonTime;
    session.logonMinute = logonMinuteOf(logonTime);
  }
  session.minutesLeft = int16Of(line(8));
  session.alias = line(15);
}

std::string userinfoText(const CallerSession& s) {
  const std::vector<std::string>& kept = s.kept.lines;
  const auto line = [&](size_t number) { return std::string(lineAt(kept, number)); };
  const auto keptNumber = [&](size_t number) { return keptNumberForm(lineAt(kept, number)); };
  return crLfText({
      s.userName,
      s.connectSpeed,  // "LOCAL" included
      line(3),
      line(4),
      std::string(yesNoForm(s.errorCorrected == 1)),
      line(6),  // logon time
      line(7),
      numberForm(s.minutesRemaining),
      line(9),
      keptNumber(10),
      keptNumber(11),
      line(12),
      keptNumber(13),
      line(14),
      s.alias,
      line(kUserinfoLogoffLine),
      keptNumber(17),
      keptNumber(18),
      line(19),
  });
}

void markUserinfoLogoff(CallerSession& session, bool hungUp) {
  if (!hungUp) return;
  std::vector<std::string>& kept = session.kept.lines;
  if (kept.size() < kUserinfoLogoffLine) kept.resize(kUserinfoLogoffLine);
  kept[kUserinfoLogoffLine - 1].assign(1, 'Y');
}

}  // namespace quorel
