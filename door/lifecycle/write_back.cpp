// WRITEBACK: the caller's record back into the drop file of its kind.
#include "door/door.h"
#include "door/dropfile/userinfo_dat.h"

namespace quorel {

void Door::WRITEBACK() {
  switch (session.dropKind) {
    case DropKind::kPcboardSys:
      WRPCBSYS();
      return;
    case DropKind::kUsersSys:
      WRUSERS();
      return;
    case DropKind::kDoorSys:
      WRDOOR();
      return;
    case DropKind::kCallinfoBbs:
      WRCALLIN();
      return;
    case DropKind::kDorinfoDef:
      WRDORINF();
      return;
    case DropKind::kSfdoorsDat:
      WRSFDOOR();
      return;
    case DropKind::kUserinfoDat:
      // The board's log-off mark: the caller hung up.
      if (goodbyeMode != 0) {
        if (session.kept.lines.size() < kUserinfoLogoffLine)
          session.kept.lines.resize(kUserinfoLogoffLine);
        session.kept.lines[kUserinfoLogoffLine - 1].assign(1, 'Y');
      }
      WRUSRINF();
      return;
    case DropKind::kTribbsSys:
      WRTRIBBS();
      return;
    case DropKind::kChainTxt:
    case DropKind::kGtuserBbs:
      // The board takes nothing back from these.
      return;
    case DropKind::kNone:
      // No drop file was read; DOOREXIT tells the sysop.
      return;
  }
}

}  // namespace quorel
