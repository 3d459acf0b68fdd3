// Arbitrary bytes as GTUSER.BBS's line (read only): the reader takes any
// line, and every word it takes lies inside the line.
#include <cstdint>
#include <string>

#include "door/dropfile/gtuser_bbs.h"
#include "line_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  quorel::CallerSession s;
  quorel::readGtuserLine(line, quorel::makeLocalTime(2026, 12, 23, 0, 10, 0), s);
  const char* const target = "gtuser_bbs_fuzz";
  fuzzcheck::require(s.securityLevel >= 1 && s.securityLevel <= 63, target, "a level 1..63");
  fuzzcheck::require(s.firstName.empty() || line.find(s.firstName) != std::string::npos, target,
                     "the first name is a word of the line");
  fuzzcheck::require(s.lastDateOn.empty() || line.find(s.lastDateOn) != std::string::npos, target,
                     "the date is a word of the line");
  fuzzcheck::require(s.logonTime.size() <= 5, target, "the logon time is the last five");
  return 0;
}
