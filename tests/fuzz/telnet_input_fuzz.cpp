// Arbitrary bytes from a board's socket through the telnet filter, cut into
// reads at arbitrary points: the first byte of the input seeds the cuts,
// the rest is the stream.  Checks: the data is never longer than the
// stream and is a subsequence of it; reads cut anywhere give the same data
// as the stream in one read; a 255 comes out only for a doubled one; a
// stream with no IAC loses only the NULs after CR; and any bytes sent with
// 255 doubled come back as they were, but for those NULs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/terminal/telnet.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "telnet_input_fuzz: %s\n", what);
  std::abort();
}

// Reads of 0 to 16 bytes, their lengths drawn from `seed`.
std::string filtered(std::string_view in, uint8_t seed) {
  quorel::TelnetInput input;
  std::string out;
  uint32_t state = seed * 2654435761u + 1;
  for (size_t at = 0; at < in.size();) {
    state = state * 1103515245u + 12345u;
    const size_t length = (state >> 16) % 17;
    input.feed(in.substr(at, length), out);
    at += length;
  }
  return out;
}

std::string filtered(std::string_view in) {
  quorel::TelnetInput input;
  std::string out;
  input.feed(in, out);
  return out;
}

std::string withoutNulAfterCr(std::string_view data) {
  std::string out;
  for (size_t at = 0; at < data.size(); ++at) {
    if (data[at] == '\0' && at > 0 && data[at - 1] == '\r') continue;
    out += data[at];
  }
  return out;
}

size_t count255(std::string_view bytes) {
  size_t n = 0;
  for (const char c : bytes) n += c == '\xff';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const auto seed = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string whole = filtered(stream);
  require(whole.size() <= stream.size(), "more data than bytes");
  size_t from = 0;
  for (const char c : whole) {
    from = stream.find(c, from);
    require(from != std::string_view::npos, "a byte out of order or never sent");
    ++from;
  }
  require(filtered(stream, seed) == whole, "reads cut elsewhere changed the data");

  // Each 255 of data took two from the stream, one right after the other.
  require(2 * count255(whole) <= count255(stream), "a 255 from a single IAC");
  if (stream.find("\xff\xff") == std::string_view::npos)
    require(count255(whole) == 0, "a 255 from no IAC IAC");
  if (stream.find('\xff') == std::string_view::npos)
    require(whole == withoutNulAfterCr(stream), "a stream with no IAC changed");

  std::string sent;
  quorel::appendTelnetData(stream, sent);
  require(sent.size() == stream.size() + count255(stream), "sent other than 255 doubled");
  const std::string back = withoutNulAfterCr(stream);
  require(filtered(sent) == back, "data sent did not come back");
  require(filtered(sent, seed) == back, "data sent did not come back in reads");
  return 0;
}
