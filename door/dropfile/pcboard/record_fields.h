// Fields of PCBoard's fixed-length records: fixed-width texts padded with
// blanks, little-endian 16-bit numbers and single bytes at byte offsets.
// The record is a byte string of the record's length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorel {

// `width` bytes from `offset`; shorter past the record's end.
inline std::string_view recordText(std::string_view record, size_t offset, size_t width) {
  return offset < record.size() ? record.substr(offset, width) : std::string_view{};
}

// The same with every NUL byte as a blank.
inline std::string recordTextNulAsBlank(std::string_view record, size_t offset, size_t width) {
  std::string text(recordText(record, offset, width));
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

inline uint8_t recordByte(std::string_view record, size_t offset) {
  return offset < record.size() ? static_cast<uint8_t>(record[offset]) : uint8_t{0};
}

inline int16_t recordInt16(std::string_view record, size_t offset) {
  const uint16_t low = recordByte(record, offset);
  const uint16_t high = recordByte(record, offset + 1);
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

// Writes `text` at `offset`, cut to `width` or filled with blanks on the
// right.  The record must hold offset + width bytes.
inline void putRecordText(std::string& record, size_t offset, size_t width, std::string_view text) {
  for (size_t i = 0; i < width; ++i) record[offset + i] = i < text.size() ? text[i] : ' ';
}

inline void putRecordByte(std::string& record, size_t offset, uint8_t value) {
  record[offset] = static_cast<char>(value);
}

// The low 16 bits of `value`, low byte first.
inline void putRecordWord(std::string& record, size_t offset, uint16_t value) {
  record[offset] = static_cast<char>(value & 0xff);
  record[offset + 1] = static_cast<char>(value >> 8);
}

}  // namespace quorel
