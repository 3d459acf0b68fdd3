// Code page 437, the PC's character set, as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorel {

// The glyph a PC shows for code `ch` in a text-mode cell; code 0 is a blank.
char32_t cp437ToUnicode(uint8_t ch);

// The code whose glyph is `u`, the reverse of cp437ToUnicode(); empty when
// the code page has no such glyph.  A blank is 32, not 0.
std::optional<uint8_t> unicodeToCp437(char32_t u);

// Appends the UTF-8 bytes of the glyph of code `ch`.
void appendCp437AsUtf8(std::string& out, uint8_t ch);

std::string cp437ToUtf8(std::string_view text);

}  // namespace quorel
