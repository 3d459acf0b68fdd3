// Letters, digits and blanks of plain ASCII, the only ones the door's rules
// know: a byte of 128 or more (a code-page-437 letter) is neither a letter
// nor a digit and keeps its case.  No locale is asked.
#pragma once

namespace quorel {

constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
// A blank between the fields of a text: the space or a tab.
constexpr bool isAsciiBlank(char c) {
  return c == ' ' || c == '\t';
}
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace quorel
