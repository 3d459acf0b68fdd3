// Arbitrary bytes from the caller's line through the caller's key decoder,
// cut into reads at arbitrary times (timed_reads.h).  Checks: the bytes
// that come out are input bytes in their order, never an ESC; no more keys
// than bytes; input without ESC comes out whole; the deadline is never
// already past while a sequence waits; nothing is held for ever; reads that
// come within the wait give the same keys as all the bytes read at once;
// and clear() leaves nothing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/os/clock.h"
#include "door/terminal/caller_keys.h"
#include "timed_reads.h"

namespace {

using quorel::CallerKey;
using quorel::CallerKeys;
using quorel::LocalTime;
using std::chrono::milliseconds;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "caller_keys_fuzz: %s\n", what);
  std::abort();
}

void drainInto(std::vector<CallerKey>& keys, CallerKeys& d, LocalTime now) {
  while (const auto key = d.next(now)) {
    require(key->function || key->byte != 0x1B, "an ESC came through as a byte");
    keys.push_back(*key);
  }
}

// The keys of the chunks read their gaps apart (cut to less than the wait
// when `withinWait`), looked for half-way through each gap too; then
// everything decided.
std::vector<CallerKey> decode(const std::vector<fuzzcheck::TimedRead>& chunks, bool withinWait) {
  CallerKeys d;
  std::vector<CallerKey> keys;
  LocalTime now = quorel::makeLocalTime(2026, 12, 22, 14, 30, 0);
  size_t fed = 0;
  for (const auto& c : chunks) {
    // An empty read passes time too: left out, so that no two reads of
    // bytes are a wait apart.
    if (withinWait && c.bytes.empty()) continue;
    const milliseconds gap = withinWait ? c.gap % CallerKeys::kEscapeWait : c.gap;
    drainInto(keys, d, now + gap / 2);
    now += gap;
    for (const char byte : c.bytes) d.take(static_cast<uint8_t>(byte), now);
    fed += c.bytes.size();
    if (const auto deadline = d.deadline(); deadline && !c.bytes.empty())
      require(*deadline >= now, "a held sequence's deadline already past");
    drainInto(keys, d, now);
    require(keys.size() <= fed, "more keys than bytes");
  }
  drainInto(keys, d, now + std::chrono::hours(1));
  require(!d.deadline(), "bytes held after the wait");
  return keys;
}

std::string bytesOf(const std::vector<CallerKey>& keys) {
  std::string bytes;
  for (const auto& key : keys)
    if (!key.function) bytes += static_cast<char>(key.byte);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto [chunks, all] = fuzzcheck::timedReads(input);

  const std::string out = bytesOf(decode(chunks, false));
  // The bytes out are a subsequence of the bytes in.
  size_t from = 0;
  for (const char c : out) {
    from = all.find(c, from);
    require(from != std::string::npos, "a byte out of order or never sent");
    ++from;
  }
  if (all.find('\x1b') == std::string::npos) require(out == all, "plain bytes changed");

  const std::vector<CallerKey> close = decode(chunks, true);
  const std::vector<CallerKey> whole = decode({{milliseconds(0), all}}, true);
  require(close == whole, "reads within the wait changed the keys");

  CallerKeys d;
  const LocalTime now = quorel::makeLocalTime(2026, 12, 22, 14, 30, 0);
  for (const char byte : all) d.take(static_cast<uint8_t>(byte), now);
  d.clear();
  require(!d.deadline() && !d.next(now + std::chrono::hours(1)), "held after clear()");
  return 0;
}
