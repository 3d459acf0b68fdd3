#include "door/platform/sysop_terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iterator>

#include "door/platform/hangup_signals.h"

namespace quorel {

namespace {

// Every signal handled: those after which the process ends, so that the
// terminal goes back first; then stop, continue and resize.
constexpr int kHandledSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP,  SIGSEGV, SIGBUS,
                                   SIGFPE, SIGILL,  SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kHandledCount = static_cast<int>(std::size(kHandledSignals));
// The signals sent from outside, which the process blocks while it changes
// the terminal's modes or its handlers, so that no handler sees them half
// changed.  The faults come from the code itself and cannot wait.
constexpr int kAsynchronousSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                        SIGTSTP, SIGCONT, SIGWINCH};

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

struct SysopTerminal::State {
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
  struct sigaction previous[kHandledCount] = {};
  bool installed[kHandledCount] = {};
};

namespace {

// The open terminal, for the signal handlers.  A handler is given nothing
// but the signal's number, so this is the one thing in the program kept in
// static storage: the state it points to belongs to the SysopTerminal, which
// sets it when it opens and clears it when it is restored.
std::atomic<SysopTerminal::State*> gOpenTerminal{nullptr};
static_assert(std::atomic<SysopTerminal::State*>::is_always_lock_free);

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

void setDisposition(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

int indexOf(int sig) {
  for (int i = 0; i < kHandledCount; ++i) {
    if (kHandledSignals[i] == sig) return i;
  }
  return -1;
}

void onEndingSignal(int sig) {
  SysopTerminal::restoreFromSignal();
  // On to what was in place before the terminal opened: the default action,
  // as if the door had never caught it, or the handler of a caller's line,
  // which puts back what it changed and goes on to its own predecessor.  The
  // signal is blocked while its handler runs, so it arrives when unblocked;
  // a fault raised by an instruction would come again on return all the
  // same.
  SysopTerminal::State* s = gOpenTerminal.load();
  const int i = indexOf(sig);
  if (s != nullptr && i >= 0 && s->installed[i]) {
    s->installed[i] = false;
    ::sigaction(sig, &s->previous[i], nullptr);
  } else {
    setDisposition(sig, SIG_DFL);
  }
  ::raise(sig);
  unblock(sig);
}

void onStop(int) {
  const int savedErrno = errno;
  SysopTerminal::State* s = gOpenTerminal.load();
  if (s != nullptr && s->open.load()) giveBackTerminal(*s);
  // Stop here with the default action; SIGCONT, blocked while this handler
  // runs, takes the terminal again once it returns.
  setDisposition(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  unblock(SIGTSTP);
  struct sigaction again {};
  again.sa_handler = onStop;
  again.sa_flags = SA_RESTART;
  sigemptyset(&again.sa_mask);
  for (const int other : kAsynchronousSignals) sigaddset(&again.sa_mask, other);
  ::sigaction(SIGTSTP, &again, nullptr);
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  SysopTerminal::State* s = gOpenTerminal.load();
  // Continued in the background, the terminal is the shell's: present()
  // takes it when the door is in the foreground again.  Continued after a
  // stop the door did not see (SIGSTOP), the shell may have reset its modes.
  if (s != nullptr && s->open.load() && !s->lent.load() && inForeground(s->inFd)) {
    takeTerminal(*s);
  }
  errno = savedErrno;
}

void onResize(int) {
  SysopTerminal::State* s = gOpenTerminal.load();
  if (s != nullptr) s->redraw.store(true);
}

void (*handlerFor(int sig))(int) {
  switch (sig) {
    case SIGTSTP:
      return onStop;
    case SIGCONT:
      return onContinue;
    case SIGWINCH:
      return onResize;
    default:
      return onEndingSignal;
  }
}

// Holds off the signals sent from outside for a scope.
class AsynchronousSignalsBlocked {
 public:
  AsynchronousSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kAsynchronousSignals) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~AsynchronousSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  AsynchronousSignalsBlocked(const AsynchronousSignalsBlocked&) = delete;
  AsynchronousSignalsBlocked& operator=(const AsynchronousSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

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

void installHandlers(SysopTerminal::State& s) {
  struct sigaction action {};
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int sig : kAsynchronousSignals) sigaddset(&action.sa_mask, sig);
  // A hang-up that the door saves and leaves on is not the end of the
  // process: restore() gives the terminal back then.
  const bool hangupsHandled = hangupSignalsInstalled();
  for (int i = 0; i < kHandledCount; ++i) {
    const int sig = kHandledSignals[i];
    if (hangupsHandled && (sig == SIGHUP || sig == SIGTERM)) continue;
    if (::sigaction(sig, nullptr, &s.previous[i]) != 0) continue;
    // A signal ignored when the door started (SIGHUP under nohup, SIGINT in
    // a background job of a shell without job control) stays ignored.
    if (s.previous[i].sa_handler == SIG_IGN && !(s.previous[i].sa_flags & SA_SIGINFO)) continue;
    action.sa_handler = handlerFor(sig);
    s.installed[i] = ::sigaction(sig, &action, nullptr) == 0;
  }
}

// Puts back the previous dispositions where the terminal's handlers are
// still in place: one installed over them since (installHangupSignals()
// called late) stays.
void putBackHandlers(SysopTerminal::State& s) {
  for (int i = 0; i < kHandledCount; ++i) {
    if (!s.installed[i]) continue;
    s.installed[i] = false;
    const int sig = kHandledSignals[i];
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == handlerFor(sig)) {
      ::sigaction(sig, &s.previous[i], nullptr);
    }
  }
}

}  // namespace

std::unique_ptr<SysopTerminal> SysopTerminal::open(int inFd, int outFd) {
  if (!::isatty(inFd) || !::isatty(outFd)) return nullptr;
  auto state = std::make_unique<State>();
  state->inFd = inFd;
  state->outFd = outFd;
  if (::tcgetattr(inFd, &state->found) != 0) return nullptr;
  state->raw = rawModes(state->found);

  AsynchronousSignalsBlocked blocked;
  State* none = nullptr;
  if (!gOpenTerminal.compare_exchange_strong(none, state.get())) return nullptr;
  installHandlers(*state);
  state->taken.store(true);
  if (::tcsetattr(inFd, TCSANOW, &state->raw) != 0) {
    state->taken.store(false);
    putBackHandlers(*state);
    gOpenTerminal.store(nullptr);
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
  AsynchronousSignalsBlocked blocked;
  s.lent.store(true);
  giveBackTerminal(s);
}

void SysopTerminal::resume() {
  State& s = *state_;
  AsynchronousSignalsBlocked blocked;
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

void SysopTerminal::restoreFromSignal() {
  State* s = gOpenTerminal.load();
  if (s == nullptr) return;
  s->open.store(false);
  giveBackTerminal(*s);
}

void SysopTerminal::restore() {
  State& s = *state_;
  if (s.restored) return;
  AsynchronousSignalsBlocked blocked;
  s.open.store(false);
  giveBackTerminal(s);
  putBackHandlers(s);
  gOpenTerminal.store(nullptr);
  s.restored = true;
  // Signals that came meanwhile arrive as the block ends, to the handlers
  // that were there before.
}

void SysopTerminal::present(LocalScreen& screen) {
  State& s = *state_;
  const int bells = screen.takeBells();
  if (!s.open.load() || s.failed || s.lent.load()) return;
  if (!s.taken.load()) {
    AsynchronousSignalsBlocked blocked;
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
