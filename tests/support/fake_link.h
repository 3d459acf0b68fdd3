// A caller's line for tests: keeps every byte the door sends and hands out
// the bytes a test has given it, as if the caller had typed them.  It also
// keeps what a real line would still hold, sent since the door last flushed,
// and on a clock how long that was held.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "door/line/link.h"
#include "door/os/clock.h"
#include "door/os/errors.h"

namespace quorel {

class FakeLink final : public Link {
 public:
  int16_t COMOPEN() override {
    if (openError) throw *openError;
    ++opens_;
    open_ = true;
    return openStatus;
  }
  void COMCLOSE() override {
    ++closes_;
    sendHeld();  // as a real line does on its way out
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
    if (held_.empty() && holdClock_ != nullptr) heldSince_ = holdClock_->now();
    held_.append(bytes);
    if (onSend) onSend(bytes);
  }
  bool flush() override { return sendHeld(); }

  // What the caller "types".
  void receive(std::string_view bytes) {
    received_.insert(received_.end(), bytes.begin(), bytes.end());
  }
  // The caller hangs up.
  void dropCarrier() { noticeCarrierLoss(); }
  // The caller hangs up while bytes are on their way: the next flush that
  // has some to send finds the carrier gone.
  void dropCarrierWhileSending() { dropAtFlush_ = true; }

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

  // What was sent since the door last flushed or closed the line.
  const std::string& held() const { return held_; }
  // The flushes that had bytes to send: the bursts a real line writes.
  int bursts() const { return bursts_; }
  // From now on, how long bytes are held is measured on `clock`.  On a
  // virtual clock, which moves only while the door waits, anything above 0
  // is output the caller did not see during a wait.
  void timeHolds(Clock& clock) { holdClock_ = &clock; }
  // The longest time any byte was held, those still held counted to now.
  std::chrono::microseconds longestHold() const {
    if (held_.empty() || holdClock_ == nullptr) return longestHold_;
    return std::max(longestHold_, holdClock_->now() - heldSince_);
  }

  int16_t openStatus = kFossilSignature;
  // Thrown by COMOPEN instead, as a device that cannot be opened throws.
  std::optional<RunError> openError;
  // Called with every send, for a test's scripted caller to answer.
  std::function<void(std::string_view)> onSend;

 private:
  std::string sent_;
  std::deque<uint8_t> received_;
  bool sendHeld() {
    if (held_.empty()) return true;
    ++bursts_;
    if (holdClock_ != nullptr)
      longestHold_ = std::max(longestHold_, holdClock_->now() - heldSince_);
    held_.clear();
    if (!std::exchange(dropAtFlush_, false)) return true;
    noticeCarrierLoss();
    return false;
  }

  int sends_ = 0;
  int opens_ = 0, closes_ = 0, purges_ = 0;
  bool open_ = true;
  std::string dtrChanges_;
  std::string held_;
  int bursts_ = 0;
  Clock* holdClock_ = nullptr;
  LocalTime heldSince_{};
  std::chrono::microseconds longestHold_{0};
  bool dropAtFlush_ = false;
};

}  // namespace quorel
