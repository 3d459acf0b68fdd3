#include "door/platform/input_waiter.h"

#include "door/platform/hangup_signals.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace quorel {

void PollWaiter::waitForInput(LocalTime deadline, std::initializer_list<int> fds) {
  std::vector<pollfd> polled;
  for (const int fd : fds) {
    if (fd >= 0) polled.push_back({fd, POLLIN, 0});
  }
  // A hang-up that comes just before the sleep must end it too.
  if (!polled.empty() && hangupWakeFd() >= 0) polled.push_back({hangupWakeFd(), POLLIN, 0});
  const auto left = deadline - clock_.now();
  if (left <= std::chrono::microseconds::zero()) return;
  if (polled.empty()) {
    clock_.sleepUntil(deadline);
    return;
  }
  // Round up, so that the door wakes at or just after the deadline and not
  // a few microseconds before it, which would cost a pass for nothing.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left);
  poll(polled.data(), polled.size(), static_cast<int>(std::min<int64_t>(ms.count(), 3600000)));
}

}  // namespace quorel
