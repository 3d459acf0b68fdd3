// Arbitrary bytes as CHAIN.TXT (read only): the reader takes any file, and
// its minutes are whole minutes of the seconds it was given.
#include <cmath>
#include <cstdint>
#include <string>

#include "door/dropfile/chain_txt.h"
#include "door/os/files.h"
#include "door/text/text_values.h"
#include "line_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = quorel::splitLines(bytes);
  quorel::CallerSession s;
  quorel::readChainLines(lines, s);
  const double seconds =
      lines.size() >= 16 ? quorel::numericValue(quorel::trimBlanks(lines[15])) : 0;
  fuzzcheck::require(s.minutesLeft == quorel::nearestInt16(std::trunc(seconds / 60)),
                     "chain_txt_fuzz", "minutes left are the whole minutes of line 16");
  fuzzcheck::require(s.nodeNumber == 1, "chain_txt_fuzz", "node 1");
  return 0;
}
