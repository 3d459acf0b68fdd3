#include "door/line/descriptor_link.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "door/os/hangup_signals.h"
#include "door/os/signal_restore.h"
#include "door/os/signals_blocked.h"

namespace quorel {

namespace {

// COMPURGE reads away at most this many bufferfuls from a line that is not a
// terminal, so that a stream that never pauses cannot hold it.
constexpr int kPurgeReads = 64;

}  // namespace

// What the line changed and must put back, where a signal handler can reach
// it through the registry (signal_restore.h).
struct DescriptorLink::Kept final : SignalRestorable {
  void restoreBeforeEnd() override { putBack(); }
  // Async-signal-safe: tcsetattr, fcntl and setsockopt only.
  void putBack() {
    if (hasModes) ::tcsetattr(inFd, TCSANOW, &found);
    if (outFlagsChanged.exchange(false)) ::fcntl(outFd, F_SETFL, outFlags);
    if (noDelayChanged.exchange(false)) {
      const int off = 0;
      ::setsockopt(outFd, IPPROTO_TCP, TCP_NODELAY, &off, sizeof off);
    }
  }

  int inFd = -1;
  int outFd = -1;
  bool hasModes = false;  // `found` is to be put back on `inFd`
  termios found{};
  int outFlags = 0;                          // the output's flags as found
  std::atomic<bool> outFlagsChanged{false};  // made non-blocking while open
  std::atomic<bool> noDelayChanged{false};   // Nagle's algorithm off while open
};

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handlers read these");

DescriptorLink::DescriptorLink(std::chrono::milliseconds stallLimit)
    : stallLimit_(stallLimit), kept_(std::make_unique<Kept>()) {}

DescriptorLink::~DescriptorLink() {
  detach();
}

void DescriptorLink::attach(int inFd, int outFd, bool outNonBlocking, void (*makeRaw)(termios&)) {
  if (attached()) return;
  Kept& k = *kept_;
  k.inFd = inFd;
  k.outFd = outFd;
  k.hasModes = false;
  inFd_ = inFd;
  outFd_ = outFd;
  inIsTerminal_ = ::isatty(inFd) == 1;
  burstLimit_ = ::isatty(outFd) == 1 ? kTerminalBurst : kLongestBurst;
  forgetLooks();
  const bool takeModes = makeRaw != nullptr && inIsTerminal_ && ::tcgetattr(inFd, &k.found) == 0;
  // The board's descriptor: a stuck line must make a write stop short
  // instead of holding the door.  Its open file may be shared with the
  // board, which gets it back as it was when the line closes.
  const int flags = outNonBlocking ? -1 : ::fcntl(outFd, F_GETFL);
  const bool takeFlags = flags != -1 && (flags & O_NONBLOCK) == 0;
  // Only a TCP socket answers for TCP_NODELAY; one found with it on is left.
  int noDelay = 1;
  socklen_t size = sizeof noDelay;
  const bool takeNoDelay =
      ::getsockopt(outFd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size) == 0 && noDelay == 0;
  if (!takeModes && !takeFlags && !takeNoDelay) return;

  // Reachable by the handlers before anything changes, so that a signal
  // from here on puts back what was found.  With the registry full the line
  // still works; only a signal would leave its terminal changed.
  k.hasModes = takeModes;
  k.outFlags = flags;
  k.outFlagsChanged.store(takeFlags);
  k.noDelayChanged.store(takeNoDelay);
  registerSignalRestore(k);
  const SignalsBlocked blocked = SignalsBlocked::terminalOutputStop();
  if (takeFlags && ::fcntl(outFd, F_SETFL, flags | O_NONBLOCK) != 0) k.outFlagsChanged.store(false);
  const int on = 1;
  if (takeNoDelay && ::setsockopt(outFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
    k.noDelayChanged.store(false);
  if (takeModes) {
    termios raw = k.found;
    makeRaw(raw);
    if (::tcsetattr(inFd, TCSANOW, &raw) != 0) k.hasModes = false;
  }
  if (!k.hasModes && !k.outFlagsChanged.load() && !k.noDelayChanged.load())
    unregisterSignalRestore(k);
}

void DescriptorLink::detach() {
  if (!attached()) return;
  // In the line's own modes: the board's would translate them.
  flush();
  Kept& k = *kept_;
  {
    const SignalsBlocked blocked = SignalsBlocked::terminalOutputStop();
    k.putBack();
  }
  // The modes go back before the handlers can no longer reach them: a
  // signal in between puts them back once more, which does no harm.
  unregisterSignalRestore(k);
  k.hasModes = false;
  inFd_ = -1;
  outFd_ = -1;
  forgetLooks();
  // What was received and not read stays for the next open: a line refresh
  // closes and opens the line, and the caller's keys are still the caller's.
}

bool DescriptorLink::carrierGone() {
  if (carrierLossNoticed()) return true;
  if (hangupSignalled() || !carrierDetected()) noticeCarrierLoss();
  return carrierLossNoticed();
}

void DescriptorLink::forgetLooks() {
  waited_.skip();
  drained_ = false;
}

std::optional<short> DescriptorLink::look(bool shortReadAnswers) {
  // A wait that did not poll the line says nothing of it, and what a read
  // said before it no longer holds.
  if (waited_.pending() && !waited_.record()->seen(inFd_)) forgetLooks();
  if (const auto seen = waited_.take(inFd_)) {
    drained_ = false;
    if (*seen == 0) {
      drained_ = true;  // the wait is the look: nothing until the next one
      return std::nullopt;
    }
    return seen;
  }
  // Only a line whose every wait is recorded may take a short read for the
  // look: without the record, the one who waits is not known to poll it.
  if (drained_ && shortReadAnswers && waited_.following()) return std::nullopt;
  pollfd p{.fd = inFd_, .events = POLLIN | POLLRDHUP, .revents = 0};
  if (::poll(&p, 1, 0) <= 0) return std::nullopt;  // nothing yet, or a signal: the next look
  return p.revents;
}

void DescriptorLink::fill(bool shortReadAnswers) {
  if (!attached() || carrierGone() || begin_ < end_) return;
  const std::optional<short> seen = look(shortReadAnswers);
  if (!seen) return;
  if (*seen & POLLIN) {
    // Something to read, even at a hang-up: what came before it is read
    // first, and the end shows as 0 or EIO once it has been.
    const ssize_t n = ::read(inFd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      begin_ = 0;
      end_ = static_cast<size_t>(n);
      // Short of the buffer: the line had no more.  What comes next wakes
      // the next wait.
      drained_ = end_ < buffer_.size();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      noticeCarrierLoss();
    }
    return;
  }
  if (*seen & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) noticeCarrierLoss();
}

void DescriptorLink::COMPURGE() {
  begin_ = end_ = 0;
  if (!attached()) return;
  // What is there now, asked of the kernel, not of a wait gone by.
  forgetLooks();
  if (inIsTerminal_) {
    // Before each prompt, and nearly always with nothing typed ahead: the
    // flush, with the signals it needs held off, only when there is input.
    pollfd p{.fd = inFd_, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, 0) == 0) {
      drained_ = true;  // nothing typed ahead
      return;
    }
    const SignalsBlocked blocked = SignalsBlocked::terminalOutputStop();
    ::tcflush(inFd_, TCIFLUSH);
    return;
  }
  // A pipe or a socket has nothing to flush it with: read away what is
  // there now, and no more than a few bufferfuls of a stream that goes on.
  for (int i = 0; i < kPurgeReads; ++i) {
    fill(false);
    if (begin_ == end_) break;
    begin_ = end_ = 0;
  }
}

bool DescriptorLink::COMREADY() {
  fill(true);
  return attached() && !carrierLossNoticed() && begin_ < end_;
}

uint8_t DescriptorLink::COMREAD() {
  if (!COMREADY()) return 0;
  return buffer_[begin_++];
}

bool DescriptorLink::COMNOCARR() {
  if (!attached()) return false;
  // The carrier's question is always the kernel's (or a wait's): an end
  // that came after the last read shows now.
  fill(false);
  return carrierLossNoticed();
}

int DescriptorLink::pollFd() const {
  return attached() && !carrierLossNoticed() && !hangupSignalled() ? inFd_ : -1;
}

void DescriptorLink::COMSEND(std::string_view bytes) {
  if (!attached() || carrierGone()) return;
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), burstLimit_ - burst_.size());
    burst_.append(bytes.data(), n);
    bytes.remove_prefix(n);
    if (burst_.size() == burstLimit_ && !sendFullBurst()) return;
  }
}

bool DescriptorLink::sendFullBurst() {
  // A board that decodes the door's UTF-8 one read at a time (ENiGMA½) turns
  // a character cut between two reads into two '?'.  So a full burst goes
  // out short of the character its last bytes begin, and short of its last
  // byte at least: a pseudo-terminal hands on at most 4095 bytes a read.
  // For code page 437 this only holds a byte or three back until the next.
  size_t cut = burst_.size() - 1;
  for (int back = 0; back < 3 && cut > 1 && (burst_[cut] & 0xC0) == 0x80; ++back) --cut;
  const bool sent = sendAll({burst_.data(), cut});
  if (sent) {
    burst_.erase(0, cut);
  } else {
    burst_.clear();
  }
  return sent && !carrierGone();
}

bool DescriptorLink::flush() {
  // The door is about to wait or pause: its looks from then on are the
  // wait's, or the kernel's.
  forgetLooks();
  if (burst_.empty()) return true;
  // Sent while the carrier was there: tried even if it has gone since, as a
  // board that only shuts the node down (SIGTERM) still passes them on.
  const bool sent = sendAll(burst_);
  burst_.clear();
  // A page's worth stays for the next; an exceptional burst's memory goes.
  if (burst_.capacity() > kLongestBurst / 4) burst_.shrink_to_fit();
  return sent && !carrierGone();
}

bool DescriptorLink::sendAll(std::string_view bytes) {
  using Steady = std::chrono::steady_clock;
  // The limit counts from the last byte the line took, so a slow line that
  // takes a long text bit by bit is not a stuck one.
  Steady::time_point giveUpAt = Steady::now() + stallLimit_;
  while (!bytes.empty()) {
    const ssize_t n = ::write(outFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      giveUpAt = Steady::now() + stallLimit_;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (carrierGone()) return false;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      noticeCarrierLoss();  // EPIPE, EIO: the other end has gone
      return false;
    }
    // The line takes nothing for now: wait for room, up to the limit, but
    // not on a line already gone.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - Steady::now());
    if (left.count() <= 0) {
      noticeCarrierLoss();
      return false;
    }
    if (carrierGone()) return false;
    pollfd p{.fd = outFd_, .events = POLLOUT, .revents = 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)));
    if (ready < 0 && errno != EINTR) {
      noticeCarrierLoss();
      return false;
    }
    if (ready > 0 && !(p.revents & POLLOUT)) {
      noticeCarrierLoss();  // POLLHUP, POLLERR: no room will ever come
      return false;
    }
    if (carrierGone()) return false;
  }
  return true;
}

}  // namespace quorel
