// A minimal JSON reader for the tests of the commands' --json output.
#pragma once

#include <cctype>
#include <map>
#include <string>

namespace vexlot::testing {

// A minimal JSON reader: the whole text must be one value; the scalars are
// collected by their path ("ranges.0.winChance").
class JsonScalars {
 public:
  // The whole parse runs here; ok() and values() never touch the text again, so a temporary string
  // may be passed in.
  explicit JsonScalars(const std::string& text) : text_(text) {
    // Spaces after the value are allowed, but any other text left over fails: "{} x" is not ok.
    ok_ = value("") && (skip(), at_ == text_.size());
  }
  bool ok() const { return ok_; }
  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  void skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool eat(char c) {
    skip();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  // A backslash is stepped over and the character after it taken as it is, so an escaped quote
  // does not end the string.
  bool string(std::string& out) {
    if (!eat('"')) return false;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] == '\\') ++at_;
      if (at_ < text_.size()) out += text_[at_++];
    }
    return eat('"');
  }
  // Calls itself for nested values. Scalars stored before a failure stay in values_, so a test
  // checks ok() first; an empty object or array leaves no entry.
  bool value(const std::string& path) {
    skip();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      if (eat('}')) return true;
      do {
        std::string key;
        // The path grows by one part per level: key "ranges", index 0, key "winChance" give
        // "ranges.0.winChance".
        if (!string(key) || !eat(':') || !value(path.empty() ? key : path + "." + key))
          return false;
      } while (eat(','));
      return eat('}');
    }
    if (c == '[') {
      ++at_;
      if (eat(']')) return true;
      int index = 0;
      do {
        if (!value(path + "." + std::to_string(index++))) return false;
      } while (eat(','));
      return eat(']');
    }
    if (c == '"') {
      std::string s;
      if (!string(s)) return false;
      values_[path] = s;
      return true;
    }
    const size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '-' || text_[at_] == '.' || text_[at_] == '+'))
      ++at_;
    const std::string number = text_.substr(start, at_ - start);
    if (number.empty()) return false;
    // The number must be used up to its end: for "1.5x" stod takes 3 of 4 characters, so it is
    // refused.
    if (number != "null" && number != "true" && number != "false") {
      size_t used = 0;
      try {
        std::stod(number, &used);
      } catch (...) {
        return false;
      }
      if (used != number.size()) return false;
    }
    values_[path] = number;
    return true;
  }

  const std::string& text_;
  size_t at_ = 0;
  bool ok_ = false;
  std::map<std::string, std::string> values_;
};

}  // namespace vexlot::testing
