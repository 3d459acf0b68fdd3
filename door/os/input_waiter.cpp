#include "door/os/input_waiter.h"

#include <poll.h>

#include <algorithm>

#include "door/os/hangup_signals.h"

namespace quorel {

std::optional<short> WaitRecord::seen(int fd) const {
  for (const auto& [polled, events] : seen_)
    if (polled == fd) return events;
  return std::nullopt;
}

void WaitRecord::record(const std::vector<int>& fds, const std::vector<short>& events) {
  ++waits_;
  seen_.clear();
  for (size_t i = 0; i < fds.size() && i < events.size(); ++i) seen_.emplace_back(fds[i], events[i]);
  endedAt_ = std::chrono::steady_clock::now();
}

void PollWaiter::waitForInput(LocalTime deadline, std::initializer_list<int> fds) {
  std::vector<pollfd> polled;
  // POLLRDHUP: a socket whose caller has gone shows it in the same wait.
  for (const int fd : fds) {
    if (fd >= 0) polled.push_back({fd, POLLIN | POLLRDHUP, 0});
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
  const int ready =
      ::poll(polled.data(), polled.size(), static_cast<int>(std::min<int64_t>(ms.count(), 3600000)));
  // Interrupted (a signal), the poll saw nothing worth keeping.
  if (ready < 0) return;
  fds_.clear();
  events_.clear();
  for (const pollfd& p : polled) {
    fds_.push_back(p.fd);
    events_.push_back(p.revents);
  }
  record_.record(fds_, events_);
}

}  // namespace quorel
