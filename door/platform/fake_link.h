// A caller's line for tests: keeps every byte the door sends.
#pragma once

#include <string>
#include <utility>

#include "door/platform/link.h"

namespace quorel {

class FakeLink final : public Link {
 public:
  void COMSEND(std::string_view bytes) override {
    sent_.append(bytes);
    ++sends_;
  }
  const std::string& sent() const { return sent_; }
  // How many separate sends made up sent(); output goes in one piece per call.
  int sends() const { return sends_; }
  std::string take() {
    sends_ = 0;
    return std::exchange(sent_, {});
  }

 private:
  std::string sent_;
  int sends_ = 0;
};

}  // namespace quorel
