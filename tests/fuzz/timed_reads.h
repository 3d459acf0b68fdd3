// A fuzz input read as the bytes of a terminal arriving at set times, for
// the targets of the key decoders.  The input is a series of chunks, each a
// header byte and up to 15 bytes: the header's low four bits are the chunk's
// length, its high four bits the time since the last read in 10 ms steps
// (0 to 150 ms, either side of the wait for an escape sequence).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzcheck {

struct TimedRead {
  std::chrono::milliseconds gap;
  std::string_view bytes;
};

struct TimedReads {
  std::vector<TimedRead> reads;
  std::string all;  // every read's bytes, in one
};

inline TimedReads timedReads(std::string_view input) {
  TimedReads out;
  for (size_t at = 0; at < input.size();) {
    const auto header = static_cast<uint8_t>(input[at++]);
    const size_t length = std::min<size_t>(header & 0x0F, input.size() - at);
    out.reads.push_back({std::chrono::milliseconds(10 * (header >> 4)), input.substr(at, length)});
    out.all += input.substr(at, length);
    at += length;
  }
  return out;
}

}  // namespace fuzzcheck
