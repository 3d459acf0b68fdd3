// The local screen as it stood each time the door sent a prompt: what the
// caller had in front of them when asked for a key.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "door/terminal/local_screen.h"
#include "support/fake_link.h"

namespace vexlot::testing {

class PromptScreens {
 public:
  PromptScreens(quorel::FakeLink& link, const quorel::LocalScreen& screen, std::string prompt)
      : prompt_(std::move(prompt)) {
    // The local screen is written before the caller's line, so it already
    // holds the prompt when its bytes go out.
    link.onSend = [this, &screen](std::string_view bytes) {
      if (bytes.find(prompt_) != std::string_view::npos) screens_.push_back(screen);
    };
  }
  PromptScreens(const PromptScreens&) = delete;
  PromptScreens& operator=(const PromptScreens&) = delete;

  const std::vector<quorel::LocalScreen>& screens() const { return screens_; }

 private:
  std::string prompt_;
  std::vector<quorel::LocalScreen> screens_;
};

// The text of `length` cells of a row from `col` on.
inline std::string textAt(const quorel::LocalScreen& screen, int row, int col, size_t length) {
  return screen.rowText(row).substr(static_cast<size_t>(col - 1), length);
}

// A row without the blanks around its text.
inline std::string trimmedRow(const quorel::LocalScreen& screen, int row) {
  const std::string text = screen.rowText(row);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace vexlot::testing
