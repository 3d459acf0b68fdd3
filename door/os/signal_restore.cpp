#include "door/os/signal_restore.h"

#include <errno.h>
#include <signal.h>

#include <atomic>
#include <iterator>

#include "door/os/hangup_signals.h"
#include "door/os/signals_blocked.h"

namespace quorel {

namespace {

void onEndingSignal(int sig);
void onStop(int);
void onContinue(int);
void onResize(int);

struct Handled {
  int sig;
  void (*handler)(int);
  bool jobControl;  // handled only while an entry follows job control
};

// The signals after which the process ends, so that the terminals go back
// first; then stop, continue and resize.
constexpr Handled kHandled[] = {
    {SIGINT, onEndingSignal, false},  {SIGQUIT, onEndingSignal, false},
    {SIGTERM, onEndingSignal, false}, {SIGHUP, onEndingSignal, false},
    {SIGSEGV, onEndingSignal, false}, {SIGBUS, onEndingSignal, false},
    {SIGFPE, onEndingSignal, false},  {SIGILL, onEndingSignal, false},
    {SIGABRT, onEndingSignal, false}, {SIGTSTP, onStop, true},
    {SIGCONT, onContinue, true},      {SIGWINCH, onResize, true},
};
constexpr int kHandledCount = static_cast<int>(std::size(kHandled));

// Room for the sysop's terminal, the caller's line and two more.
constexpr int kEntries = 4;

// A handler is given nothing but the signal's number, so what it reaches has
// to be in static storage: this registry, and the hang-up flag of
// hangup_signals.cpp, are the only state of the program kept there.  The
// entries belong to whoever registered them.
struct Registry {
  std::atomic<SignalRestorable*> entries[kEntries] = {};
  std::atomic<JobControlRestorable*> follower{nullptr};
  // Changed with the signals from outside blocked, or by the handler of the
  // signal itself.
  struct sigaction previous[kHandledCount] = {};
  bool installed[kHandledCount] = {};
};

static_assert(std::atomic<SignalRestorable*>::is_always_lock_free &&
                  std::atomic<JobControlRestorable*>::is_always_lock_free,
              "the signal handlers read these");

constinit Registry gRegistry;

bool isHandler(const struct sigaction& action, void (*handler)(int)) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == handler;
}

// Async-signal-safe, like everything a handler below calls.
struct sigaction handlerAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  action.sa_mask = SignalsBlocked::whileRestoring();
  return action;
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
    if (kHandled[i].sig == sig) return i;
  }
  return -1;
}

void onEndingSignal(int sig) {
  const int savedErrno = errno;
  restoreAllBeforeEnd();
  // On to what was in place before: the default action, as if the door had
  // never caught it, or the handler that was there.  The signal is blocked
  // while its handler runs, so it arrives when unblocked; a fault raised by
  // an instruction would come again on return all the same.
  const int i = indexOf(sig);
  if (i >= 0 && gRegistry.installed[i]) {
    gRegistry.installed[i] = false;
    ::sigaction(sig, &gRegistry.previous[i], nullptr);
  } else {
    setDisposition(sig, SIG_DFL);
  }
  ::raise(sig);
  unblock(sig);
  errno = savedErrno;
}

void onStop(int) {
  const int savedErrno = errno;
  if (JobControlRestorable* follower = gRegistry.follower.load()) follower->restoreBeforeStop();
  // Stop here with the default action; SIGCONT, blocked while this handler
  // runs, takes the terminal again once it returns.
  setDisposition(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  unblock(SIGTSTP);
  const struct sigaction again = handlerAction(onStop);
  ::sigaction(SIGTSTP, &again, nullptr);
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  if (JobControlRestorable* follower = gRegistry.follower.load()) follower->continued();
  errno = savedErrno;
}

void onResize(int) {
  if (JobControlRestorable* follower = gRegistry.follower.load()) follower->resized();
}

void installHandlers(bool jobControl) {
  // A hang-up that the door saves and leaves on is not the end of the
  // process: each entry is given back on the way out.
  const bool hangupsHandled = hangupSignalsInstalled();
  for (int i = 0; i < kHandledCount; ++i) {
    const Handled& h = kHandled[i];
    if (h.jobControl != jobControl || gRegistry.installed[i]) continue;
    if (hangupsHandled && (h.sig == SIGHUP || h.sig == SIGTERM)) continue;
    // Set and read back in one call; a signal the process was told to
    // ignore is left ignored (the signals from outside are blocked
    // meanwhile, so none meets the handler in between).
    struct sigaction& previous = gRegistry.previous[i];
    const struct sigaction action = handlerAction(h.handler);
    if (::sigaction(h.sig, &action, &previous) != 0) continue;
    if (isHandler(previous, SIG_IGN)) {
      ::sigaction(h.sig, &previous, nullptr);
      continue;
    }
    gRegistry.installed[i] = true;
  }
}

// Puts back the previous dispositions where the registry's handlers are
// still in place: one installed over them since (installHangupSignals()
// called late) stays.
void putBackHandlers(bool jobControl) {
  for (int i = 0; i < kHandledCount; ++i) {
    const Handled& h = kHandled[i];
    if (h.jobControl != jobControl || !gRegistry.installed[i]) continue;
    gRegistry.installed[i] = false;
    // Put back and read in one call; a handler installed over the
    // registry's since goes back in place.
    struct sigaction current {};
    if (::sigaction(h.sig, &gRegistry.previous[i], &current) != 0) continue;
    if (!isHandler(current, h.handler)) ::sigaction(h.sig, &current, nullptr);
  }
}

bool anyRegistered() {
  for (const auto& slot : gRegistry.entries) {
    if (slot.load() != nullptr) return true;
  }
  return false;
}

}  // namespace

bool registerSignalRestore(SignalRestorable& entry) {
  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  for (auto& slot : gRegistry.entries) {
    SignalRestorable* none = nullptr;
    if (slot.compare_exchange_strong(none, &entry)) {
      // Again at every registration: a signal whose handler went back to
      // its predecessor (which did not end the process) is taken again.
      installHandlers(false);
      return true;
    }
  }
  return false;
}

bool registerJobControlRestore(JobControlRestorable& entry) {
  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  JobControlRestorable* none = nullptr;
  if (!gRegistry.follower.compare_exchange_strong(none, &entry)) return false;
  if (!registerSignalRestore(entry)) {
    gRegistry.follower.store(nullptr);
    return false;
  }
  installHandlers(true);
  return true;
}

void unregisterSignalRestore(SignalRestorable& entry) {
  const SignalsBlocked blocked = SignalsBlocked::fromOutside();
  for (auto& slot : gRegistry.entries) {
    SignalRestorable* mine = &entry;
    slot.compare_exchange_strong(mine, nullptr);
  }
  if (gRegistry.follower.load() == &entry) {
    gRegistry.follower.store(nullptr);
    putBackHandlers(true);
  }
  if (!anyRegistered()) putBackHandlers(false);
  // Signals that came meanwhile arrive as the block ends, to the handlers
  // that were there before.
}

void restoreAllBeforeEnd() {
  for (auto& slot : gRegistry.entries) {
    if (SignalRestorable* entry = slot.load()) entry->restoreBeforeEnd();
  }
}

}  // namespace quorel
