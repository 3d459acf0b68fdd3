// Arbitrary bytes from a UTF-8 caller's line through the decoder, cut into
// reads anywhere (the chunks of timed_reads.h; the times are not used).
// Checks: the keys are those of a decoder written the other way round (one
// that looks ahead at a whole sequence instead of carrying its state), so
// only ASCII as it came and codes 128-255 of well-formed sequences come
// out; reads cut anywhere give the keys of all the bytes at once; there are
// never more keys than bytes.  And the door's side: its bytes sent as UTF-8
// (cut the same way) are well-formed UTF-8 whatever they are, and with the
// high half alone translated they decode back to themselves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/terminal/cp437.h"
#include "door/terminal/utf8_line.h"
#include "timed_reads.h"

namespace {

using quorel::CallerEncoding;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "utf8_input_fuzz: %s\n", what);
  std::abort();
}

bool continuation(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// The length a lead byte announces, 0 for a byte that leads nothing.
size_t announced(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// The code point of the well-formed sequence at `at`, or -1.
long wellFormedAt(std::string_view in, size_t at, size_t length) {
  if (length == 0 || at + length > in.size()) return -1;
  long u = static_cast<uint8_t>(in[at]) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<uint8_t>(in[at + i]);
    if (!continuation(b)) return -1;
    u = (u << 6) | (b & 0x3F);
  }
  const long least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (u < least || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return -1;
  return u;
}

std::string lookingAhead(std::string_view in) {
  std::string out;
  for (size_t at = 0; at < in.size();) {
    const auto b = static_cast<uint8_t>(in[at]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++at;
      continue;
    }
    const size_t length = announced(b);
    const long u = wellFormedAt(in, at, length);
    if (u < 0) {
      ++at;  // what follows is read afresh: a continuation there is a stray
      continue;
    }
    const auto code = quorel::unicodeToCp437(static_cast<char32_t>(u));
    if (code && *code >= 0x80) out += static_cast<char>(*code);
    at += length;
  }
  return out;
}

bool wellFormed(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto b = static_cast<uint8_t>(text[at]);
    if (b < 0x80) {
      ++at;
      continue;
    }
    const size_t length = announced(b);
    if (wellFormedAt(text, at, length) < 0) return false;
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto [chunks, all] = fuzzcheck::timedReads(input);

  std::string whole;
  quorel::Utf8Input().feed(all, whole);
  require(whole == lookingAhead(all), "keys not those of the bytes");
  require(whole.size() <= all.size(), "more keys than bytes");

  quorel::Utf8Input cut;
  std::string pieces;
  for (const auto& chunk : chunks) cut.feed(chunk.bytes, pieces);
  require(pieces == whole, "reads cut elsewhere gave other keys");

  for (const auto encoding : {CallerEncoding::kUtf8, CallerEncoding::kUtf8HighHalf}) {
    quorel::Utf8Output once;
    once.setEncoding(encoding);
    std::string sentWhole;
    once.append(all, sentWhole);
    require(wellFormed(sentWhole), "the door's bytes sent as malformed UTF-8");
    require(sentWhole.find('\xFF') == std::string::npos, "a 255 sent, which telnet would double");

    quorel::Utf8Output inPieces;
    inPieces.setEncoding(encoding);
    std::string sentInPieces;
    for (const auto& chunk : chunks) inPieces.append(chunk.bytes, sentInPieces);
    require(sentInPieces == sentWhole, "sends cut elsewhere gave other bytes");

    if (encoding == CallerEncoding::kUtf8HighHalf) {
      std::string back;
      quorel::Utf8Input().feed(sentWhole, back);
      require(back == all, "the high half does not come back as it went");
    }
  }
  return 0;
}
