// A caller's line for tests: keeps every byte the door sends and hands out
// the bytes a test has given it, as if the caller had typed them.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "door/platform/link.h"

namespace quorel {

class FakeLink final : public Link {
 public:
  int16_t COMOPEN() override {
    ++opens_;
    open_ = true;
    return openStatus;
  }
  void COMCLOSE() override {
    ++closes_;
    open_ = false;
  }
  void COMPURGE() override {
    ++purges_;
    received_.clear();
  }
  bool COMREADY() override { return !received_.empty(); }
  uint8_t COMREAD() override {
    if (received_.empty()) return 0;
    const uint8_t byte = received_.front();
    received_.pop_front();
    return byte;
  }
  bool COMNOCARR() override { return carrierLossNoticed(); }
  void COMDTR(bool up) override { dtrChanges_ += up ? '1' : '0'; }
  void COMSEND(std::string_view bytes) override {
    sent_.append(bytes);
    ++sends_;
    if (onSend) onSend(bytes);
  }

  // What the caller "types".
  void receive(std::string_view bytes) {
    received_.insert(received_.end(), bytes.begin(), bytes.end());
  }
  // The caller hangs up.
  void dropCarrier() { noticeCarrierLoss(); }

  const std::string& sent() const { return sent_; }
  // How many separate sends made up sent(); output goes in one piece per call.
  int sends() const { return sends_; }
  std::string take() {
    sends_ = 0;
    return std::exchange(sent_, {});
  }
  bool isOpen() const { return open_; }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  int purges() const { return purges_; }
  const std::string& dtrChanges() const { return dtrChanges_; }

  int16_t openStatus = kFossilSignature;
  // Called with every send, for a test's scripted caller to answer.
  std::function<void(std::string_view)> onSend;

 private:
  std::string sent_;
  std::deque<uint8_t> received_;
  int sends_ = 0;
  int opens_ = 0, closes_ = 0, purges_ = 0;
  bool open_ = true;
  std::string dtrChanges_;
};

}  // namespace quorel
