// Arbitrary bytes as a trace file a sysop sent, through `vexlot trace`'s
// reader and its rendering.  Checks: a line that reads as an event is
// written back as the same event; any bytes written as an event read back
// as they were; the rendering of any bytes, as either wire, is valid UTF-8
// with no control in it, and so is `vexlot trace`'s page (the sysop's terminal gets nothing it
// obeys).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/terminal/trace_format.h"
#include "game/tools/trace_command.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "trace_format_fuzz: %s\n", what);
  std::abort();
}

bool plainUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x20 || lead == 0x7f) return false;
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xf0 ? 4
                          : lead >= 0xe0 ? 3
                          : lead >= 0xc2 ? 2
                                         : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (size_t i = 1; i < length; ++i)
      if ((static_cast<uint8_t>(text[at + i]) & 0xc0) != 0x80) return false;
    if (lead == 0xc2 && static_cast<uint8_t>(text[at + 1]) < 0xa0) return false;  // C1
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (const auto event = quorel::parseTraceLine(bytes)) {
    std::string line;
    quorel::appendTraceLine(line, event->microseconds, event->kind, event->bytes);
    require(quorel::parseTraceLine(line) == event, "an event read did not write back");
  }
  const auto kind = static_cast<quorel::TraceKind>(size % 7);
  std::string line;
  quorel::appendTraceLine(line, static_cast<int64_t>(size) * 1000003, kind, bytes);
  const auto back = quorel::parseTraceLine(line);
  require(back && back->bytes == bytes && back->kind == kind, "bytes written did not read back");

  for (const bool utf8 : {false, true})
    for (const bool telnet : {false, true})
      require(plainUtf8(quorel::readableBytes(bytes, {.utf8 = utf8, .telnet = telnet})),
              "the rendering holds a control byte or is no UTF-8");

  std::vector<size_t> bad;
  const std::string shown = vexlot::readableTrace(bytes, bad);
  size_t from = 0;
  for (size_t end; (end = shown.find('\n', from)) != std::string::npos; from = end + 1)
    require(plainUtf8(std::string_view(shown).substr(from, end - from)), "a control shown");
  return 0;
}
