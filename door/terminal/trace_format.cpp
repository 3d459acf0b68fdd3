#include "door/terminal/trace_format.h"

#include <array>
#include <cstdio>

#include "door/terminal/cp437.h"
#include "door/terminal/escape_tokenizer.h"

namespace quorel {

namespace {

constexpr std::array<std::string_view, 7> kKindNames = {"start", "line",  "out", "in",
                                                        "key",   "probe", "drop"};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole number of digits only, none too many for the type.
std::optional<int64_t> digitsValue(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string_view controlName(uint8_t byte) {
  switch (byte) {
    case 0x00:
      return "NUL";
    case 0x07:
      return "BEL";
    case 0x08:
      return "BS";
    case 0x09:
      return "TAB";
    case 0x0a:
      return "LF";
    case 0x0c:
      return "FF";
    case 0x0d:
      return "CR";
    case 0x7f:
      return "DEL";
    default:
      return {};
  }
}

void appendCode(std::string& out, uint8_t byte) {
  out += '<';
  constexpr std::string_view digits = "0123456789ABCDEF";
  out += digits[byte >> 4];
  out += digits[byte & 15];
  out += '>';
}

// The length of the whole UTF-8 character at `at`; 0 when it is none.
size_t utf8Length(std::string_view bytes, size_t at) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  const size_t length = lead >= 0xf0 && lead <= 0xf4  ? 4
                        : lead >= 0xe0                ? 3
                        : lead >= 0xc2 && lead < 0xe0 ? 2
                                                      : 0;
  if (length == 0 || lead > 0xf4 || at + length > bytes.size()) return 0;
  // U+0080 to U+009F are controls to a UTF-8 terminal: shown by their codes.
  if (lead == 0xc2 && static_cast<uint8_t>(bytes[at + 1]) < 0xa0) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<uint8_t>(bytes[at + i]) & 0xc0) != 0x80) return 0;
  return length;
}

// The end of the escape sequence that begins at `at` (an ESC), as the
// door's key decoders take one: a CSI or SS3 runs to its final byte, ESC and
// one more byte is the rest, and a byte that breaks a sequence off is left
// out of it (a lone ESC is one byte).  Fed a byte at a time, so that the
// tokenizer stops where the sequence does.
size_t escapeEnd(std::string_view bytes, size_t at) {
  struct Ends : EscapeSink {
    bool done = false;
    bool lastTaken = false;  // the byte that ended it is the sequence's
    void sequence(const EscapeSequence&) { done = lastTaken = true; }
    void escape(uint8_t) { done = lastTaken = true; }
    void cut(Held, uint8_t) { done = true; }
  } ends;
  EscapeTokenizer tokenizer(EscapeTokenizer::Mode::kInput);
  size_t end = at;
  while (end < bytes.size() && !ends.done) tokenizer.feed(bytes.substr(end++, 1), ends);
  return ends.done && !ends.lastTaken ? end - 1 : end;
}

// A telnet command: IAC, its verb, and the option of the four that have one.
size_t telnetEnd(std::string_view bytes, size_t at) {
  size_t end = std::min(at + 2, bytes.size());
  if (end == at + 2) {
    const auto verb = static_cast<uint8_t>(bytes[at + 1]);
    if (verb >= 0xfb && verb <= 0xfe && end < bytes.size()) ++end;
  }
  return end;
}

}  // namespace

std::string_view traceKindName(TraceKind kind) {
  return kKindNames[static_cast<size_t>(kind)];
}

void appendTraceLine(std::string& out, int64_t microseconds, TraceKind kind,
                     std::string_view bytes) {
  // By hand, not by printf: a traced visit writes thousands of these.
  char time[32];
  char* end = time + sizeof time;
  char* at = end;
  int64_t left = microseconds < 0 ? 0 : microseconds;
  for (int digit = 0; digit < 7 || left != 0; ++digit) {
    if (digit == 6) *--at = '.';
    *--at = static_cast<char>('0' + left % 10);
    left /= 10;
  }
  out.append(at, end);
  out += ' ';
  out += traceKindName(kind);
  const size_t from = out.size();
  out.resize(from + (bytes.empty() ? 0 : 1 + 2 * bytes.size()) + 1);
  char* hex = out.data() + from;
  if (!bytes.empty()) *hex++ = ' ';
  for (char c : bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    *hex++ = digits[static_cast<uint8_t>(c) >> 4];
    *hex++ = digits[static_cast<uint8_t>(c) & 15];
  }
  *hex = '\n';
}

std::optional<TraceEvent> parseTraceLine(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  const size_t dot = line.find('.');
  const size_t kindAt = line.find(' ');
  if (dot == std::string_view::npos || kindAt == std::string_view::npos || dot > kindAt ||
      kindAt - dot != 7)
    return std::nullopt;
  const auto seconds = digitsValue(line.substr(0, dot));
  const auto micros = digitsValue(line.substr(dot + 1, 6));
  if (!seconds || !micros) return std::nullopt;
  TraceEvent event;
  event.microseconds = *seconds * 1000000 + *micros;
  const size_t bytesAt = line.find(' ', kindAt + 1);
  const std::string_view name = line.substr(kindAt + 1, bytesAt - (kindAt + 1));
  size_t kind = 0;
  while (kind < kKindNames.size() && kKindNames[kind] != name) ++kind;
  if (kind == kKindNames.size()) return std::nullopt;
  event.kind = static_cast<TraceKind>(kind);
  if (bytesAt == std::string_view::npos) return event;
  const std::string_view hex = line.substr(bytesAt + 1);
  if (hex.size() % 2 != 0) return std::nullopt;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexValue(hex[i]);
    const int low = hexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    event.bytes += static_cast<char>(high * 16 + low);
  }
  return event;
}

TraceWire traceWireOf(std::string_view lineEvent) {
  return {.utf8 = lineEvent.starts_with("utf8"),
          .telnet = lineEvent.find("telnet") != std::string_view::npos};
}

std::string readableBytes(std::string_view bytes, TraceWire wire) {
  std::string out;
  bool inText = false;  // the last piece was a glyph: a named one needs a blank first
  const auto named = [&](std::string_view piece) {
    if (!out.empty()) out += ' ';
    out += piece;
    inText = false;
  };
  const auto glyphs = [&](std::string_view piece) {
    if (!inText && !out.empty()) out += ' ';
    out += piece;
    inText = true;
  };
  size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    if (byte == 0x1b) {
      const size_t end = escapeEnd(bytes, at);
      std::string piece = "ESC";
      for (size_t i = at + 1; i < end; ++i) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c >= 0x20 && c < 0x7f) {
          piece += static_cast<char>(c);
        } else {
          appendCode(piece, c);
        }
      }
      named(piece);
      at = end;
    } else if (wire.telnet && byte == 0xff) {
      const size_t end = telnetEnd(bytes, at);
      std::string piece = "IAC";
      for (size_t i = at + 1; i < end; ++i) appendCode(piece, static_cast<uint8_t>(bytes[i]));
      named(piece);
      at = end;
    } else if (byte < 0x20 || byte == 0x7f) {
      const std::string_view name = controlName(byte);
      std::string piece(name);
      if (name.empty()) appendCode(piece, byte);
      named(piece);
      ++at;
    } else if (byte < 0x80) {
      glyphs(bytes.substr(at, 1));
      ++at;
    } else if (!wire.utf8) {
      std::string glyph;
      appendCp437AsUtf8(glyph, byte);
      glyphs(glyph);
      ++at;
    } else if (const size_t length = utf8Length(bytes, at); length != 0) {
      glyphs(bytes.substr(at, length));
      at += length;
    } else {
      std::string piece;
      appendCode(piece, byte);
      named(piece);
      ++at;
    }
  }
  return out;
}

}  // namespace quorel
