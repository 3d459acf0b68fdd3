#include "door/os/sysop_terminal.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "door/os/signal_restore.h"
#include "door/os/signals_blocked.h"

namespace quorel {

namespace {

// Taking the terminal: the alternate screen, the cursor hidden, cleared.
constexpr char kTake[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
// Giving it back: colours reset and the cursor shown, then the bottom row
// and a new line before leaving the alternate screen.  The Linux console has
// no alternate screen and ignores ?1049: there the door's screen stays, and
// the new line puts the shell's prompt on a clean line below it.  Output
// processing is still off, hence CR LF.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?25h\x1b[999;1H\r\n\x1b[?1049l";

static_assert(std::atomic<bool>::is_always_lock_free,
              "the signal handlers read and change these flags");

}  // namespace

// What the signal handlers reach through the registry (signal_restore.h).
struct SysopTerminal::State final : JobControlRestorable {
  void restoreBeforeEnd() override;
  void restoreBeforeStop() override;
  void continued() override;
  void resized() override;

  int inFd = -1;
  int outFd = -1;
  termios found{};  // the modes as the terminal was found
  termios raw{};
  std::atomic<bool> open{true};     // false once given back for good
  std::atomic<bool> taken{false};   // in the door's modes and on the alternate screen
  std::atomic<bool> redraw{false};  // what the terminal shows is not known
  std::atomic<bool> lent{false};    // handed to another program until resume()
  bool failed = false;              // a write failed: the terminal has gone
  bool inputEnded = false;          // a read found the end of input or an error
  bool restored = false;            // restore() has run
};

namespace {

// Async-signal-safe: write and poll only.  `timeoutMs` bounds each wait for
// a terminal that does not take output (-1: no bound).
bool writeAll(int fd, const char* data, size_t size, int timeoutMs) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor: wait until the terminal takes more.
      pollfd p{.fd = fd, .events = POLLOUT, .revents = 0};
      const int ready = ::poll(&p, 1, timeoutMs);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
    }
    return false;
  }
  return true;
}

template <size_t N>
bool writeAll(int fd, const char (&text)[N], int timeoutMs) {
  return writeAll(fd, text, N - 1, timeoutMs);
}

// How long a signal handler waits for a terminal that does not take output
// before it gives up and lets the process end.
constexpr int kSignalWriteTimeoutMs = 1000;

// Async-signal-safe.  Marked taken first: a signal arriving in the middle
// then gives back whatever part was done.  The modes change before anything
// is drawn, so that keys typed once the door shows are not echoed.
void takeTerminal(SysopTerminal::State& s) {
  s.taken.store(true);
  ::tcsetattr(s.inFd, TCSANOW, &s.raw);
  writeAll(s.outFd, kTake, kSignalWriteTimeoutMs);
  s.redraw.store(true);
}

// Async-signal-safe; does nothing when not taken, so that a signal during a
// give-back does not give back twice.
void giveBackTerminal(SysopTerminal::State& s) {
  if (!s.taken.exchange(false)) return;
  writeAll(s.outFd, kGiveBack, kSignalWriteTimeoutMs);
  ::tcsetattr(s.inFd, TCSANOW, &s.found);
}

bool inForeground(int fd) {
  return ::tcgetpgrp(fd) == ::getpgrp();
}

// A terminal that is not the door's controlling terminal has no foreground
// the door could be out of.
bool notInBackground(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

// The modes cfmakeraw sets: bytes in and out exactly as they are.
termios rawModes(const termios& found) {
  termios t = found;
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

void SysopTerminal::State::restoreBeforeEnd() {
  open.store(false);
  giveBackTerminal(*this);
}

void SysopTerminal::State::restoreBeforeStop() {
  if (open.load()) giveBackTerminal(*this);
}

// Continued in the background, the terminal is the shell's: present() takes
// it when the door is in the foreground again.  Continued after a stop the
// door did not see (SIGSTOP), the shell may have reset its modes.
void SysopTerminal::State::continued() {
  if (open.load() && !lent.load() && inForeground(inFd)) takeTerminal(*this);
}

void SysopTerminal::State::resized() {
  redraw.store(true);
}

std::unique_ptr<SysopTerminal> SysopTerminal::open(int inFd, int outFd) {
  if (!::isatty(inFd) || !::isatty(outFd)) return nullptr;
  auto state = std::make_unique<State>();
  state->inFd = inFd;
  state->outFd = outFd;
  if (::tcgetattr(inFd, &state->found) != 0) return nullptr;
  state->raw = rawModes(state->found);

  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  if (!registerJobControlRestore(*state)) return nullptr;
  state->taken.store(true);
  if (::tcsetattr(inFd, TCSANOW, &state->raw) != 0) {
    state->taken.store(false);
    unregisterSignalRestore(*state);
    return nullptr;
  }
  writeAll(outFd, kTake, -1);
  return std::unique_ptr<SysopTerminal>(new SysopTerminal(std::move(state)));
}

SysopTerminal::SysopTerminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

SysopTerminal::~SysopTerminal() {
  restore();
}

int SysopTerminal::inputFd() const {
  return state_->inFd;
}

int SysopTerminal::outputFd() const {
  return state_->outFd;
}

void SysopTerminal::suspend() {
  State& s = *state_;
  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  s.lent.store(true);
  giveBackTerminal(s);
}

void SysopTerminal::resume() {
  State& s = *state_;
  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  if (!s.lent.exchange(false) || !s.open.load()) return;
  if (notInBackground(s.inFd)) takeTerminal(s);
  s.redraw.store(true);
}

// Only while the terminal is the door's: in the background a read would stop
// the process (SIGTTIN), and after a hang-up poll() reports the descriptor
// ready for ever.
int SysopTerminal::pollFd() const {
  const State& s = *state_;
  return s.open.load() && s.taken.load() && !s.inputEnded ? s.inFd : -1;
}

std::string SysopTerminal::readKey() {
  State& s = *state_;
  // A steady clock: the wait for the rest of an escape sequence must not
  // stretch or vanish when the wall clock is set.
  const auto now = std::chrono::steady_clock::now();
  const int fd = pollFd();
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  if (fd >= 0 && ::poll(&p, 1, 0) > 0) {
    // What one read brings is at most a paste's worth; the rest waits for
    // the next call.
    char bytes[256];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n > 0) {
      decoder_.feed(std::string_view(bytes, static_cast<size_t>(n)), now);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      s.inputEnded = true;
    }
  }
  return decoder_.next(now);
}

bool SysopTerminal::ended() const {
  const State& s = *state_;
  return s.inputEnded || s.failed;
}

std::optional<std::chrono::microseconds> SysopTerminal::keyDecidedIn() const {
  const auto deadline = decoder_.deadline();
  if (!deadline) return std::nullopt;
  const auto left = *deadline - std::chrono::steady_clock::now();
  return std::max(std::chrono::microseconds::zero(),
                  std::chrono::ceil<std::chrono::microseconds>(left));
}

void SysopTerminal::restore() {
  State& s = *state_;
  if (s.restored) return;
  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  s.open.store(false);
  giveBackTerminal(s);
  unregisterSignalRestore(s);
  s.restored = true;
  // Signals that came meanwhile arrive as the block ends, to the handlers
  // that were there before.
}

void SysopTerminal::present(LocalScreen& screen) {
  State& s = *state_;
  const int bells = screen.takeBells();
  if (!s.open.load() || s.failed || s.lent.load()) return;
  if (!s.taken.load()) {
    const SignalsBlocked blocked = SignalsBlocked::fromOutside();
    if (inForeground(s.inFd)) takeTerminal(s);
  }
  if (!s.taken.load()) return;
  if (s.redraw.exchange(false)) renderer_.invalidate();

  int rows = LocalScreen::kRows, cols = LocalScreen::kCols;
  winsize size{};
  if (::ioctl(s.outFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  }
  std::string out = renderer_.render(screen, rows, cols);
  // The PC speaker's beeps; a terminal may flash instead.
  out.append(static_cast<size_t>(bells), '\a');
  if (!writeAll(s.outFd, out.data(), out.size(), -1)) {
    s.failed = true;
    renderer_.invalidate();
  }
}

}  // namespace quorel
