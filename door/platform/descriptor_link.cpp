#include "door/platform/descriptor_link.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>

#include "door/platform/hangup_signals.h"

namespace quorel {

namespace {

// Signals whose default action ends the process, leaving a terminal in the
// line's raw modes unless they are put back first.  SIGHUP and SIGTERM are
// here for a program that has not made them a hang-up: a handler already in
// place for one of these four (installHangupSignals(), a SysopTerminal's) is
// left alone, and so is an ignored one.
constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
// The faults end the process whatever is in place; their handler passes them
// on to it.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kHandledSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGSEGV,
                                   SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr int kHandledCount = static_cast<int>(std::size(kHandledSignals));
static_assert(std::size(kEndingSignals) + std::size(kFaults) == std::size(kHandledSignals));

bool isFault(int sig) {
  return std::find(std::begin(kFaults), std::end(kFaults), sig) != std::end(kFaults);
}

// COMPURGE reads away at most this many bufferfuls from a line that is not a
// terminal, so that a stream that never pauses cannot hold it.
constexpr int kPurgeReads = 64;

}  // namespace

// What the line changed and must put back, where a signal handler can reach
// it.
struct DescriptorLink::Kept {
  int inFd = -1;
  int outFd = -1;
  bool hasModes = false;  // `found` is to be put back on `inFd`
  termios found{};
  int outFlags = 0;                          // the output's flags before a write
  std::atomic<bool> outFlagsChanged{false};  // made non-blocking for a write
  struct sigaction previous[kHandledCount] = {};
  bool installed[kHandledCount] = {};
};

namespace {

static_assert(std::atomic<DescriptorLink::Kept*>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the signal handlers read these");

// The open line whose terminal modes a signal handler puts back.  A handler
// is given nothing but the signal's number, so this is kept in static
// storage: what it points to belongs to the line, which sets it when it
// changes the modes and clears it when it has put them back.
std::atomic<DescriptorLink::Kept*> gKeptModes{nullptr};

// Async-signal-safe: tcsetattr and fcntl only.
void putBackModes(DescriptorLink::Kept& k) {
  if (k.hasModes) ::tcsetattr(k.inFd, TCSANOW, &k.found);
  if (k.outFlagsChanged.exchange(false)) ::fcntl(k.outFd, F_SETFL, k.outFlags);
}

void setDefault(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void onEndingSignal(int sig) {
  DescriptorLink::restoreFromSignal();
  // On to what was in place before: the signal, blocked while this handler
  // runs, arrives there as soon as it returns.  A fault raised by an
  // instruction would come again on return all the same.
  DescriptorLink::Kept* k = gKeptModes.load();
  bool passedOn = false;
  for (int i = 0; k != nullptr && i < kHandledCount; ++i) {
    if (kHandledSignals[i] != sig || !k->installed[i]) continue;
    ::sigaction(sig, &k->previous[i], nullptr);
    k->installed[i] = false;
    passedOn = true;
  }
  if (!passedOn) setDefault(sig);
  ::raise(sig);
}

void installHandlers(DescriptorLink::Kept& k) {
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  for (const int sig : kEndingSignals) sigaddset(&action.sa_mask, sig);
  // Putting the modes back from the background must not stop the process.
  sigaddset(&action.sa_mask, SIGTTOU);
  for (int i = 0; i < kHandledCount; ++i) {
    const int sig = kHandledSignals[i];
    if (::sigaction(sig, nullptr, &k.previous[i]) != 0) continue;
    const bool byDefault =
        !(k.previous[i].sa_flags & SA_SIGINFO) && k.previous[i].sa_handler == SIG_DFL;
    if (!byDefault && !isFault(sig)) continue;
    k.installed[i] = ::sigaction(sig, &action, nullptr) == 0;
  }
}

// Puts back the previous handlers where the line's are still in place.
void putBackHandlers(DescriptorLink::Kept& k) {
  for (int i = 0; i < kHandledCount; ++i) {
    if (!k.installed[i]) continue;
    k.installed[i] = false;
    struct sigaction current {};
    if (::sigaction(kHandledSignals[i], nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == onEndingSignal) {
      ::sigaction(kHandledSignals[i], &k.previous[i], nullptr);
    }
  }
}

// Holds off SIGTTOU for a scope: a process outside the terminal's
// foreground group that changes its modes or flushes it would otherwise be
// stopped; with SIGTTOU blocked the change is allowed.
class TerminalOutputStopBlocked {
 public:
  TerminalOutputStopBlocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~TerminalOutputStopBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  TerminalOutputStopBlocked(const TerminalOutputStopBlocked&) = delete;
  TerminalOutputStopBlocked& operator=(const TerminalOutputStopBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

DescriptorLink::DescriptorLink(std::chrono::milliseconds stallLimit)
    : stallLimit_(stallLimit), kept_(std::make_unique<Kept>()) {}

DescriptorLink::~DescriptorLink() {
  detach();
}

void DescriptorLink::restoreFromSignal() {
  Kept* k = gKeptModes.load();
  if (k != nullptr) putBackModes(*k);
}

void DescriptorLink::attach(int inFd, int outFd, bool outNonBlocking, void (*makeRaw)(termios&)) {
  if (attached()) return;
  Kept& k = *kept_;
  k.inFd = inFd;
  k.outFd = outFd;
  k.hasModes = false;
  inFd_ = inFd;
  outFd_ = outFd;
  outShared_ = !outNonBlocking;
  inIsTerminal_ = ::isatty(inFd) == 1;
  if (makeRaw == nullptr || !inIsTerminal_ || ::tcgetattr(inFd, &k.found) != 0) return;

  termios raw = k.found;
  makeRaw(raw);
  // Reachable by the handlers before the modes change, so that a signal
  // from here on puts back what was found.
  k.hasModes = true;
  Kept* none = nullptr;
  const bool reachable = gKeptModes.compare_exchange_strong(none, &k);
  if (reachable) installHandlers(k);
  TerminalOutputStopBlocked blocked;
  if (::tcsetattr(inFd, TCSANOW, &raw) != 0) {
    k.hasModes = false;
    putBackHandlers(k);
    if (reachable) gKeptModes.store(nullptr);
  }
}

void DescriptorLink::detach() {
  if (!attached()) return;
  Kept& k = *kept_;
  {
    TerminalOutputStopBlocked blocked;
    putBackModes(k);
  }
  // The modes go back before the handlers can no longer reach them: a
  // signal in between puts them back once more, which does no harm.
  putBackHandlers(k);
  Kept* mine = &k;
  gKeptModes.compare_exchange_strong(mine, nullptr);
  k.hasModes = false;
  inFd_ = -1;
  outFd_ = -1;
  // What was received and not read stays for the next open: a line refresh
  // closes and opens the line, and the caller's keys are still the caller's.
}

bool DescriptorLink::carrierGone() {
  if (carrierLossNoticed()) return true;
  if (hangupSignalled() || !carrierDetected()) noticeCarrierLoss();
  return carrierLossNoticed();
}

void DescriptorLink::fill() {
  if (!attached() || carrierGone() || begin_ < end_) return;
  pollfd p{.fd = inFd_, .events = POLLIN | POLLRDHUP, .revents = 0};
  if (::poll(&p, 1, 0) <= 0) return;  // nothing yet, or a signal: the next look
  if (p.revents & POLLIN) {
    // Something to read, even at a hang-up: what came before it is read
    // first, and the end shows as 0 or EIO once it has been.
    const ssize_t n = ::read(inFd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      noticeCarrierLoss();
    }
    return;
  }
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) noticeCarrierLoss();
}

void DescriptorLink::COMPURGE() {
  begin_ = end_ = 0;
  if (!attached()) return;
  if (inIsTerminal_) {
    TerminalOutputStopBlocked blocked;
    ::tcflush(inFd_, TCIFLUSH);
    return;
  }
  // A pipe or a socket has nothing to flush it with: read away what is
  // there now, and no more than a few bufferfuls of a stream that goes on.
  for (int i = 0; i < kPurgeReads; ++i) {
    fill();
    if (begin_ == end_) break;
    begin_ = end_ = 0;
  }
}

bool DescriptorLink::COMREADY() {
  fill();
  return attached() && !carrierLossNoticed() && begin_ < end_;
}

uint8_t DescriptorLink::COMREAD() {
  if (!COMREADY()) return 0;
  return buffer_[begin_++];
}

bool DescriptorLink::COMNOCARR() {
  if (!attached()) return false;
  fill();
  return carrierLossNoticed();
}

int DescriptorLink::pollFd() const {
  return attached() && !carrierLossNoticed() && !hangupSignalled() ? inFd_ : -1;
}

ssize_t DescriptorLink::writeOnce(std::string_view bytes) {
  const int flags = outShared_ ? ::fcntl(outFd_, F_GETFL) : -1;
  if (flags == -1 || (flags & O_NONBLOCK)) return ::write(outFd_, bytes.data(), bytes.size());
  // The board's descriptor, and its open file, may be shared with other
  // processes: it is non-blocking only while this write runs, so that a
  // stuck line makes the write stop short instead of holding the door.
  Kept& k = *kept_;
  k.outFlags = flags;
  k.outFlagsChanged.store(true);
  if (::fcntl(outFd_, F_SETFL, flags | O_NONBLOCK) != 0) k.outFlagsChanged.store(false);
  const ssize_t n = ::write(outFd_, bytes.data(), bytes.size());
  const int writeErrno = errno;
  if (k.outFlagsChanged.exchange(false)) ::fcntl(outFd_, F_SETFL, flags);
  errno = writeErrno;
  return n;
}

void DescriptorLink::COMSEND(std::string_view bytes) {
  if (!attached() || carrierGone()) return;
  using Steady = std::chrono::steady_clock;
  // The limit counts from the last byte the line took, so a slow line that
  // takes a long text bit by bit is not a stuck one.
  Steady::time_point giveUpAt = Steady::now() + stallLimit_;
  while (!bytes.empty()) {
    const ssize_t n = writeOnce(bytes);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      giveUpAt = Steady::now() + stallLimit_;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (carrierGone()) return;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      noticeCarrierLoss();  // EPIPE, EIO: the other end has gone
      return;
    }
    // The line takes nothing for now: wait for room, up to the limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - Steady::now());
    if (left.count() <= 0) {
      noticeCarrierLoss();
      return;
    }
    pollfd p{.fd = outFd_, .events = POLLOUT, .revents = 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)));
    if (ready < 0 && errno != EINTR) {
      noticeCarrierLoss();
      return;
    }
    if (ready > 0 && !(p.revents & POLLOUT)) {
      noticeCarrierLoss();  // POLLHUP, POLLERR: no room will ever come
      return;
    }
    if (carrierGone()) return;
  }
}

}  // namespace quorel
