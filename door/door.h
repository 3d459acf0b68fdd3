// The door: the context that every procedure of the door library works in.
//
// It owns the caller session record and the door's own state (its cursor,
// its flags, its input line) and holds the platform adapters it was given:
// the clock, the caller's line, the local screen and, when there is one, the
// sysop's terminal.  Tests build one on fakes in a line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/dropfile/caller_session.h"
#include "door/line/caller_line.h"
#include "door/line/link.h"
#include "door/os/clock.h"
#include "door/os/input_waiter.h"
#include "door/os/sysop_display.h"
#include "door/os/sysop_keyboard.h"
#include "door/os/sysop_shell.h"
#include "door/os/trace_sink.h"
#include "door/output/ansi_colour.h"
#include "door/terminal/caller_keys.h"
#include "door/terminal/local_screen.h"

namespace quorel {

// What start-up is given and what it leaves (door/door_init.h).
struct StartupEnvironment;
class ConfigurationFile;
class RunError;

// The switches of one DISPTEXT call, read at the call site:
//   door.DISPTEXT("Bet?", {.fg = 14, .row = 17, .col = 25});
// Each is "not 0 means yes" unless said otherwise.
struct Disp {
  int16_t fg = 0;        // colour 0..15; other values show bright white
  int16_t bg = 0;        // background 0..7
  int16_t blink = 0;     // the whole text blinks
  int16_t beep = 0;      // a bell to the caller after the text
  int16_t row = 0;       // 0 keeps the door's row
  int16_t col = 0;       // 0 keeps the door's column
  int16_t newline = 0;   // end the line after the text
  int16_t centre = 0;    // 1 centres the text on the 80-column line
  int16_t textCase = 0;  // 1 upper case, -1 lower case
  int16_t codes = 1;     // interpret the colour markup
};

// The arguments of one GETINPUT call.
struct Input {
  int16_t maxLength = 0;  // 0 or less: no limit
  int32_t timeout = 0;    // seconds; 0: none
  int16_t echoFg = 0;
  int16_t echoBg = 0;
  int16_t autoReturn = 0;  // 1: return as soon as the line is full
  std::string_view prompt = {};
  int16_t promptFg = 0;
  int16_t promptBg = 0;
  int16_t promptRow = 0;
  int16_t promptCol = 0;
  int16_t echo = 0;  // 1: show what is typed
};

// The line that GETINPUT is editing, as one value.  Chat (F10) and the
// shell (F5) run GETINPUT again from inside a pass of it; they put this
// aside and bring it back, so the interrupted prompt goes on with its line.
struct EditedLine {
  std::string text;                  // the row being typed; all of it once GETINPUT returns
  std::vector<std::string> wrapped;  // rows word wrap moved away from, each ending in its blank
  int16_t startCol = 1;              // where the first row began

  // Characters held, on every row.
  size_t length() const;
  // The rows together in `text`, as GETINPUT returns them.
  void join();
};

// What FLUSHIN throws away: its numbers, named.  0 and 3 both mean both.
enum FlushWhat : int16_t {
  kFlushBoth = 0,          // the caller's line and the sysop's keyboard
  kFlushCallerOnly = 1,    // what the caller's line has received
  kFlushKeyboardOnly = 2,  // the sysop's keys
};

// How DOOREXIT leaves: its letters, named at the call.
inline constexpr std::string_view kExitSayingGoodbye = "Y";  // "Thank you for using ..."
inline constexpr std::string_view kExitQuietly = "N";        // straight to the hand-back
inline constexpr std::string_view kExitHangingUp = "G";      // goodbye, then hang the modem up

struct DoorPlatform {
  Clock& clock;
  LocalScreen& screen;
  // Sleeps between passes of the input loop; without one the door only
  // watches the clock.
  InputWaiter* waiter = nullptr;
};

class Door {
 public:
  explicit Door(DoorPlatform platform);
  // A context, never copied: inputLine names a part of this one.
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  CallerSession session;

  // The door's output state.  It never asks the caller's terminal where its
  // cursor is: this is where the door has put it.
  int16_t cursorRow = 1;  // 1..23
  int16_t cursorCol = 1;  // 1..80
  bool noMarkup = false;  // the next DISPTEXT takes its text as it is
  // What the last GETINPUT read; while one runs, the row being typed.
  std::string& inputLine = line_.text;
  const std::string ESC = "\x1b";
  const std::string crlf = "\r\n";
  bool keepLine = false;        // the next GETINPUT leaves the line open
  int16_t lastKeyCode = 0;      // set by KEYCODE
  int16_t inactivityLimit = 0;  // seconds; below 60 counts as 300
  bool chatActive = false;
  bool helpShown = false;
  bool goodbyeMode = false;  // DOOREXIT hangs the modem up

  // Start-up and shutdown.
  std::string commandTail;  // the command line after the program name, as given
  // /UTF8 or /CP437 on the command line chose the caller's encoding: the
  // terminal probe does not ask.
  bool encodingFromCommandLine = false;
  // /UTF8BOARD: the board decodes what the door sends as UTF-8, so a caller
  // the probe learns nothing of gets UTF8H rather than code page 437, whose
  // upper half such a board turns into '?'.
  bool boardDecodesUtf8 = false;
  int16_t exitCode = 0;      // what the program returns to the board (SETERRLV)
  int16_t pendingError = 0;  // a run-time error trapped and handled; logged at exit
  int16_t pendingErrorLine = 0;
  // Why ERRTEXT stopped the door, in words for the sysop ("error 53 at 30:
  // cannot open ..."); the program prints it on standard error once the
  // terminal is given back.  Empty when the door did not stop on an error.
  std::string stopReason;
  // The file start-up is reading, until the line is open: ERRTEXT tells a
  // failure as that file's ("node1.cfg: File not found (error 53)").
  std::string startupFile;

  Clock& clock() { return clock_; }
  LocalScreen& screen() { return screen_; }
  // The caller's line, with its translations (telnet, UTF-8) on the way.
  Link& link() { return callerLine_; }
  CallerLine& callerLine() { return callerLine_; }
  // The caller's line is opened at start-up, once the drop file says how.
  void attachLink(Link& link) { callerLine_.wrap(link); }
  // The sysop's terminal, when the door has one of its own.
  void attachSysopDisplay(SysopDisplay* display) { display_ = display; }
  void attachSysopKeyboard(SysopKeyboard* keyboard) { keyboard_ = keyboard; }
  // What runs the sysop's shell on that terminal; without one F5 does nothing.
  void attachSysopShell(SysopShell* shell) { shell_ = shell; }
  // The sysop's trace of the visit (VEXLOT_TRACE, /TRACE=); none: off.
  void attachTrace(TraceSink* trace) {
    trace_ = trace;
    callerLine_.attachTrace(trace, clock_);
  }
  // One event of the trace, at the door clock's time.
  void trace(TraceKind kind, std::string_view bytes) {
    if (trace_ != nullptr) trace_->record(clock_.now(), kind, bytes);
  }
  bool traced() const { return trace_ != nullptr; }

  // Output to the caller and the local screen.
  void DISPTEXT(std::string& text, const Disp& how);  // changes the case of text in place
  void DISPTEXT(std::string_view text, const Disp& how);
  ColourParts ANSICOLR(int16_t fg, int16_t bg) const;
  void NEWLINE(int16_t count = 1);
  int16_t CLRSCR(int16_t background = 0);  // returns the background as reduced
  void CLRMOL(int16_t row, int16_t col, int16_t length, int16_t background);
  void CLREOL(int16_t row, int16_t col, int16_t background);
  void BIGTEXT(std::string_view text, std::string_view fill, int16_t row, int16_t col,
               int16_t attribute);

  // Input from the caller and the sysop's keyboard.
  void GETINPUT(const Input& how);
  void PAUSE();
  void PAUSEEX();
  void FLUSHIN(int16_t which);  // a FlushWhat
  void KBFLUSH();
  void DETECTGR();
  int16_t KEYCODE(std::string_view key);
  struct CellPos {
    int16_t row, col;
  };
  CellPos LOCALBS();

  // Time limits, inactivity and carrier loss.
  int32_t SECSNOW();
  void WAITSECS(int16_t units);
  void CHKTIME(int32_t& stamp);
  void CARRLOST();
  // The carrier-loss event: while on, a loss the line noticed runs CARRLOST
  // at the door's next step.
  void setCarrierEvent(bool on) { carrierEventOn_ = on; }
  bool carrierEventOn() const { return carrierEventOn_; }
  void checkCarrierEvent();
  // The caller's carrier is gone; in local play, the sysop's terminal has
  // gone or SIGHUP or SIGTERM has come.  Once noticed, the visit is cut.
  bool lineDropped();
  void accountTime();
  // What the program keeps of the visit when the door ends it on its own
  // (the sysop's F8, the keyboard left idle, the caller's time used up), run
  // once before the door says why and exits, as a lost carrier's exit keeps
  // it.  Unset: nothing to keep (start-up, a program without a game).
  void keepVisitBeforeOwnStop(std::function<void()> keep) { ownStopKeeper_ = std::move(keep); }
  void keepVisitOnOwnStop();

  // Text files and screens.  SHOWFILE trims the blanks off the caller's
  // name; FEXIST is -1 for a regular file that opens for reading, else 0.
  void SHOWFILE(std::string& name, int16_t pause, int16_t clear);
  void SHOWFILE(std::string_view name, int16_t pause, int16_t clear);
  int16_t FEXIST(std::string_view name);

  // The sysop status lines, and the key help in their place.
  void STATLINE();
  void KEYHELP();
  // A key from the sysop's keyboard; false when it is no sysop key.
  bool SYSOPKEY(int16_t code);

  // A copy of the local screen for chat and shell; SCRSHOW clears both
  // screens and sends its rows 1 to 23 again.
  using ScreenCopy = LocalScreen::Cells;
  void SCRSAVE(ScreenCopy& copy) const;
  void SCRSHOW(const ScreenCopy& copy);

  // Start-up (door/lifecycle/door_init.h): DOORINIT fills the session from
  // the command tail, the configuration file and the drop file, opens the
  // caller's line, and returns the configuration file open at the game's
  // lines; a failure ends the program.  Each kind of drop file is a row of
  // door/dropfile/drop_kinds.h, read and written back through its row.
  ConfigurationFile DOORINIT(StartupEnvironment& environment);
  // PCBoard's records, which those rows name: PCBOARD.SYS (or USERS.SYS
  // beside it), PCBOARD.DAT and the caller's record in the users file
  // (door/dropfile/pcboard/).  A failure throws; the row's reader or writer
  // stops the door with it.
  void RDPCBSYS();
  void RDUSERS();
  void WRPCBSYS();
  void WRUSERS();
  // Returns when the drop file is there; otherwise tells the sysop and stops
  // with error 53, reported from `tag`.
  void CHKDROP(std::string_view path, int16_t tag);

  // Leaves the door; never returns.
  [[noreturn]] void DOOREXIT(std::string_view mode);
  // Writes the caller's record back into the drop file of its kind.
  void WRITEBACK();
  // Shows a run-time error, logs it and ends the program; never returns.
  [[noreturn]] void ERRTEXT(int16_t location, int16_t number);
  // The same for a caught error, whose text is kept as the stop's reason.
  [[noreturn]] void ERRTEXT(const RunError& error);
  void SETERRLV(int16_t code) { exitCode = static_cast<int16_t>(code & 0xff); }

  // Shows the local screen on the sysop's terminal, if there is one.  The
  // door does it before each wait and on its way out, and nowhere else, so
  // that all it wrote in between is drawn at once.
  void presentLocal();

 private:
  bool mirrorsLocally() const { return session.localDisplay.isYes(); }
  bool hasCaller() const { return session.localMode.value == 0; }
  // Writes through the console device at the door's cursor.
  void writeConsAt(int16_t row, int16_t col, std::string_view bytes);
  // Text on the local screen only, in the given colours.
  void localText(int16_t row, int16_t col, std::string_view text, int16_t fg, int16_t bg);
  std::string readLocalKey() { return keyboard_ != nullptr ? keyboard_->readKey() : std::string{}; }
  // Shows the sysop the screen, then sleeps until input may be waiting or
  // `deadline` comes.  Between waits nothing is drawn: what the door wrote
  // since the last one reaches the sysop's terminal together.
  void waitForInput(LocalTime deadline);
  // The steps of one pass of GETINPUT's loop (door/input/input.cpp).
  void refreshPass();
  bool lookAtLine();  // true: the caller's bytes are waiting
  // No byte and no function key: none came.  `lineWaiting`: the pass's look
  // found a byte there.
  CallerKey readCallerKey(bool lineWaiting);
  void eraseLastCharacter();
  bool typeCharacter(char typed, const Input& how);  // true: an auto return
  void wrapLastWord(const Input& how);
  bool takeSysopKey(const std::string& key, int32_t& startSecond);  // true: chat's Escape
  // The caller's next key, if the byte it reads from the line ends one.
  std::optional<CallerKey> nextCallerKey(bool lineWaiting);
  void lineRefresh();
  // The caller's carrier is lost, asked right after a look at the line
  // (COMREADY): a line that can still be waited on is not asked again.
  bool carrierLostAfterLook();
  // When GETINPUT's loop must next run a pass with no key come, counted in
  // whole seconds after the current one (at least 1): the next second at
  // which CHKTIME acts (door/time/time_limits.cpp), and the next status
  // refresh (door/sysop/status_line.cpp).
  int32_t secondsToTimeCheck();
  int32_t secondsToStatusRefresh();
  // The half-minute refresh of the status lines, once in its second.
  void refreshStatusLines();
  // The end of a pause of `units` (WAITSECS's) that starts now.
  LocalTime pausesFromNow(int16_t units);
  // Adds the probe's answer to `answer` until `complete` says it is whole or
  // `deadline` comes.
  void readProbeAnswer(std::string& answer, LocalTime deadline,
                       bool (*complete)(const std::string&));
  // The sysop's keys F10, F5 and F9.
  void sysopChat();
  void sysopShell();
  // The prompt that chat or the shell broke into, put aside whole and
  // brought back after the press-Enter prompt
  // (door/sysop/interrupted_prompt.cpp).
  struct InterruptedPrompt {
    EditedLine line;
    int16_t cursorRow, cursorCol;
    ScreenCopy screen;
  };
  InterruptedPrompt putPromptAside() const;
  void resumePrompt(const InterruptedPrompt& prompt);
  void switchLocalDisplay();
  // timeAdjust + minutes, held where the caller's minutes still fit.
  void adjustTime(int minutes);

  Clock& clock_;
  LocalScreen& screen_;
  CallerLine callerLine_;  // wraps none until start-up attaches the line
  TraceSink* trace_ = nullptr;
  SysopDisplay* display_ = nullptr;
  SysopKeyboard* keyboard_ = nullptr;
  SysopShell* shell_ = nullptr;
  ClockWaiter clockWaiter_;
  InputWaiter* waiter_;
  bool carrierEventOn_ = true;
  bool carrierLostHandled_ = false;
  std::function<void()> ownStopKeeper_;
  // The input loop's own: the line it is editing, and what lasts from one
  // GETINPUT to the next.
  EditedLine line_;
  LocalTime statusRefreshedAt_{};  // the second of the last status refresh
  bool lastRemoteWasCr_ = false;
  CallerKeys callerKeys_;
};

}  // namespace quorel
