#include "support/scripted_caller.h"

#include <algorithm>
#include <stdexcept>

namespace quorel::testing {

ScriptedCaller& ScriptedCaller::add(Seconds after, Kind kind, std::string bytes) {
  const auto at = clock_.now() + std::chrono::round<std::chrono::microseconds>(after);
  const auto pos = std::upper_bound(events_.begin(), events_.end(), at,
                                    [](LocalTime t, const Event& e) { return t < e.at; });
  events_.insert(pos, Event{at, kind, std::move(bytes)});
  deliverDue();
  return *this;
}

ScriptedCaller& ScriptedCaller::callerSends(Seconds after, std::string bytes) {
  return add(after, Kind::kCaller, std::move(bytes));
}

ScriptedCaller& ScriptedCaller::sysopPresses(Seconds after, std::string key) {
  return add(after, Kind::kSysop, std::move(key));
}

ScriptedCaller& ScriptedCaller::callerHangsUp(Seconds after) {
  return add(after, Kind::kHangUp, {});
}

void ScriptedCaller::deliverDue() {
  while (!events_.empty() && events_.front().at <= clock_.now()) {
    Event e = std::move(events_.front());
    events_.erase(events_.begin());
    switch (e.kind) {
      case Kind::kCaller:
        link_.receive(e.bytes);
        break;
      case Kind::kSysop:
        keyboard_.press(e.bytes);
        break;
      case Kind::kHangUp:
        link_.dropCarrier();
        break;
    }
  }
}

void ScriptedCaller::waitForInput(LocalTime deadline, std::initializer_list<int>) {
  if (clock_.now() - start_ > limit)
    throw std::runtime_error("the door is still waiting after the script's time limit");
  if (!events_.empty() && events_.front().at < deadline) {
    clock_.sleepUntil(events_.front().at);
  } else {
    clock_.sleepUntil(deadline);
  }
  deliverDue();
}

}  // namespace quorel::testing
