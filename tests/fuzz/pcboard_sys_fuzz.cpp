// Arbitrary bytes as PCBOARD.SYS (and as PCBOARD.DAT's text): read, then
// written back.  Checks: the record is 128 bytes; every byte but the live
// fields stays as read; the logged-off record is blank past the sysop flag.
#include <cstdint>
#include <string>

#include "door/dropfile/pcboard/pcboard_dat.h"
#include "door/dropfile/pcboard/pcboard_sys.h"
#include "door/os/files.h"
#include "line_file_checks.h"

namespace {

const char* const kTarget = "pcboard_sys_fuzz";

// The bytes the write-back may change: the flags, graphics, minutes used,
// kilobytes allowed, language and minutes remaining.
bool isLive(size_t offset) {
  return offset <= 8 || offset == 11 || (offset >= 54 && offset < 56) ||
         (offset >= 63 && offset < 65) || (offset >= 80 && offset < 84) ||
         (offset >= 109 && offset < 111);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const quorel::DropKind kind : {quorel::DropKind::kPcboardSys, quorel::DropKind::kUsersSys}) {
    quorel::CallerSession s;
    quorel::readPcboardSysRecord(bytes, kind, s);
    s.minutesRemaining = s.minutesLeft;
    std::string read = bytes.substr(0, 128);
    read.resize(128, ' ');
    const std::string back = quorel::pcboardSysUpdated(s, kind == quorel::DropKind::kPcboardSys);
    fuzzcheck::require(back.size() == 128, kTarget, "128 bytes");
    for (size_t i = 0; i < 128; ++i)
      fuzzcheck::require(isLive(i) || back[i] == read[i], kTarget, "other bytes stay as read");
    const std::string off = quorel::pcboardSysLoggedOff(s);
    fuzzcheck::require(off.size() == 128 && off.find_first_not_of(' ', 9) == std::string::npos,
                       kTarget, "logged off: blank past the sysop flag");
  }
  quorel::CallerSession dat;
  quorel::readPcboardDatLines(quorel::splitLines(bytes), dat);
  return 0;
}
