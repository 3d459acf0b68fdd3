// Arbitrary bytes as TRIBBS.SYS: read, written back, read and written again.
// Checks: every written line ends with CR LF; the file has 18 lines; and the
// file settles after one round: a line 14 of "LOCAL" goes back as "0", which
// reads as the connect speed the next time.
#include <cstdint>
#include <string>

#include "door/dropfile/tribbs_sys.h"
#include "door/os/files.h"
#include "line_file_checks.h"

namespace {

const char* const kTarget = "tribbs_sys_fuzz";

std::string round(const std::string& bytes) {
  quorel::CallerSession s;
  quorel::readTribbsLines(quorel::splitLines(bytes), quorel::makeLocalTime(2026, 12, 22, 14, 30, 0),
                          s);
  s.minutesRemaining = s.minutesLeft;
  return quorel::tribbsText(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string first = round(bytes);
  const size_t count = fuzzcheck::writtenLines(first, kTarget).size();
  fuzzcheck::require(count == 18, kTarget, "the file has 18 lines");
  const std::string second = round(first);
  fuzzcheck::require(round(second) == second, kTarget, "a third round changes nothing");
  return 0;
}
