// Arbitrary bytes as SFDOORS.DAT: read, written back, read and written again.
// Checks: every written line ends with CR LF; the file has 32 or 33 lines; and a second round
// writes the same file.
#include <cstdint>
#include <string>

#include "door/dropfile/sfdoors_dat.h"
#include "door/os/files.h"
#include "line_file_checks.h"

namespace {

const char* const kTarget = "sfdoors_dat_fuzz";

std::string round(const std::string& bytes) {
  quorel::CallerSession s;
  quorel::readSfdoorsLines(quorel::splitLines(bytes),
                           quorel::makeLocalTime(2026, 12, 22, 14, 30, 0), s);
  s.minutesRemaining = s.minutesLeft;
  return quorel::sfdoorsText(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string first = round(bytes);
  const size_t count = fuzzcheck::writtenLines(first, kTarget).size();
  fuzzcheck::require(count == 32 || count == 33, kTarget, "the file has 32 or 33 lines");
  fuzzcheck::require(round(first) == first, kTarget, "a second round changes nothing");
  return 0;
}
