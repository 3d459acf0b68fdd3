// The board's ways of saying that the caller has gone, as signals.
//
// A board ends a door with SIGHUP or SIGTERM when the caller hangs up or the
// node is shut down (Synchronet sends SIGHUP, SIGTERM five seconds later,
// then kills; ENiGMA½ sends one SIGHUP and keeps the pseudo-terminal open).
// Left to their default action they would end the door without saving the
// player, so once these handlers are installed they only mark the carrier
// lost: every caller's line (StdioLink, SerialLink) reports it from its next
// COMNOCARR, COMREADY, COMREAD or COMSEND, and the door leaves the way it
// does after any hang-up.  The handlers are installed without SA_RESTART, so
// a door asleep in poll(), nanosleep() or a write wakes at once.
//
// SIGPIPE is ignored: a write to a closed pipe or socket fails with EPIPE,
// which the line takes as a lost carrier too.  SIGXFSZ is ignored: a write
// past a file-size limit fails with EFBIG, a full disk to the door.
//
// Install them once, at the start of main() and before the sysop's terminal
// or the caller's line changes a terminal's modes: the handlers that give
// those back (signal_restore.h) then leave SIGHUP and SIGTERM to these.
#pragma once

namespace quorel {

void installHangupSignals();

// The handlers of installHangupSignals() are in place for SIGHUP.
bool hangupSignalsInstalled();

// SIGHUP or SIGTERM has arrived since the start (or the last clear).
// Async-signal-safe.
bool hangupSignalled();

// Forgets an arrived SIGHUP or SIGTERM, for tests.
void clearHangupSignalled();

// Readable once SIGHUP or SIGTERM has arrived, for a wait to wake on; -1
// before installHangupSignals().
int hangupWakeFd();

}  // namespace quorel
