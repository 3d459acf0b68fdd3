// Arbitrary bytes from the sysop's terminal through the key decoder, cut
// into reads at arbitrary times (timed_reads.h).  Checks: every key is one
// character or character 0 and a scan code; no more keys than bytes;
// nothing is held for ever; and reads that come within the wait give the
// same keys as all the bytes read at once.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/terminal/key_decoder.h"
#include "timed_reads.h"

namespace {

using quorel::KeyDecoder;
using std::chrono::milliseconds;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "key_decoder_fuzz: %s\n", what);
  std::abort();
}

void drainInto(std::vector<std::string>& keys, KeyDecoder& d, KeyDecoder::Time now) {
  for (std::string key = d.next(now); !key.empty(); key = d.next(now)) {
    require(key.size() == 1 || (key.size() == 2 && key[0] == '\0'), "a key of the wrong shape");
    keys.push_back(std::move(key));
  }
}

// The keys of the chunks read their gaps apart (cut to less than the wait
// when `withinWait`), looked for half-way through each gap too; then
// everything decided.
std::vector<std::string> decode(const std::vector<fuzzcheck::TimedRead>& chunks, bool withinWait) {
  KeyDecoder d;
  std::vector<std::string> keys;
  auto now = KeyDecoder::Time{} + std::chrono::hours(1);
  size_t fed = 0;
  for (const auto& c : chunks) {
    // An empty read passes time too: left out, so that no two reads of
    // bytes are a wait apart.
    if (withinWait && c.bytes.empty()) continue;
    const milliseconds gap = withinWait ? c.gap % KeyDecoder::kEscapeWait : c.gap;
    drainInto(keys, d, now + gap / 2);
    now += gap;
    d.feed(c.bytes, now);
    fed += c.bytes.size();
    const auto deadline = d.deadline();
    if (deadline && !c.bytes.empty()) require(*deadline > now, "a deadline already past");
    drainInto(keys, d, now);
    require(keys.size() <= fed, "more keys than bytes");
  }
  drainInto(keys, d, now + std::chrono::hours(1));
  require(!d.deadline(), "bytes held after the wait");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto [chunks, all] = fuzzcheck::timedReads(input);

  decode(chunks, false);
  const std::vector<std::string> close = decode(chunks, true);
  const std::vector<std::string> whole = decode({{milliseconds(0), all}}, true);
  require(close == whole, "reads within the wait changed the keys");
  return 0;
}
